#include "engine/expr/expr_literals.h"

#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/expr/date_parse.h"
#include "engine/expr/datetime_parse.h"
#include "engine/expr/expr_compile.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/interp/scope_guard.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int kDateTextMax = 78;      // text of a date literal
constexpr int kResultTextMax = 5290;  // text of an r() macro read at compile time

// The text strictly between the parentheses [open, end).
std::string inner_text(const char *open, const char *end) {
    if (end - open < 2) return std::string();
    return std::string(open + 1, end - 1);
}

// The number of a value-label text, or missing with a note.
double label_value(const std::string &text, const std::string &label, const char *b,
                   const char *e) {
    const ValueLabel *vl = vlab_find(label.c_str());
    if (vl != nullptr) {
        const int32_t *off = vlab_off(vl);
        const int32_t *val = vlab_val(vl);
        const char *area = vlab_text_area(vl);
        for (int32_t i = 0; i < vl->n; ++i)
            if (text == area + off[i])
                return val[i] >= MissingValue::LONG_DOT
                           ? MissingValue::of_double(val[i] - MissingValue::LONG_DOT)
                           : val[i];
    }
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_tagl("{p 0 4 2}\n");
    out_tagl("(value label dereference\n");
    out_tagl("{bf}");
    out_text(std::string(b, e).c_str());
    out_tagl("{rm}\n");
    out_tagl("not found");
    out_tagl(")\n");
    out_tagl("{p_end}\n");
    return system_missing;
}

}  // namespace

int expr_string_literal(const char *b, const char *e) {
    const char *close;
    std::string text;
    if (*b == '"') {
        close = static_cast<const char *>(std::memchr(b + 1, '"', static_cast<size_t>(e - b - 1)));
        if (close == nullptr) {
            err_line("unmatched double quotes", 0);
            return error(198);
        }
        text.assign(b + 1, close);
        close += 1;
    } else {
        int depth = 1;
        const char *p = b + 2;
        close = nullptr;
        while (p + 1 < e) {
            if (p[0] == '`' && p[1] == '"') {
                ++depth;
                p += 2;
            } else if (p[0] == '"' && p[1] == '\'') {
                if (--depth == 0) {
                    close = p + 2;
                    break;
                }
                p += 2;
            } else {
                ++p;
            }
        }
        if (close == nullptr) {
            err_line("unmatched compound double quotes", 0);
            return error(198);
        }
        text.assign(b + 2, close - 2);
    }
    if (close < e && *close == ':')
        return expr_emit_num(label_value(text, std::string(close + 1, e), b, e));
    return expr_emit_text(text.c_str());
}

int expr_const_func(double value, const char *open, const char *end) {
    int items = 0;
    if (int rc = expr_args(open, end, false, &items)) return rc;
    if (items != 0) return error(198);
    return expr_emit_num(value);
}

// The value of a date literal's text in its unit, or system missing.
static double date_literal_value(char unit, const std::string &text) {
    switch (unit) {
    case 'c':
    case 'C': {
        size_t colon = text.find(':');
        if (colon == std::string::npos) return system_missing;
        bool seconds = text.find(':', colon + 1) != std::string::npos;
        if (colon == 0)
            return datetime_from_string(text.c_str() + 1, seconds ? "ms" : "m", system_missing, unit);
        const char *mask = colon <= 2 ? (seconds ? "hms" : "hm") : (seconds ? "DMYhms" : "DMYhm");
        return datetime_from_string(text.c_str(), mask, system_missing, unit);
    }
    case 'd':
        if (version_in_force < 1000) return date_from_string(text.c_str(), "dmy", system_missing);
        return datetime_from_string(text.c_str(), "DMY", system_missing, 'd');
    case 'w': return period_from_string('w', text.c_str(), "yw", system_missing);
    case 'm': return period_from_string('m', text.c_str(), "ym", system_missing);
    case 'q': return period_from_string('q', text.c_str(), "yq", system_missing);
    case 'h': return period_from_string('h', text.c_str(), "yh", system_missing);
    case 'y': return period_from_string('y', text.c_str(), "y", system_missing);
    default: return system_missing;
    }
}

static int date_literal(char unit, const char *form, const char *open, const char *end) {
    if (end - open - 2 > kDateTextMax) return error(198);
    const std::string text = inner_text(open, end);
    const double value = date_literal_value(unit, text);
    if (value < system_missing) return expr_emit_num(value);
    const std::string shown = std::string(form) + "(" + text + ")" + " invalid";
    return err_line(shown.c_str(), 198);
}

