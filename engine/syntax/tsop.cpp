#include "engine/syntax/tsop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/number_helpers.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"

int ts_time_var = 0;
int ts_panel_var = 0;
double ts_delta = 1;

namespace {

constexpr int TSOP_MAX_D = 20;  // largest difference order in one letter

// While internal_op is set every failure is silent and returns 1.
int fail(int (*report)(const char *), const char *prefix) {
    if (internal_op) return 1;
    return report(prefix);
}

int fail_code(int code) {
    if (internal_op) return 1;
    return error(code);
}

char format_buf[64];
char name_buf[TSOP_PREFIX_MAX + DSA_NAME_SIZE + 8];

}  // namespace

bool tsop_empty(const TsOp *op) {
    return op == nullptr || (op->lag == 0 && op->order == 0 && op->nseasonal == 0);
}

int tsop_parse(TsOp *out, const char *prefix) {
    *out = TsOp{};
    std::string text;
    for (const char *p = prefix; *p; ++p)
        if (*p != '.' && *p != ' ') text += *p;
    if (text.empty()) return 0;

    int64_t lag = 0, order = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
        // An optional "-" and digits give the letter's count; none means 1.
        size_t j = i;
        if (j < text.size() && text[j] == '-') ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        double count = 1;
        if (j > i) {
            std::string digits = text.substr(i, j - i);
            double x;
            if (text_to_double(digits.c_str(), &x, false) != 0) return fail(err_operator_invalid, prefix);
            x = std::floor(x + 0.5);
            if (!(x > -2147483648.0 && x < 2147483647.0)) return fail(err_operator_invalid, prefix);
            count = x;
        }
        i = j;
        const int64_t n = static_cast<int64_t>(count);
        switch (letter) {
        case 'L':
            lag += n;
            break;
        case 'F':
            lag -= n;
            break;
        case 'D':
            if (n < 0) return fail(err_operator_invalid, prefix);
            if (n > TSOP_MAX_D) return fail(err_operator_d20, prefix);
            order += n;
            break;
        case 'S': {
            if (n == 0) break;
            if (n < 0) return fail(err_operator_invalid, prefix);
            if (out->nseasonal >= TSOP_MAX_SEASONAL) return fail(err_operator_too_long, prefix);
            int32_t *s = out->seasonal;
            int k = out->nseasonal++;
            while (k > 0 && s[k - 1] > n) {
                s[k] = s[k - 1];
                --k;
            }
            s[k] = static_cast<int32_t>(n);
            break;
        }
        case 'B':
        case 'I':
            return fail_code(6102);
        case 'O':
            return fail_code(6105);
        default:
            return fail(err_operator_invalid, prefix);
        }
        // Sums that leave the int32 range are no operator anyone can use.
        if (lag < INT32_MIN + 1 || lag > INT32_MAX - 1 || order > INT32_MAX - 1)
            return fail(err_operator_invalid, prefix);
    }
    out->lag = static_cast<int32_t>(lag);
    out->order = static_cast<int32_t>(order);
    if (std::strlen(tsop_format(out, false)) >= TSOP_TEXT_MAX) {
        *out = TsOp{};
        return fail(err_operator_too_long, prefix);
    }
    return 0;
}

const char *tsop_format(const TsOp *op, bool trailing_dot) {
    format_buf[0] = 0;
    if (tsop_empty(op)) return format_buf;
    std::string s;
    char num[16];
    if (op->lag > 0) {
        s += 'L';
        if (op->lag >= 2) s += (std::snprintf(num, sizeof num, "%d", op->lag), num);
    } else if (op->lag < 0) {
        s += 'F';
        if (op->lag <= -2) s += (std::snprintf(num, sizeof num, "%d", -op->lag), num);
    }
    if (op->order > 0) {
        s += 'D';
        if (op->order >= 2) s += (std::snprintf(num, sizeof num, "%d", op->order), num);
    }
    for (int k = 0; k < op->nseasonal && k < TSOP_MAX_SEASONAL; ++k) {
        s += 'S';
        if (op->seasonal[k] != 1) s += (std::snprintf(num, sizeof num, "%d", op->seasonal[k]), num);
    }
    if (trailing_dot) s += '.';
    std::snprintf(format_buf, sizeof format_buf, "%s", s.c_str());
    return format_buf;
}

