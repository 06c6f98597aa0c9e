#include "engine/stats/stripe_columns.h"

#include <cmath>
#include <cstdlib>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/var_lookup.h"
#include "engine/system/numeric_limits.h"

namespace {

bool missing(double v) { return num_is_missing_or_nan(v); }

// "1", "2b", "3bn", "2o": a level with its marks; false for anything else.
bool level_text(const std::string &op, double *level, bool *omitted) {
    char *end = nullptr;
    const double v = std::strtod(op.c_str(), &end);
    if (end == op.c_str() || v != std::floor(v)) return false;
    for (const char *p = end; *p; ++p) {
        if (*p == 'o') *omitted = true;
        else if (*p != 'b' && *p != 'n') return false;
    }
    *level = v;
    return true;
}

int resolve_member(const std::string &text, StripeColumnMember *m, bool *uses_ts) {
    const size_t dot = text.rfind('.');
    const std::string op = dot == std::string::npos ? "" : text.substr(0, dot);
    const std::string name = dot == std::string::npos ? text : text.substr(dot + 1);
    const int v = var_lookup(name.c_str(), VL_EXISTING, 1);
    if (v < 0) return -v;
    m->var = v;
    bool omitted = false;
    if (op.empty() || op == "c") {
        m->kind = StripeColumnMember::VARIABLE;
    } else if (op == "o" || op == "co" || op == "oc") {
        m->kind = StripeColumnMember::ZERO;
    } else if (level_text(op, &m->level, &omitted)) {
        m->kind = omitted ? StripeColumnMember::ZERO : StripeColumnMember::LEVEL;
    } else {
        const uint8_t saved = internal_op;
        internal_op = 1;
        const int rc = tsop_parse(&m->op, op.c_str());
        internal_op = saved;
        if (rc != 0) return err_variable_not_found(text.c_str());
        m->kind = StripeColumnMember::OPERATED;
        *uses_ts = true;
    }
    if (vartype_is_string(static_cast<StorageType>(cur_tables.typ[v - 1]))) return error(109);
    return 0;
}

double member_value(const StripeColumnMember &m, int obs) {
    switch (m.kind) {
    case StripeColumnMember::VARIABLE: return dsa_get_num(dsa_current, m.var, obs);
    case StripeColumnMember::OPERATED: return tsop_value(&m.op, m.var, obs);
    case StripeColumnMember::LEVEL: {
        const double g = dsa_get_num(dsa_current, m.var, obs);
        return missing(g) ? g : (g == m.level ? 1.0 : 0.0);
    }
    default: return 0.0;
    }
}

}  // namespace

int stripe_column_resolve(const std::string &name, StripeColumn *c, bool *uses_ts) {
    c->members.clear();
    c->constant = name == "_cons";
    if (c->constant) return 0;
    size_t from = 0;
    while (true) {
        const size_t hash = name.find('#', from);
        StripeColumnMember m;
        const std::string part = name.substr(from, hash == std::string::npos ? std::string::npos : hash - from);
        if (int rc = resolve_member(part, &m, uses_ts)) return rc;
        c->members.push_back(m);
        if (hash == std::string::npos) return 0;
        from = hash + 1;
    }
}

double stripe_column_value(const StripeColumn &c, int obs) {
    double x = 1.0;
    for (const StripeColumnMember &m : c.members) {
        const double v = member_value(m, obs);
        if (missing(v)) return system_missing;
        x *= v;
    }
    return x;
}

bool stripe_column_present(const StripeColumn &c, int obs) {
    for (const StripeColumnMember &m : c.members) {
        const double v = m.kind == StripeColumnMember::ZERO ? dsa_get_num(dsa_current, m.var, obs) : member_value(m, obs);
        if (missing(v)) return false;
    }
    return true;
}
