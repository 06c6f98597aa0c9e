#include "engine/expr/fv_operands.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_compile.h"
#include "engine/expr/expr_frame.h"
#include "engine/expr/expr_operands.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/opcodes.h"
#include "engine/interp/errors.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int LEVEL_DIGITS_MAX = 9;

struct Part {
    bool factor = false;
    double level = 0;
    std::string var;
};

bool all_digits(const std::string &s) {
    if (s.empty() || s.size() > LEVEL_DIGITS_MAX) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "3.g" or "c.x"; false for anything else.
bool parse_part(const std::string &text, Part *out) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos) return false;
    const std::string op = text.substr(0, dot);
    out->var = text.substr(dot + 1);
    if (out->var.empty()) return false;
    if (op == "c") {
        out->factor = false;
        return true;
    }
    if (!all_digits(op)) return false;
    out->factor = true;
    out->level = std::strtod(op.c_str(), nullptr);
    return true;
}

std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

bool expr_fv_is_term(const char *name) {
    if (std::strchr(name, '#') != nullptr) return true;
    const char *dot = std::strchr(name, '.');
    if (dot == nullptr) return false;
    const std::string op(name, dot);
    return op == "c" || all_digits(op);
}

int expr_fv_operand(const char *name, bool probe, int (*note)(int index)) {
    const std::vector<std::string> texts = split(name, '#');
    std::vector<Part> parts(texts.size());
    for (size_t k = 0; k < texts.size(); ++k)
        if (!parse_part(texts[k], &parts[k])) return probe ? -1 : error(198);
    for (size_t k = 0; k < parts.size(); ++k) {
        const int index = expr_var_find(parts[k].var.c_str());
        if (index <= 0) return probe ? -1 : err_not_found(name);
        if (int rc = note(index)) return rc;
        if (parts[k].factor) {
            if (int rc = expr_emit_num(parts[k].level)) return rc;
            if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
            if (int rc = expr_emit(EXOP_FV_LEVEL, index, EXPR_TYPE_NUM)) return rc;
        } else {
            if (int rc = expr_emit(EXOP_NUMVAR, index, EXPR_TYPE_NUM)) return rc;
        }
        if (k > 0) {
            if (int rc = expr_pop_types(EXPR_TYPE_NUM, 2)) return rc;
            if (int rc = expr_emit(EXOP_MUL, -1, EXPR_TYPE_NUM)) return rc;
        }
    }
    return 0;
}

bool fv_operand_fn_has(int op) { return op == EXOP_FV_LEVEL; }

void fv_operand_fn_step(ExprFrame &f, int op, int &p) {
    (void)op;
    int var = 0;
    if (!f.operand(p, &var) || !f.need(1)) return;
    const double level = f.top();
    const DsaStore *s = dsa_current;
    if (s == nullptr || var < 1 || static_cast<uint32_t>(var) > s->K || f.obs < 1 || f.obs > cur_N) {
        f.top() = system_missing;
        return;
    }
    const double x = dsa_get_num(dsa_current, var, f.obs);
    f.top() = num_is_missing_or_nan(x) ? x : (x == level ? 1.0 : 0.0);
}
