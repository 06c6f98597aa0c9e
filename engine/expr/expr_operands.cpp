#include "engine/expr/expr_operands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/expr/coef_refs.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/expr_query.h"
#include "engine/expr/fv_operands.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/scalars.h"
#include "engine/syntax/tsop.h"
#include "engine/system/settings.h"

namespace {

constexpr int kNameEntry = NAME_SIZE;

struct SpecialName {
    const char *name;
    int16_t opcode;  // 0: the literal pi
};

constexpr SpecialName kSpecialNames[] = {
    {"_n", EXOP_OBS_N},
    {"_N", EXOP_OBS_COUNT},
    {"_cons", EXOP_CONS},
    {"_rc", EXOP_RC},
    {"_pi", 0},
};

const SpecialName *special_name(const char *name) {
    for (const SpecialName &s : kSpecialNames)
        if (std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}

int note_reference(int index) {
    ExprVarList *list = expr_state->prog->varlist;
    if (list != nullptr && exprvarlist_add(list, index) != 0) return 909;
    return 0;
}

// The error path of an operand that is nothing known.
int operand_not_found(const char *name, bool ambiguous) {
    if (expr_flags.dataset_mode) {
        if (name[0] == 0 || name_check(name, false) != 0) {
            if (int rc = name_check(name, true)) return rc;
        }
        if (ambiguous) return err_ambiguous_abbrev(name);
    }
    return err_not_found(name);
}

// Reads [b, e) as a number (missing values allowed).
bool range_number(const char *b, const char *e, double *value) {
    const size_t n = static_cast<size_t>(e - b);
    if (n >= 64) return false;
    char text[64];
    std::memcpy(text, b, n);
    text[n] = 0;
    return text_to_double(text, value, true) == 0;
}

// A variable with time-series operators (L2D.x), or a factor-variable
// term (3.group, 2.group#c.age).
int ts_varref(const char *name, bool probe) {
    if (expr_fv_is_term(name)) return expr_fv_operand(name, probe, note_reference);
    const char *dot = std::strrchr(name, '.');
    const std::string prefix(name, dot);
    const char *varname = dot + 1;
    if (prefix.size() >= static_cast<size_t>(TSOP_PREFIX_MAX)) {
        if (probe) return -1;
        return err_operator_too_long(prefix.c_str());
    }
    TsOp op;
    const uint8_t saved_internal = internal_op;
    if (probe) internal_op = 1;  // the probing parse is silent
    int rc = tsop_parse(&op, prefix.c_str());
    internal_op = saved_internal;
    if (rc != 0) return probe ? -1 : rc == 1 ? 198 : rc;
    const int index = expr_var_find(varname);
    if (index <= 0) {
        if (probe) return -1;
        return err_not_found(name);
    }
    if (int rc2 = note_reference(index)) return rc2;
    if (tsop_empty(&op)) return expr_emit(EXOP_NUMVAR, index, EXPR_TYPE_NUM);
    if (!expr_flags.deferred && !expr_flags.tsset_checked) {
        if (int rc2 = ts_settings_load()) return rc2;
        expr_flags.tsset_checked = 1;
    }
    int literal = 0;
    char text[TSOP_PREFIX_MAX + 2];
    std::snprintf(text, sizeof text, "%s", tsop_format(&op, true));
    if (int rc2 = expr_str_literal_text(expr_state->prog, text, false, &literal)) return rc2;
    if (int rc2 = expr_emit(EXOP_TSVAR, literal, EXPR_TYPE_NUM)) return rc2;
    return expr_emit(index, -1, EXPR_NO_RESULT);
}

}  // namespace

int expr_var_find(const char *name) {
    const ExprProgram *prog = expr_state->prog;
    if (name[0] == 0 || name_check(name, false) != 0) return 0;
    const size_t len = std::strlen(name);
    int candidate = 0;
    int candidates = 0;
    for (int i = 0; i < prog->nnames; ++i) {
        const char *entry = prog->names + static_cast<size_t>(i) * kNameEntry;
        if (std::strcmp(entry, name) == 0) return i + 1;
        if (varabbrev && std::strncmp(entry, name, len) == 0) {
            ++candidates;
            candidate = i + 1;
        }
    }
    if (candidates == 1) return candidate;
    return candidates > 1 ? -1 : 0;
}

bool expr_var_is_string(int index) {
    const ExprProgram *prog = expr_state->prog;
    if (prog->names != cur_tables.nam || cur_tables.typ == nullptr) return false;
    if (index < 1 || index > cur_K) return false;
    const StorageType t = cur_tables.typ[index - 1];
    return (t >= 1 && t <= ST_STR_MAX) || t == ST_STRL;
}

int expr_varref(const char *name, const char *b, const char *e, bool probe, bool *ambiguous) {
    (void)b;
    (void)e;
    if (std::strchr(name, '.') != nullptr) return ts_varref(name, probe);
    const int index = expr_var_find(name);
    if (index < 0) *ambiguous = true;
    if (index <= 0) return -1;
    if (int rc = note_reference(index)) return rc;
    if (expr_var_is_string(index)) return expr_emit(EXOP_STRVAR, index, EXPR_TYPE_STR);
    return expr_emit(EXOP_NUMVAR, index, EXPR_TYPE_NUM);
}

int expr_operand(const char *b, const char *e) {
    // 1. The name runs to the first "(" or "[".
    const char *p = b;
    while (p < e && *p != '(' && *p != '[') ++p;
    if (p - b > EXPR_NAME_MAX) return error(198);
    char name[EXPR_NAME_MAX + 1];
    std::memcpy(name, b, static_cast<size_t>(p - b));
    name[p - b] = 0;

    // 2. Function calls, never inside a matrix join.
    if (p < e && *p == '(') {
        const uint8_t join = expr_flags.join_mode;
        expr_flags.join_mode = 0;
        int rc = expr_compile_call(name, p, e);
        expr_flags.join_mode = join;
        return rc;
    }
    // 3. Special names.
    if (const SpecialName *s = special_name(name)) {
        if (p < e) return error(198);
        if (s->opcode == 0) return expr_emit_num(3.141592653589793);
        return expr_emit(s->opcode, -1, EXPR_TYPE_NUM);
    }
    int items = 0;
    bool ambiguous = false;
    if (p < e) {
        // 4. Coefficient references.
        if (name[0] == 0 || std::strcmp(name, "_b") == 0 || std::strcmp(name, "_coef") == 0 ||
            std::strcmp(name, "_se") == 0)
            return expr_coef_ref(name, b, e);
        // 6. A subscripted variable.
        if (int rc = expr_args(p, e, false, &items)) return rc;
        if (items == 1 && (expr_flags.dataset_mode || !expr_flags.names_only)) {
            const int index = expr_var_find(name);
            if (index < 0) ambiguous = true;
            if (index > 0) {
                if (int rc = note_reference(index)) return rc;
                if (int rc = expr_args(p, e, true, &items)) return rc;
                if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
                if (expr_var_is_string(index))
                    return expr_emit(EXOP_STRVAR_AT, index, EXPR_TYPE_STR);
                return expr_emit(EXOP_NUMVAR_AT, index, EXPR_TYPE_NUM);
            }
        }
        // M[i,j] of a plain matrix reads one element.
        if (items == 2 && pool_find(name, MATNS_PLAIN) != nullptr) {
            if (int rc = expr_args(p, e, true, &items)) return rc;
            if (int rc = expr_emit_text(name)) return rc;
            if (int rc = expr_str_to_matrix()) return rc;
            if (int rc = expr_pop_types(EXPR_TYPE_MAT, 1)) return rc;
            if (int rc = expr_pop_types(EXPR_TYPE_NUM, 2)) return rc;
            return expr_emit(EXOP_EL, -1, EXPR_TYPE_NUM);
        }
    } else if (expr_flags.dataset_mode) {
        // 5. A plain variable, a number with a name-like look, or a term.
        int r = expr_varref(name, b, e, true, &ambiguous);
        if (r == 0) return 0;
        if (r > 0) return r;
        double value = 0;
        if (range_number(b, e, &value)) return expr_emit_num(value);
        r = expr_varref(name, b, e, false, &ambiguous);
        if (r >= 0) return r;
    }
    // 7. Matrices (matrix mode only) and scalars.
    if (p == e && name[0] != 0) {
        // Arguments of the matrix functions are looked up when they run, so
        // an absent matrix is the function's missing value.
        if (expr_flags.matrix_names && scalar_type(name) == 0) {
            int index = 0;
            if (int rc = expr_str_literal_text(expr_state->prog, name, false, &index)) return rc;
            return expr_emit(EXOP_MAT_BY_NAME, index, EXPR_TYPE_MAT);
        }
        if (expr_flags.matrix_mode && pool_find(name, MATNS_PLAIN) != nullptr) {
            int index = 0;
            if (int rc = expr_str_literal_text(expr_state->prog, name, false, &index)) return rc;
            expr_state->prog->has_matrix_ops = 1;
            return expr_emit(EXOP_MAT_BY_NAME, index, EXPR_TYPE_MAT);
        }
        switch (scalar_type(name)) {
        case 1: {
            double x = 0;
            scalar_get(name, &x, false);
            return expr_emit_num(x);
        }
        case 2: {
            std::string text;
            scalar_get_text(name, &text, false);
            return expr_emit_text(text.c_str());
        }
        default:
            break;
        }
    }
    return operand_not_found(name, ambiguous);
}
