#include "engine/stats/mark_sample.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/by_prefix.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/program_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

namespace {

constexpr char BYINDEX_KEY[] = "_byindex";
// Weight kinds mark accepts: aweight, fweight, pweight, iweight.
constexpr uint8_t MARK_WEIGHT_MASK = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
// name() of markin: one word of at most this many bytes.
constexpr int MARKIN_NAME_MAX = 128;
constexpr int MACRO_NAME_MAX = 127;

int fail_line(const std::string &text, int rc) {
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_text(text.c_str());
    out_newline();
    return rc;
}

// The current by-group of a byable(recall) program: the variable holding
// each observation's group number and the group being run. var 0: no
// restriction.
struct ByGroup {
    int var = 0;
    bool is_long = false;
    int group = 0;
    bool holds(int obs) const {
        if (!var) return true;
        if (is_long) return dsa_get_i32(dsa_current, var, obs) == group;
        const double x = dsa_get_num(dsa_current, var, obs);
        return !num_is_missing_or_nan(x) && static_cast<int64_t>(x) == group;
    }
};

int by_group_setup(bool by_on, ByGroup *g) {
    if (!by_on || (by_current.kind != BY_RECALL && by_current.kind != BY_RECALL_NOHEADER)) return 0;
    char name[NAME_SIZE] = "";
    if (!macro_get(BYINDEX_KEY, nullptr))
        return fail_line(std::string("local macro `") + BYINDEX_KEY + "' not found", 111);
    macro_get_n(BYINDEX_KEY, name, sizeof name);
    const int v = var_find(name);
    if (v <= 0) return fail_line(std::string("variable ") + name + " not found", 111);
    const StorageType t = cur_tables.typ[v - 1];
    if (t != ST_LONG && t != ST_DOUBLE)
        return fail_line(std::string("variable ") + name + " is not long or double", 197);
    g->var = v;
    g->is_long = t == ST_LONG;
    g->group = by_current.group;
    return 0;
}

// The marker value at obs under the weight rules: 1 in, 0 out, or a
// negated return code.
int weighted_mark(ParseRecord *rec, int obs, bool zeroweight) {
    if (!rec->has_weight) return 1;
    const double w = expr_eval_double(rec, rec->wepgm, obs);
    const bool iw = rec->weight_kind == WEIGHT_IW;
    if (!iw && w < 0) return -error(402);
    if (rec->weight_kind == WEIGHT_FW && !num_is_missing(w) && w != std::floor(w)) return -error(401);
    if (num_is_missing_or_nan(w)) return 0;
    if (zeroweight) return 1;
    return w != 0 ? 1 : 0;
}

// A string cell that counts as missing under strok: the empty value.
bool str_cell_empty(int v, StorageType t, int obs) {
    if (vartype_is_strl(t)) {
        Dsablob *ref = nullptr;
        GSO *g = nullptr;
        dsa_get_strl_gso_or_null(&ref, &g, dsa_current, v, obs);
        return !g || gso_content_len(g->type, g->storlen) == 0;
    }
    const unsigned char *cell = dsa_cell_ptr(dsa_current, v, obs);
    return cell[0] == 0;
}

// Runs a built-in on a line of its own, the caller's tokenizer kept.
int run_on_line(int (*cmd)(int), std::string line) {
    Tokenizer saved;
    tok_save(&cmd_tok, &saved);
    auto restore = on_scope_exit([&] { tok_restore(&cmd_tok, &saved); });
    parse_record_reset_specs(&cmd_parse);
    tok_init(&cmd_tok, line.data());
    return cmd(0);
}

// Appends piece unless the line would reach line_max.
bool line_append(std::string *line, const std::string &piece) {
    if (static_cast<long>(line->size() + piece.size()) >= line_max) return false;
    *line += piece;
    return true;
}

std::string local_value(const char *key) {
    const char *v = macro_get(key, nullptr);
    return v ? std::string(v) : std::string();
}

std::string skip_lead(const std::string &s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// " if cond" from the syntax command's `if' (which may already start with
// the word).
std::string clause_piece(const std::string &value, const char *word) {
    const std::string body = skip_lead(value);
    const size_t n = std::strlen(word);
    const bool has_word = body == word || (body.compare(0, n, word) == 0 && body.size() > n && body[n] == ' ');
    return " " + (has_word ? std::string() : std::string(word) + " ") + value;
}

}  // namespace

int mark_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    const std::string name = tok_get(&cmd_tok, tok_delims);
    if (int rc = var_add(name.c_str(), ST_BYTE)) return rc;
    const int marker = var_find(name.c_str());
    if (marker <= 0) return error(111);

    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = MARK_WEIGHT_MASK;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool zeroweight = opt_switch(&cmd_tok, rec, "zeroweight", 4, 0) != 0;
    const bool by_on = opt_switch(&cmd_tok, rec, "by", 2, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (rec->has_weight && rec->weight_kind == WEIGHT_GENERIC) weight_assume_note(rec, WEIGHT_AW);

    ByGroup group;
    if (int rc = by_group_setup(by_on, &group)) return rc;

    int poll = 0;
    for (int i = 1; i <= cur_N; ++i) {
        int value = 0;
        if (i >= rec->in_first && i <= rec->in_last && group.holds(i)) {
            if (break_poll(&poll) && out_break) return out_break;
            if (std_ifpgm_true(i)) {
                value = weighted_mark(rec, i, zeroweight);
                if (value < 0) return -value;
            }
        }
        dsa_set_byte(dsa_current, marker, i, value);
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    ds_var_changed(marker);
    if (scratch_var_floor < marker) scratch_var_floor = marker;
    return 0;
}

int markout_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->fv_spec = 1;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool strok = opt_switch(&cmd_tok, rec, "strok", 1, 0) != 0;
    const bool sysmissok = opt_switch(&cmd_tok, rec, "sysmissok", 6, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    const int marker = parse_var_index(rec, 0);
    const std::string mname = dsa_var_name(dsa_current, marker);
    if (cur_tables.typ[marker - 1] != ST_BYTE) return fail_line(mname + " not byte", 198);
    if (rec->ntsops && rec->vl_rcp[0].op) {
        fail_line(mname, 0);
        return error(6101);
    }
    if (rec->nvars == 1) return 0;
    if (rec->ntsops)
        if (int rc = parse_tsops_materialize(rec)) return rc;
    ds_var_changed(marker);

    const int n = rec->nvars;
    int poll = 0;
    for (int i = 1; i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (dsa_get_byte(dsa_current, marker, i) == 0) continue;
        for (int j = 1; j < n; ++j) {
            const int v = rec->vl_vr[j];
            const StorageType t = cur_tables.typ[v - 1];
            bool out;
            if (vartype_is_numeric(t)) {
                const double x = dsa_get_num(dsa_current, v, i);
                out = sysmissok ? x > MissingValue::DOUBLE_DOT : num_is_missing(x);
            } else {
                out = !strok || str_cell_empty(v, t, i);
            }
            if (out) {
                dsa_set_byte(dsa_current, marker, i, 0);
                break;
            }
        }
    }
    return 0;
}

int marksample_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    const std::string lclname = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(lclname.c_str(), true)) return rc;
    if (static_cast<int>(lclname.size()) > MACRO_NAME_MAX) return error(198);

    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool zeroweight = opt_switch(&cmd_tok, rec, "zeroweight", 4, 0) != 0;
    const bool strok = opt_switch(&cmd_tok, rec, "strok", 1, 0) != 0;
    const bool use_varlist = opt_switch(&cmd_tok, rec, "varlist", 1, 1) != 0;
    const bool by_on = opt_switch(&cmd_tok, rec, "by", 2, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    char temp[TEMPNAME_SIZE];
    tempname_next(temp);
    char key[LOCAL_KEY_SIZE];
    if (int rc = local_macro_key(key, lclname.c_str())) return rc;
    if (int rc = macro_set(key, temp)) return rc;

    std::string line = temp;
    const std::string weight = local_value("_weight");
    const std::string exp = local_value("_exp");
    const std::string iff = local_value("_if");
    const std::string in = local_value("_in");
    bool fits = true;
    if (!weight.empty()) {
        const std::string e = skip_lead(exp);
        fits = line_append(&line, " [" + weight + (e.rfind('=', 0) == 0 ? "" : "=") + e + "]");
    }
    if (fits && !iff.empty()) fits = line_append(&line, clause_piece(iff, "if"));
    if (fits && !in.empty()) fits = line_append(&line, clause_piece(in, "in"));
    if (fits && (zeroweight || !by_on))
        fits = line_append(&line, std::string(", ") + (zeroweight ? "zeroweight" : "") + (by_on ? "" : " noby"));
    if (!fits) return error(198);
    if (int rc = run_on_line(mark_cmd, line)) return rc;
    if (!use_varlist) return out_break;

    line = temp;
    const std::string varlist = local_value("_varlist");
    if (!varlist.empty()) fits = line_append(&line, " " + skip_lead(varlist));
    if (fits && strok) fits = line_append(&line, ", strok");
    if (!fits) return error(198);
    if (out_break) return out_break;
    return run_on_line(markout_cmd, line);
}

int markin_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    char name[MARKIN_NAME_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "name", 1, name, sizeof name, 1);
    const bool by_on = opt_switch(&cmd_tok, rec, "by", 2, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!name[0]) std::snprintf(name, sizeof name, "%s", "in");
    if (std::strlen(name) > LOCAL_NAME_MAX_CHARS)
        return fail_line(std::string("local macro name ") + name + " too long", 198);
    char key[LOCAL_KEY_SIZE];
    if (int rc = local_macro_key(key, name)) return rc;