int expr_period_literal(char unit, const char *open, const char *end) {
    const char form[2] = {unit, 0};
    return date_literal(unit, form, open, end);
}

int expr_t_literal(char unit, const char *open, const char *end) {
    const char form[3] = {'t', unit, 0};
    return date_literal(unit, form, open, end);
}

// Characteristics are not kept yet, so no time variable is ever set.
int expr_tin_twithin(bool, const char *, const char *) { return error(6101); }

int expr_c_name(const char *open, const char *end) {
    std::string name = inner_text(open, end);
    if (*open != '(' || end[-1] != ')' || name.empty() || name_check(name.c_str(), false) != 0)
        return error(133);
    const char *str = nullptr;
    double num = 0;
    switch (cvalue_get(name.c_str(), &str, &num)) {
    case CVALUE_NUMBER:
        return expr_emit_num(num);
    case CVALUE_STRING:
        return expr_emit_text(str != nullptr ? str : "");
    default:
        return err_line(("c(" + name + ") undefined").c_str(), 133);
    }
}

int expr_result_ref(int kind, const char *open, const char *end) {
    if (end[-1] != ')') return error(198);
    std::string name = inner_text(open, end);
    if (kind == 5 && name == "sample") {
        // The marker variable of the current results; 0 without results.
        const int marker = est_kind != 0 ? var_find("(e)") : 0;
        if (marker > 0 && expr_state->prog->names == cur_tables.nam)
            return expr_emit(EXOP_NUMVAR, marker, EXPR_TYPE_NUM);
        return expr_emit_num(0);
    }
    if (kind == 5 && (name == "b" || name == "V" || (name == "Cns" && version_in_force >= 1100))) {
        // Arguments of the matrix functions may name them in any mode.
        if (!expr_flags.matrix_mode && !expr_flags.matrix_names) return error(509);
        const char *internal = name == "b" ? "_b" : name == "V" ? "VCE" : "Cns";
        if (int rc = expr_emit_text(internal)) return rc;
        if (int rc = expr_str_to_matrix()) return rc;
        if (int rc = expr_pop_types(EXPR_TYPE_MAT, 1)) return rc;
        if (expr_flags.matrix_mode) expr_state->prog->has_matrix_ops = 1;
        return expr_emit(EXOP_MAT_GET, -1, EXPR_TYPE_MAT);
    }
    int hit = RESULT_NONE;
    switch (kind) {
    case 3: hit = rresult_find(name.c_str()); break;
    case 4: hit = return_results_find(name.c_str()); break;
    case 5: hit = eresult_find(name.c_str()); break;
    default: hit = sresult_find(name.c_str()); break;
    }
    switch (hit) {
    case RESULT_NONE:
        if (int rc = name_check(name.c_str(), true)) return rc;
        if (!expr_flags.matrix_names || kind == 6) return expr_emit_num(system_missing);
        [[fallthrough]];   // an absent matrix: the function of matrices answers "."
    case RESULT_MATRIX: {
        if (kind == 6) return error(198);
        int index = 0;
        if (int rc = expr_str_literal_text(expr_state->prog, name.data(), false, &index)) return rc;
        const int op = kind == 5 ? EXOP_MAT_E : kind == 3 ? EXOP_MAT_R : EXOP_MAT_RETURN;
        return expr_emit(op, index, EXPR_TYPE_MAT);
    }
    case RESULT_SCALAR:
        return expr_emit_num(result_last_value());
    case RESULT_MACRO: {
        std::string text(kResultTextMax, '\0');
        result_last_text(text.data(), kResultTextMax);
        return expr_emit_text(text.c_str());
    }
    default:
        return error(198);
    }
}

int expr_has_eprop(const char *open, const char *end) {
    if (end[-1] != ')') return error(198);
    std::string name = inner_text(open, end);
    if (!name.empty() && name[0] == '"') {
        if (name.size() < 2 || name.back() != '"') return error(198);
    } else if (name.size() >= 2 && name[0] == '`' && name[1] == '"') {
        if (name.size() < 4 || name.compare(name.size() - 2, 2, "\"'") != 0)
            return error(198);
    }
    // e(properties) cannot be posted yet.
    if (eresult_find("properties") != RESULT_MACRO) return expr_emit_num(0);
    return expr_emit_num(0);
}

int expr_str_to_matrix() {
    if (expr_top_type() != EXPR_TYPE_STR) return 0;
    if (int rc = expr_pop_types(EXPR_TYPE_STR, 1)) return rc;
    return expr_emit(EXOP_MAT_BY_STR, -1, EXPR_TYPE_MAT);
}
