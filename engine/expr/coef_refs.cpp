#include "engine/expr/coef_refs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/expr/expr_compile.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

enum Mode { COEF = 1, STDERR = 2 };

// The equations of the coefficient names, in order (runs of one eq).
std::vector<std::string> equations(const Stripe &s) {
    std::vector<std::string> eqs;
    for (size_t i = 0; i < s.size(); ++i)
        if (i == 0 || s[i].eq != s[i - 1].eq) eqs.push_back(s[i].eq);
    return eqs;
}

// Index of the equation written as text ("#n" or its name), or -1.
int equation_index(const std::vector<std::string> &eqs, const std::string &text) {
    if (!text.empty() && text[0] == '#') {
        char *end = nullptr;
        const long n = std::strtol(text.c_str() + 1, &end, 10);
        if (*end != '\0' || n < 1 || n > static_cast<long>(eqs.size())) return -1;
        return static_cast<int>(n - 1);
    }
    for (size_t k = 0; k < eqs.size(); ++k)
        if (eqs[k] == text) return static_cast<int>(k);
    return -1;
}

// Column of name within equation eq: exact, else the one name it
// abbreviates when abbreviations are on; -1 when none or several.
int find_column(const Stripe &s, const std::string &eq, const std::string &name) {
    int prefix_hit = -1, prefix_count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].eq != eq) continue;
        if (s[i].name == name) return static_cast<int>(i);
        if (varabbrev && s[i].name.compare(0, name.size(), name) == 0) {
            prefix_hit = static_cast<int>(i);
            ++prefix_count;
        }
    }
    return prefix_count == 1 ? prefix_hit : -1;
}

bool estimation_matrix(const char *name, MatrixView *v) {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const bool found = matrix_find(name, v) != nullptr;
    matrix_namespace = saved;
    return found;
}

int not_found(const std::string &text) { return err_not_found(text.c_str()); }

}  // namespace

int expr_coef_ref(const char *name, const char *b, const char *e) {
    std::string text(b, e);
    std::string prefix_eq;
    bool has_prefix = false;
    Mode mode = COEF;
    std::string spec;
    if (name[0] == '\0') {
        const size_t close = text.find(']');
        if (close == std::string::npos) return error(198);
        prefix_eq = text.substr(1, close - 1);
        has_prefix = true;
        std::string rest = text.substr(close + 1);
        if (rest.compare(0, 3, "_b[") == 0) rest = rest.substr(2);
        else if (rest.compare(0, 6, "_coef[") == 0) rest = rest.substr(5);
        else if (rest.compare(0, 4, "_se[") == 0) {
            rest = rest.substr(3);
            mode = STDERR;
        } else if (rest.empty() || rest[0] != '[') {
            rest = "[" + rest + "]";
        }
        text = rest;
    } else {
        mode = std::strcmp(name, "_se") == 0 ? STDERR : COEF;
        text = text.substr(std::strlen(name));
    }
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return error(198);
    spec = text.substr(1, text.size() - 2);
    while (!spec.empty() && spec.front() == ' ') spec.erase(0, 1);
    while (!spec.empty() && spec.back() == ' ') spec.pop_back();
    if (spec.empty()) return error(198);

    Stripe names;
    stripe_get("colnames", STRIPE_COEF_KIND, &names);
    const std::vector<std::string> eqs = equations(names);
    if (has_prefix && equation_index(eqs, prefix_eq) < 0) return err_equation_not_found(prefix_eq.c_str());
    MatrixView bv, vv;
    if (!estimation_matrix(mode == COEF ? "_b" : "VCE", &vv)) return error(111);
    std::string eq, element = spec;
    const size_t colon = spec.find(':');
    if (colon != std::string::npos) {
        if (has_prefix) return error(198);
        eq = spec.substr(0, colon);
        element = spec.substr(colon + 1);
        if (equation_index(eqs, eq) < 0) return err_equation_unknown(eq.c_str());
    } else if (has_prefix) {
        eq = prefix_eq;
    }
    int eqi = 0;
    if (!eq.empty() || has_prefix) eqi = equation_index(eqs, eq);
    const std::string eq_name = eqs.empty() ? std::string() : eqs[static_cast<size_t>(eqi < 0 ? 0 : eqi)];
    const int col = find_column(names, eq_name, element);
    if (col < 0) return not_found(spec);
    double value = system_missing;
    if (mode == COEF) {
        if (!estimation_matrix("_b", &bv) || bv.rows < 1) return err_equation_not_found(eq_name.c_str());
        if (col >= bv.cols) return not_found(spec);
        value = matrix_elem(&bv, 0, col);
        if (int rc = expr_emit(EXOP_COEF_MARK, col, EXPR_NO_RESULT)) return rc;
        if (expr_flags.deferred) value = 0;
    } else {
        if (col >= vv.rows || col >= vv.cols) return not_found(spec);
        const double v = matrix_elem(&vv, col, col);
        value = (v >= 0 && v < MissingValue::DOUBLE_DOT) ? std::sqrt(v) : system_missing;
    }
    return expr_emit_num(value);
}