    ByGroup group;
    if (int rc = by_group_setup(by_on, &group)) return rc;
    const int work = var_add_scratch(ST_BYTE, 1);
    if (work < 0) return -work;

    const int first = rec->in_first, last = std::min<int>(rec->in_last, cur_N);
    // With no qualifying observation the range is the smallest one an in
    // clause can state; the caller's if condition, false there, keeps its
    // observation out.
    constexpr char NONE_RANGE[] = "in 1/1";
    int f = 0;
    for (int i = first; i <= last; ++i) {
        const bool q = group.holds(i) && std_ifpgm_true(i);
        if (!f && !q) continue;
        if (!f) f = i;
        dsa_set_byte(dsa_current, work, i, q ? 1 : 0);
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    if (!f) return macro_set(key, NONE_RANGE);
    int l = last;
    while (l > f && dsa_get_byte(dsa_current, work, l) == 0) --l;
    if (f != first && rec->ifpgm && rec->has_if) {
        // An if condition over running sums depends on where evaluation
        // starts: if starting at f changes any value, start at first.
        expr_prog_zero_sums(rec->ifpgm);
        for (int i = f; i <= l; ++i)
            if ((std_ifpgm_true(i) ? 1 : 0) != (dsa_get_byte(dsa_current, work, i) != 0)) {
                f = first;
                break;
            }
        if (int rc = cond_eval_take()) return expr_report_failure(rc);
    }
    const std::string text = "in " + std::to_string(f) + "/" + std::to_string(l);
    return macro_set(key, text.c_str());
}
