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
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int NAME_SIZE = 129;
constexpr int RC_BAD = 198;
constexpr int RC_UNKNOWN = 111;

bool is_missing(double x) { return !(x < system_missing); }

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
    std::vector<std::string> members;
    std::string cur;
    for (const char *p = text; *p; ++p) {
        if (*p == '#') {
            members.push_back(cur);
            cur.clear();
        } else if (*p != ' ') {
            cur += *p;
        }
    }
    members.push_back(cur);
    bool any_cont_marked = false;
    for (const std::string &m : members) {
        if (m.empty()) return RC_BAD;
        const size_t dot = m.rfind('.');
        const std::string prefix = dot == std::string::npos ? "" : m.substr(0, dot);
        const std::string name = dot == std::string::npos ? m : m.substr(dot + 1);
        if (name.empty()) return RC_BAD;
        const int v = lookup(name, quiet, names, count);
        if (v < 0) return -v;
        size_t k = 0;
        while (k < prefix.size() && std::isdigit(static_cast<unsigned char>(prefix[k]))) ++k;
        if (k > 0) {
            // A factor level: digits, then optional b and o.
            if (t->n_factors >= COEF_MAX_MEMBERS) return RC_BAD;
            const int i = t->n_factors++;
            bool b = false, o = false;
            for (size_t q = k; q < prefix.size(); ++q) {
                if (prefix[q] == 'b' && !b) b = true;
                else if (prefix[q] == 'o' && !o) o = true;
                else return RC_BAD;
            }
            const double lv = std::strtod(prefix.substr(0, k).c_str(), nullptr);
            if (lv > 2147483647.0) return RC_BAD;
            t->factors[i].level = static_cast<int32_t>(lv);
            t->factors[i].varno = static_cast<int16_t>(v);
            t->base[i] = b;
            t->f_omitted[i] = o;
            continue;
        }
        if (t->n_conts >= COEF_MAX_MEMBERS) return RC_BAD;
        const int i = t->n_conts++;
        std::string op = prefix;
        bool o = false;
        if (op == "c" || op == "co") {
            any_cont_marked = true;
            o = op == "co";
            op.clear();
        } else if (!op.empty() && op[0] == 'o') {
            o = true;
            op = op.substr(1);
        }
        if (!op.empty()) {
            TsOp ts{};
            if (tsop_parse(&ts, op.c_str()) != 0) return RC_BAD;
        }
        if (!copy_op(t->conts[i].op, op)) return RC_BAD;
        t->conts[i].varno = static_cast<int16_t>(v);
        t->c_omitted[i] = o;
    }
    if (members.size() == 1 && t->n_factors == 1) {
        t->kind = COEF_KIND_FACTOR;
        t->omitted = t->f_omitted[0];
    } else if (members.size() == 1 && !any_cont_marked) {
        t->kind = COEF_KIND_PLAIN;
        t->omitted = t->c_omitted[0];
    } else {
        t->kind = COEF_KIND_INTERACTION;
    }
    return 0;
}

double coef_term_value(const CoefTerm *t, int obs) {
    const double miss = system_missing;
    switch (t->kind) {
    case COEF_KIND_PLAIN: {
        const double x = member_value(t->conts[0].op, t->conts[0].varno, obs);
        if (is_missing(x)) return miss;
        return t->omitted ? 0 : x;
    }
    case COEF_KIND_FACTOR: {
        const double x = member_value(t->factors[0].op, t->factors[0].varno, obs);
        if (is_missing(x)) return miss;
        if (t->base[0] || t->omitted) return 0;
        return x == t->factors[0].level ? 1 : 0;
    }
    case COEF_KIND_INTERACTION: {
        double r = t->omitted ? 0 : 1;
        // Every member is read so that a later missing value still wins.
        for (int i = 0; i < t->n_factors; ++i) {
            const double x = member_value(t->factors[i].op, t->factors[i].varno, obs);
            if (is_missing(x)) return miss;
            if (std::trunc(x) != t->factors[i].level) r = 0;
        }
        for (int i = 0; i < t->n_conts; ++i) {
            const double x = member_value(t->conts[i].op, t->conts[i].varno, obs);
            if (is_missing(x)) return miss;
            if (r != 0) {
                r *= x;
                if (is_missing(r)) return miss;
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