int tsop_intern(ParseRecord *rec, TsOp **slot_out, const TsOp *op) {
    *slot_out = nullptr;
    if (tsop_empty(op)) return 0;
    for (int k = 0; k < rec->ntsops; ++k) {
        if (std::memcmp(&rec->tsops[k], op, sizeof(TsOp)) == 0) {
            *slot_out = &rec->tsops[k];
            return 0;
        }
    }
    if (rec->ntsops >= PARSE_MAX_TSOPS) {
        out_class = OUT_ERROR;
        out_text("too many time-series operators");
        out_newline();
        return 1000;
    }
    rec->tsops[rec->ntsops] = *op;
    *slot_out = &rec->tsops[rec->ntsops++];
    return 0;
}

int parse_add_tsop(ParseRecord *rec, const TsOp *op, int i) {
    TsOp *slot = nullptr;
    if (int rc = tsop_intern(rec, &slot, op)) return rc;
    rec->vl_rcp[i] = VarTsPair{slot, rec->vl_vr[i]};
    return 0;
}

int parse_var_index(const ParseRecord *rec, int i) {
    if (rec->ntsops > 0 && rec->vl_rcp[i].op != nullptr) return rec->vl_rcp[i].var;
    return rec->vl_vr[i];
}

const TsOp *parse_var_tsop(const ParseRecord *rec, int i) {
    return rec->ntsops > 0 ? rec->vl_rcp[i].op : nullptr;
}

const char *tsop_var_name(const TsOp *op, int var) {
    const char *name = (var >= 1 && var <= cur_K) ? cur_tables.nam + static_cast<size_t>(var - 1) * DSA_NAME_SIZE : "";
    if (cmd_parse.ntsops == 0 || tsop_empty(op)) {
        std::snprintf(name_buf, sizeof name_buf, "%s", name);
    } else {
        std::string text = tsop_format(op, true);
        std::snprintf(name_buf, sizeof name_buf, "%s%s", text.c_str(), name);
    }
    return name_buf;
}

const char *varlist_entry_name(int i) {
    return tsop_var_name(parse_var_tsop(&cmd_parse, i), parse_var_index(&cmd_parse, i));
}

// The settings live in the dataset characteristics _dta[_TStvar],
// _dta[_TSpanel] and _dta[_TSdelta]; until characteristics are stored no
// dataset has a time variable set.
int ts_settings_load() {
    ts_delta = 1;
    ts_time_var = 0;
    ts_panel_var = 0;
    out_class = OUT_ERROR;
    out_text("time variable not set");
    out_newline();
    return 111;
}

int tsop_storage_type(int type, const TsOp *op) {
    if (tsop_empty(op) || (op->order == 0 && op->nseasonal == 0)) return type;
    if (type == ST_BYTE || type == ST_INT) return ST_FLOAT;
    if (type == ST_LONG) return ST_DOUBLE;
    return type;
}

int tsop_spec_parse(Tokenizer *tok, TsOpSpec *spec, const char *from, const char *to) {
    *spec = TsOpSpec{};
    const std::string text(from, to);
    if (text.size() >= TSOP_PREFIX_MAX) return err_operator_too_long(text.c_str());
    const size_t open = text.find('(');
    if (open == std::string::npos) {
        std::snprintf(spec->head, sizeof spec->head, "%s", text.c_str());
        return 0;
    }
    bool unbalanced = false;
    const char *close = find_closing_bracket(text.c_str() + open, &unbalanced, false);
    if (unbalanced) return err_invalid_varlist();
    std::snprintf(spec->head, sizeof spec->head, "%s", text.substr(0, open).c_str());
    const size_t after = static_cast<size_t>(close - text.c_str());
    std::snprintf(spec->rest, sizeof spec->rest, "%s", text.substr(after).c_str());
    // The numlist between the brackets, ended by its ")".
    const std::string list = text.substr(open + 1, after - open - 1);
    int n = numlist_parse_int_text(tok, list.c_str(), spec->numbers, 1, TSOP_NUMLIST_MAX, 0, 0, 0,
                                   ")");
    if (n < 0) {
        out_class = OUT_ERROR;
        out_text(text.c_str());
        out_newline();
        out_text("numlist in operator invalid");
        out_newline();
        return 198;
    }
    spec->count = n;
    return 0;
}

bool tsop_spec_variant(char *out, const TsOpSpec *spec, int k) {
    if (spec->count == 0) {
        std::snprintf(out, TSOP_VARIANT_SIZE, "%s", spec->head);
        return k == 0;
    }
    if (k < 0 || k >= spec->count) {
        out[0] = 0;
        return false;
    }
    std::snprintf(out, TSOP_VARIANT_SIZE, "%s%d%s", spec->head, spec->numbers[k], spec->rest);
    return true;
}
