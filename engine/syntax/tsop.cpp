#include "engine/syntax/tsop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/numeric_services.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"

int ts_time_var = 0;
int ts_panel_var = 0;
double ts_delta = 1;

namespace {

// Steps of the operated-variable loops since the last Break poll.
int poll_count = 0;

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
            x = round_to_unit(x, 1);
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
// _dta[_TSpanel] and _dta[_TSdelta].
int ts_settings_load() {
    constexpr int TS_CHAR_SIZE = 258;
    ts_delta = 1;
    ts_time_var = 0;
    ts_panel_var = 0;
    char tvar[TS_CHAR_SIZE], pvar[TS_CHAR_SIZE], delta[TS_CHAR_SIZE];
    char_get_n("_dta", "_TStvar", tvar, TS_CHAR_SIZE);
    char_get_n("_dta", "_TSpanel", pvar, TS_CHAR_SIZE);
    char_get_n("_dta", "_TSdelta", delta, TS_CHAR_SIZE);
    if (delta[0]) {
        double d = 0;
        if (text_to_double(delta, &d, false) || !(d > 0)) {
            out_class = OUT_ERROR;
            out_text("characteristic _dta[_TSdelta] invalid");
            out_newline();
            return 459;
        }
        ts_delta = d;
    }
    if (!tvar[0]) {
        out_class = OUT_ERROR;
        out_text("time variable not set");
        out_newline();
        return 111;
    }
    const int no_abbrev = varabbrev ? 0 : 1;
    int t = var_lookup(tvar, VL_EXISTING, no_abbrev);
    if (t < 1) return t < 0 ? -t : 111;
    int p = 0;
    if (pvar[0]) {
        p = var_lookup(pvar, VL_EXISTING, no_abbrev);
        if (p < 1) return p < 0 ? -p : 111;
    }
    const int16_t *srt = cur_tables.srt;
    bool sorted = srt && (p ? (srt[0] == p && srt[1] == t) : srt[0] == t);
    if (!sorted) return error(5);
    ts_time_var = t;
    ts_panel_var = p;
    return 0;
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

// ---------------------------------------------------------------------------
// Operated values

int tsrevar_floor = 0;

namespace {

double stored_value(int var, int obs)
{
    if (!dsa_current || var < 1 || var > cur_K || obs < 1 || obs > cur_N)
        return system_missing;
    return dsa_get_num(dsa_current, var, obs);
}

// -1, 0, 1: the (panel, time) key of obs against the target.
int key_compare(int obs, double panel, double time)
{
    if (ts_panel_var) {
        const double p = stored_value(ts_panel_var, obs);
        if (p < panel)
            return -1;
        if (p > panel)
            return 1;
    }
    const double t = stored_value(ts_time_var, obs);
    if (t < time)
        return -1;
    if (t > time)
        return 1;
    return 0;
}

// The order-d difference at o; missing when any operand is.
double differenced(int var, int o, int d)
{
    if (o == 0)
        return system_missing;
    if (d == 0)
        return stored_value(var, o);
    const double a = differenced(var, o, d - 1);
    if (num_is_missing(a))
        return system_missing;
    const double b = differenced(var, tsop_find_obs(o, 1), d - 1);
    if (num_is_missing(b))
        return system_missing;
    return a - b;
}

// w(o, m) of the seasonal differences, outermost first.
double seasonal(const TsOp *op, int var, int o, int m)
{
    if (o == 0)
        return system_missing;
    if (m >= op->nseasonal)
        return differenced(var, o, op->order);
    const double a = seasonal(op, var, o, m + 1);
    if (num_is_missing(a))
        return system_missing;
    const double b = seasonal(op, var, tsop_find_obs(o, op->seasonal[m]), m + 1);
    if (num_is_missing(b))
        return system_missing;
    return a - b;
}

}  // namespace

int tsop_find_obs(int obs, int lag)
{
    if (lag == 0)
        return obs;
    const int first = std::max(obs_range_first, 1);
    const int last = std::min(obs_range_last, cur_N);
    if (obs < first || obs > last || ts_time_var < 1)
        return 0;
    const double panel = ts_panel_var ? stored_value(ts_panel_var, obs) : 0;
    const double time = stored_value(ts_time_var, obs) - static_cast<double>(lag) * ts_delta;
    // Gallop from the guess in steps of the lag, then bisect.
    int64_t step = lag > 0 ? lag : -static_cast<int64_t>(lag);
    int64_t guess = static_cast<int64_t>(obs) - lag;
    guess = std::clamp<int64_t>(guess, first, last);
    int c = key_compare(static_cast<int>(guess), panel, time);
    if (c == 0)
        return static_cast<int>(guess);
    int64_t lo, hi;
    if (c < 0) {
        lo = guess;
        hi = guess;
        for (;;) {
            hi = std::min<int64_t>(hi + step, last);
            c = key_compare(static_cast<int>(hi), panel, time);
            if (c == 0)
                return static_cast<int>(hi);
            if (c > 0 || hi == last)
                break;
            lo = hi;
        }
        if (c < 0)
            return 0;
    } else {
        hi = guess;
        lo = guess;
        for (;;) {
            lo = std::max<int64_t>(lo - step, first);
            c = key_compare(static_cast<int>(lo), panel, time);
            if (c == 0)
                return static_cast<int>(lo);
            if (c < 0 || lo == first)
                break;
            hi = lo;
        }
        if (c > 0)
            return 0;
    }
    // key(lo) < target < key(hi)
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        c = key_compare(static_cast<int>(mid), panel, time);
        if (c == 0)
            return static_cast<int>(mid);
        if (c < 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0;
}

double tsop_value(const TsOp *op, int var, int obs)
{
    if (tsop_empty(op))
        return stored_value(var, obs);
    const int o = tsop_find_obs(obs, op->lag);
    if (o == 0)
        return system_missing;
    if (op->order == 0 && op->nseasonal == 0)
        return stored_value(var, o);
    return seasonal(op, var, o, 0);
}

double parse_var_value(ParseRecord *rec, int i, int obs)
{
    const TsOp *op = parse_var_tsop(rec, i);
    if (op && !tsop_empty(op))
        return tsop_value(op, parse_var_index(rec, i), obs);
    return stored_value(rec->vl_vr[i], obs);
}

int tsop_split_name(char *op_out, char *name_out, char *text)
{
    op_out[0] = '\0';
    char *dot = std::strrchr(text, '.');
    const char *name = dot ? dot + 1 : text;
    if (int rc = name_check(name, true))
        return rc;
    std::snprintf(name_out, VAR_NAME_SIZE, "%s", name);
    if (!dot)
        return 0;
    const std::string prefix(text, dot);
    if (prefix.size() >= TSOP_PREFIX_MAX)
        return err_operator_too_long(prefix.c_str());
    TsOp op;
    if (int rc = tsop_parse(&op, prefix.c_str()))
        return rc;
    std::snprintf(op_out, TSOP_PREFIX_MAX, "%s", tsop_format(&op, false));
    return 0;
}

namespace {

int var_lookup_any(TsOp *out, int *var_out, char *text, bool silent)
{
    *out = TsOp{};
    char *dot = std::strrchr(text, '.');
    const char *name = dot ? dot + 1 : text;
    int v = var_lookup(name, silent ? VL_EXISTING_QUIET : VL_EXISTING, varabbrev ? 0 : 1);
    if (v < 1 || v > cur_K) {
        *var_out = -111;
        return silent ? 111 : (v < 0 ? -v : 111);
    }
    *var_out = v;
    if (!dot)
        return 0;
    const std::string prefix(text, dot);
    if (prefix.size() >= TSOP_PREFIX_MAX)
        return silent ? 1000 : err_operator_too_long(prefix.c_str());
    const uint8_t saved = internal_op;
    if (silent)
        internal_op = 1;
    int rc = tsop_parse(out, prefix.c_str());
    internal_op = saved;
    if (rc && silent)
        return 198;
    return rc;
}

}  // namespace

int tsop_var_lookup(TsOp *out, int *var_out, char *text)
{
    return var_lookup_any(out, var_out, text, false);
}

int tsop_var_lookup_silent(TsOp *out, int *var_out, char *text)
{
    return var_lookup_any(out, var_out, text, true);
}

int tsop_materialize_entry(ParseRecord *rec, int i)
{
    const TsOp *op = parse_var_tsop(rec, i);
    if (!op || tsop_empty(op))
        return 0;
    const int src = parse_var_index(rec, i);
    if (!dsa_current || src < 1 || src > cur_K)
        return error(111);
    const int type = tsop_storage_type(dsa_current->typ[src - 1], op);
    const int v = var_add_scratch(type, 1);
    if (v < 0)
        return -v;
    const std::string format = dsa_var_format(dsa_current, src);
    std::snprintf(dsa_var_format(dsa_current, v), DSA_FMT_SIZE, "%s", format.c_str());
    for (int obs = rec->in_first; obs <= rec->in_last && obs <= cur_N; ++obs)
        dsa_set_num(dsa_current, v, obs, tsop_value(op, src, obs));
    rec->vl_vr[i] = v;
    break_poll(&poll_count);
    return out_break ? 1 : 0;
}

int parse_tsops_materialize(ParseRecord *rec)
{
    var_add_scratch(0, 0);
    if (rec->ntsops == 0)
        return 0;
    for (int i = 0; i < rec->nvars; ++i)
        if (int rc = tsop_materialize_entry(rec, i))
            return rc;
    return 0;
}

// Characteristics are not stored yet, so no variable carries a "tsrevar"
// key and every operated entry gets a fresh temporary.
char *tsrevar_find(char *, const char *)
{
    return nullptr;
}

const char *abbrev_tsvarname(const char *text, int width)
{
    static std::string result;
    const char *dot = std::strchr(text, '.');
    if (!dot || dot == text)
        return abbrev_varname(text, width);
    const char *name = std::strrchr(text, '.') + 1;
    std::string prefix(text, std::strrchr(text, '.'));
    TsOp op;
    const uint8_t saved = internal_op;
    internal_op = 1;
    int rc = tsop_parse(&op, prefix.c_str());
    internal_op = saved;
    std::string optext;
    if (rc == 0)
        optext = tsop_format(&op, false);
    else if (prefix.size() >= TSOP_TEXT_MAX)
        optext = prefix.substr(0, 18) + ".";
    else
        optext = prefix;
    int room = width - static_cast<int>(optext.size()) - 1;
    if (room < 5) {
        width = std::max(width, 8);
        room = width - static_cast<int>(optext.size()) - 1;
        if (room < 5 && static_cast<int>(std::strlen(name)) > room) {
            optext = optext.substr(0, static_cast<size_t>(std::max(width - 7, 0))) + ".";
            room = 5;
        }
    }
    result = optext + "." + abbrev_varname(name, room);
    // An operator text cut with its own "." keeps one.
    std::string dd = "..";
    size_t at = result.find(dd);
    if (at != std::string::npos)
        result.erase(at, 1);
    return result.c_str();
}

int tsrevar_cmd(int)
{
    ParseRecord &rec = cmd_parse;
    rec.tsop_spec = CLAUSE_OPTIONAL;
    rec.options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, &rec))
        return rc;
    const int list = opt_switch(&cmd_tok, &rec, "list", 1, 0);
    const int substitute = opt_switch(&cmd_tok, &rec, "substitute", 3, 0);
    if (list && substitute)
        return error(198);
    if (int rc = opt_check_leftover(&cmd_tok, &rec))
        return rc;
    rresult_clear();
    if (!rec.has_varlist || rec.nvars == 0)
        return 0;
    std::string names;
    if (list) {
        std::vector<uint8_t> mark(static_cast<size_t>(cur_K) + 1, 0);
        for (int i = 0; i < rec.nvars; ++i) {
            const int v = parse_var_index(&rec, i);
            if (v >= 1 && v <= cur_K)
                mark[static_cast<size_t>(v)] = 1;
        }
        for (int v = 1; v <= cur_K; ++v) {
            if (!mark[static_cast<size_t>(v)])
                continue;
            if (!names.empty())
                names += ' ';
            names += cur_tables.nam + static_cast<size_t>(v - 1) * DSA_NAME_SIZE;
            if (names.size() >= static_cast<size_t>(line_max))
                return error(1000);
        }
    } else {
        for (int i = 0; i < rec.nvars; ++i) {
            const TsOp *op = parse_var_tsop(&rec, i);
            const int src = parse_var_index(&rec, i);
            if (!dsa_current || src < 1 || src > cur_K)
                return error(111);
            std::string name;
            if (!op || tsop_empty(op)) {
                name = cur_tables.nam + static_cast<size_t>(src - 1) * DSA_NAME_SIZE;
            } else {
                char tmp[VAR_NAME_SIZE];
                tempname_next(tmp);
                const int type = tsop_storage_type(dsa_current->typ[src - 1], op);
                if (int rc = var_add(tmp, type))
                    return rc;
                const int v = cur_K;
                const std::string format = dsa_var_format(dsa_current, src);
                std::snprintf(dsa_var_format(dsa_current, v), DSA_FMT_SIZE, "%s",
                              format.c_str());
                for (int obs = 1; obs <= cur_N; ++obs) {
                    const bool inside = obs >= rec.in_first && obs <= rec.in_last;
                    dsa_set_num(dsa_current, v, obs,
                                inside ? tsop_value(op, src, obs) : system_missing);
                }
                name = tmp;
            }
            if (!names.empty())
                names += ' ';
            names += name;
            if (names.size() >= static_cast<size_t>(line_max))
                return error(1000);
            break_poll(&poll_count);
            if (out_break)
                return 1;
        }
        tsrevar_floor = cur_K;
        // The temporaries outlive the command (the level drops them).
        scratch_var_floor = cur_K;
    }
    return rresult_set_macro("varlist", names.c_str(), static_cast<int>(names.size()));
}

void dataset_set_filename(const char *path)
{
    dataset_filename_set(path ? path : "");
}

int tsop_normalize(char *text, bool silent)
{
    TsOp op;
    const uint8_t saved = internal_op;
    if (silent)
        internal_op = 1;
    int rc = tsop_parse(&op, text);
    internal_op = saved;
    if (rc)
        return rc;
    std::snprintf(text, TSOP_PREFIX_MAX, "%s", tsop_format(&op, true));
    return 0;
}
