#include "engine/matrix/coef_term.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stripe_lookup.h"
#include "engine/matrix/stripe_spec.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int NAME_SIZE = 129;
constexpr int RC_BAD = 198;
constexpr int RC_UNKNOWN = 111;
constexpr int RC_ERROR_TERM = 1000;

const char *name_of(int var, const char *names) {
    if (names) return names + static_cast<size_t>(var - 1) * NAME_SIZE;
    return dsa_var_name(dsa_current, var);
}

double member_value(const char *op, int var, int obs) {
    if (op[0]) {
        TsOp t{};
        if (tsop_parse(&t, op) != 0) return system_missing;
        return tsop_value(&t, var, obs);
    }
    return dsa_get_num(dsa_current, var, obs);
}

int lookup(const std::string &name, bool quiet, const char *names, int count) {
    int v;
    if (names) {
        v = name_lookup_in(name.c_str(), varabbrev ? 0 : 1, names, count);
        if (v >= 1 && v <= count) return v;
        if (!quiet) err_variable_not_found(name.c_str());
        return -RC_UNKNOWN;
    }
    v = var_lookup(name.c_str(), quiet ? VL_EXISTING_QUIET : VL_EXISTING, varabbrev ? 0 : 1);
    if (v >= 1 && v <= cur_K) return v;
    return v < 0 ? v : -RC_UNKNOWN;
}

bool copy_op(char *dst, const std::string &op) {
    if (op.size() >= COEF_OP_SIZE) return false;
    std::memcpy(dst, op.c_str(), op.size() + 1);
    return true;
}

}  // namespace

int coef_term_parse(CoefTerm *t, const char *text, bool quiet, const char *names, int count) {
    std::memset(t, 0, sizeof *t);
    MatStripeSpec spec;
    if (int rc = matstripe_parse_spec(text, &spec, SPEC_VERSION_CURRENT, quiet, SPEC_MODE_TERM, true)) return rc;
    if (spec.kind == SPEC_ERROR_VAR) return RC_ERROR_TERM;
    // Latent variables have no values in the dataset: an empty record.
    if (spec.kind == SPEC_LATENT || !spec.latent.empty()) return 0;
    if (spec.factors.size() > COEF_MAX_MEMBERS || spec.continuous.size() > COEF_MAX_MEMBERS) return RC_BAD;
    for (const SpecContinuous &c : spec.continuous)
        if (c.e) return RC_ERROR_TERM;
    for (size_t i = 0; i < spec.factors.size(); ++i) {
        const SpecFactor &f = spec.factors[i];
        const int v = lookup(f.name, quiet, names, count);
        if (v < 0) return -v;
        if (!copy_op(t->factors[i].op, f.op)) return RC_BAD;
        t->factors[i].varno = static_cast<int16_t>(v);
        t->factors[i].level = f.level;
        t->base[i] = f.base != 0;
        t->f_omitted[i] = f.o;
    }
    for (size_t i = 0; i < spec.continuous.size(); ++i) {
        const SpecContinuous &c = spec.continuous[i];
        const int v = lookup(c.name, quiet, names, count);
        if (v < 0) return -v;
        if (!copy_op(t->conts[i].op, c.op)) return RC_BAD;
        t->conts[i].varno = static_cast<int16_t>(v);
        t->c_omitted[i] = c.o;
    }
    t->n_factors = static_cast<int32_t>(spec.factors.size());
    t->n_conts = static_cast<int32_t>(spec.continuous.size());
    t->omitted = spec.omitted;
    if (spec.kind == SPEC_PLAIN) t->kind = COEF_KIND_PLAIN;
    else if (spec.kind == SPEC_FACTOR) t->kind = COEF_KIND_FACTOR;
    else t->kind = COEF_KIND_INTERACTION;
    return 0;
}

double coef_term_value(const CoefTerm *t, int obs) {
    const double miss = system_missing;
    switch (t->kind) {
    case COEF_KIND_PLAIN: {
        const double x = member_value(t->conts[0].op, t->conts[0].varno, obs);
        if (num_is_missing_or_nan(x)) return miss;
        return t->omitted ? 0 : x;
    }
    case COEF_KIND_FACTOR: {
        const double x = member_value(t->factors[0].op, t->factors[0].varno, obs);
        if (num_is_missing_or_nan(x)) return miss;
        if (t->base[0] || t->omitted) return 0;
        return x == t->factors[0].level ? 1 : 0;
    }
    case COEF_KIND_INTERACTION: {
        double r = t->omitted ? 0 : 1;
        // Every member is read so that a later missing value still wins.
        for (int i = 0; i < t->n_factors; ++i) {
            const double x = member_value(t->factors[i].op, t->factors[i].varno, obs);
            if (num_is_missing_or_nan(x)) return miss;
            if (std::trunc(x) != t->factors[i].level) r = 0;
        }
        for (int i = 0; i < t->n_conts; ++i) {
            const double x = member_value(t->conts[i].op, t->conts[i].varno, obs);
            if (num_is_missing_or_nan(x)) return miss;
            if (r != 0) {
                r *= x;
                if (num_is_missing_or_nan(r)) return miss;
            }
        }
        return r;
    }
    default:
        return miss;
    }
}

int coef_term_name(const CoefTerm *t, char *out, int size, const char *names) {
    std::string s;
    auto factor = [&](int i) {
        char lv[24];
        std::snprintf(lv, sizeof lv, "I%d", t->factors[i].level);
        s += lv;
        if (t->base[i]) s += "B";
        else if (t->f_omitted[i]) s += "O";
        s += t->factors[i].op;
        s += ".";
        s += name_of(t->factors[i].varno, names);
    };
    switch (t->kind) {
    case COEF_KIND_PLAIN:
        if (t->omitted) s += "O";
        if (t->conts[0].op[0]) {
            s += t->conts[0].op;
            s += ".";
        } else if (t->omitted) {
            s += ".";
        }
        s += name_of(t->conts[0].varno, names);
        break;
    case COEF_KIND_FACTOR:
        factor(0);
        break;
    case COEF_KIND_INTERACTION:
        for (int i = 0; i < t->n_factors; ++i) {
            if (i) s += "#";
            factor(i);
        }
        if (t->n_factors && t->n_conts) s += "#";
        for (int i = 0; i < t->n_conts; ++i) {
            if (i) s += "#";
            s += "C";
            if (t->c_omitted[i]) s += "O";
            s += t->conts[i].op;
            s += ".";
            s += name_of(t->conts[i].varno, names);
        }
        break;
    default:
        break;
    }
    if (static_cast<int>(s.size()) >= size) return 1000;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return 0;
}

namespace {

// The record as a stripe element, so that it is compared part by part.
MatStripeSpec term_spec(const CoefTerm *t, const char *names) {
    MatStripeSpec spec;
    matstripe_spec_init(&spec);
    for (int i = 0; i < t->n_factors; ++i) {
        SpecFactor f;
        f.op = t->factors[i].op;
        f.name = name_of(t->factors[i].varno, names);
        f.level = t->factors[i].level;
        f.base = t->base[i];
        f.o = t->f_omitted[i];
        spec.factors.push_back(f);
    }
    for (int i = 0; i < t->n_conts; ++i) {
        SpecContinuous c;
        c.op = t->conts[i].op;
        c.name = name_of(t->conts[i].varno, names);
        c.o = t->c_omitted[i];
        spec.continuous.push_back(c);
    }
    spec.omitted = t->omitted;
    if (t->kind == COEF_KIND_PLAIN) {
        spec.kind = SPEC_PLAIN;
        spec.continuous.resize(1);
        spec.factors.clear();
    } else if (t->kind == COEF_KIND_FACTOR) {
        spec.kind = SPEC_FACTOR;
        spec.factors.resize(1);
        spec.continuous.clear();
    } else {
        spec.kind = SPEC_INTERACTION;
    }
    return spec;
}

}  // namespace

int coef_term_find(const CoefTerm *t, const Stripe &s, int mode, const char *names) {
    if (t->kind == COEF_KIND_PLAIN && t->conts[0].varno == 0) return -1;
    const MatStripeSpec spec = term_spec(t, names);
    const int i = matstripe_find_like(s, -1, spec, mode);
    if (i >= 0) return i;
    std::string text;
    matstripe_spec_text(spec, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &text, SPEC_EQ_SOURCE_SIZE);
    err_regressor_not_found(text.c_str());
    return -1;
}
