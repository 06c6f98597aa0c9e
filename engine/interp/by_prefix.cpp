#include "engine/interp/by_prefix.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/sort_cmd.h"
#include "engine/data/storage_type.h"
#include "engine/interp/ado_autoload.h"
#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/number_format.h"
#include "engine/output/value_label_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/program_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

int by_depth = 0;
int sortpreserve_depth = 0;
uint8_t by_recall = 0;
uint8_t by_autoload = 0;
int by_floor_restore = -1;
int by_nvars = 0;
int16_t *by_vars = nullptr;
ByCallRecord by_pending = {};
ByCallRecord by_current = {};

namespace {

// A string by value is shown cut to this many characters.
constexpr int BY_HEADER_STR_MAX = 40;
// Above this many observations the marker variable is a double.
constexpr int32_t MARKER_LONG_MAX = 2147483620;
constexpr int BY_MACRO_KEY_SIZE = 24;

std::vector<int16_t> by_var_store;
// The program level whose by_current is in force (exec_depth while it runs).
int by_current_depth = -1;
// The marker variable's name, published for the program-start step.
std::string by_marker_name;

struct ByableRow {
    const char *name;
    int8_t min;
    int16_t ver_below;
};

// Built-ins that run once per group, by first character in scan order.
constexpr ByableRow byable_rows[] = {
    {"_anova10", 7, VER_ANY_BELOW}, {"_clogit", 4, VER_ANY_BELOW},
    {"_cnreg", 6, VER_ANY_BELOW},   {"_logit", 6, VER_ANY_BELOW},
    {"_manova10", 9, VER_ANY_BELOW}, {"_mlogit", 7, VER_ANY_BELOW},
    {"_ologit", 7, VER_ANY_BELOW},  {"_oprobit", 8, VER_ANY_BELOW},
    {"_probit", 7, VER_ANY_BELOW},  {"_regress", 8, VER_ANY_BELOW},
    {"_tobit", 6, VER_ANY_BELOW},   {"assert", 2, VER_ANY_BELOW},
    {"correlate", 3, VER_ANY_BELOW}, {"count", 3, VER_ANY_BELOW},
    {"cox", 3, VER_ANY_BELOW},      {"clist", 2, VER_ANY_BELOW},
    {"drop", 4, VER_ANY_BELOW},     {"factor_cmd8", 11, VER_ANY_BELOW},
    {"fft", 3, VER_ANY_BELOW},      {"flist", 2, VER_ANY_BELOW},
    {"generate", 1, VER_ANY_BELOW}, {"graph", 2, 800},
    {"inspect", 3, VER_ANY_BELOW},  {"keep", 4, VER_ANY_BELOW},
    {"list", 1, VER_ANY_BELOW},     {"oneway", 2, VER_ANY_BELOW},
    {"plot", 2, VER_ANY_BELOW},     {"replace", 7, VER_ANY_BELOW},
    {"summarize", 2, VER_ANY_BELOW}, {"tabdisp", 4, VER_ANY_BELOW},
    {"tabulate", 2, VER_ANY_BELOW},
};

void error_text_line(const char *text)
{
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
}

void by_macro_key(char *key, const char *prefix)
{
    std::snprintf(key, BY_MACRO_KEY_SIZE, "%s%d", prefix, by_depth);
}

// The command word at the tokenizer, cut to the word size.
void read_cmd_word()
{
    str_copy_bounded(cmd_word, tok_get(&cmd_tok, tok_delims), CMD_WORD_MAX + 1);
}

// Observations a and b hold the same by values.
bool same_group(DsaStore *s, int a, int b, std::string &ta, std::string &tb)
{
    for (int k = 0; k < by_nvars; ++k) {
        const int v = by_vars[k];
        const StorageType t = s->typ[v - 1];
        if (vartype_is_numeric(t)) {
            const double x = dsa_get_num(s, v, a), y = dsa_get_num(s, v, b);
            if (x < y || x > y)
                return false;
        } else {
            const int room = vartype_is_strl(t) ? 2046 : static_cast<int>(t) + 1;
            ta.assign(static_cast<size_t>(room), '\0');
            tb.assign(static_cast<size_t>(room), '\0');
            dsa_get_str_n(s, v, a, ta.data(), room - 1);
            dsa_get_str_n(s, v, b, tb.data(), room - 1);
            if (std::strcmp(ta.c_str(), tb.c_str()) != 0)
                return false;
        }
    }
    return true;
}

int group_end(int start)
{
    DsaStore *s = dsa_current;
    std::string ta, tb;
    int e = start;
    while (e < cur_N && same_group(s, e, e + 1, ta, tb))
        ++e;
    return e;
}

void write_header(int obs)
{
    DsaStore *s = dsa_current;
    out_class = OUT_TEXT;
    out_newline();
    out_tagl("{txt}{hline}");
    out_newline();
    out_text("-> ");
    for (int k = 0; k < by_nvars; ++k) {
        const int v = by_vars[k];
        if (k > 0)
            out_text(", ");
        out_text(dsa_var_name(s, v));
        out_text(" = ");
        const StorageType t = s->typ[v - 1];
        if (vartype_is_numeric(t)) {
            const char *vl = dsa_var_vlabel(s, v);
            const ValueLabel *lab = vl && vl[0] ? vlab_find(vl) : nullptr;
            char buf[FMT_RESULT_MAX + 1];
            format_value_labeled_to(buf, dsa_var_format(s, v), dsa_get_num(s, v, obs), lab);
            char *p = buf;
            while (*p == ' ')
                ++p;
            size_t n = std::strlen(p);
            while (n > 0 && p[n - 1] == ' ')
                p[--n] = '\0';
            out_text(p);
        } else {
            std::string text(2047, '\0');
            dsa_get_str_n(s, v, obs, text.data(), 2046);
            text.resize(std::strlen(text.c_str()));
            // Cut at a character boundary, not inside a UTF-8 sequence.
            int chars = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                    continue;
                if (++chars > BY_HEADER_STR_MAX) {
                    text.resize(i);
                    text += "..";
                    break;
                }
            }
            std::string escaped = "{txt}";
            for (char c : text) {
                if (c == '{')
                    escaped += "{c -(}";
                else if (c == '}')
                    escaped += "{c )-}";
                else
                    escaped += c;
            }
            out_tagl(escaped.c_str());
        }
    }
    out_newline();
}

void apply_floor_restore()
{
    if (by_floor_restore >= 0) {
        scratch_var_floor = by_floor_restore;
        drop_scratch_vars();
        by_floor_restore = -1;
    }
}

void report_rc(int rc)
{
    char text[64];
    std::snprintf(text, sizeof text, "(return code was %d)", rc);
    out_class = OUT_TEXT;
    out_text(text);
    out_newline();
}

// Runs the command at cmd_tok as a by program's call: the program level
// (exec_depth + 1) gets the by locals and the call record. The locals are
// stored into that level's kind before it starts, which the level start
// leaves in place.
int run_program_call()
{
    const ByCallRecord saved = by_current;
    const int saved_depth = by_current_depth;
    local_macro_level += 1;
    by_program_enter();
    local_macro_level -= 1;
    by_current_depth = exec_depth + 1;
    const int rc = cmd_dispatch();
    drop_scratch_vars();
    // When no program level took them (the call failed first), the seeded
    // locals must not reach the next level of that depth.
    local_macro_level += 1;
    macro_drop("_byvars");
    macro_drop("_byrc0");
    macro_drop("_byindex");
    local_macro_level -= 1;
    by_current = saved;
    by_current_depth = saved_depth;
    by_pending.kind = 0;
    return rc;
}

int marker_var()
{
    return by_marker_name.empty() ? 0 : var_find(by_marker_name.c_str());
}

void marker_drop(const std::string &name)
{
    const int v = name.empty() ? 0 : var_find(name.c_str());
    if (v > 0) {
        dsa_drop_var(dsa_current, v, true);
        if (scratch_var_floor > cur_K)
            scratch_var_floor = cur_K;
    }
}

const char *ordinal_suffix(int g)
{
    return g == 1 ? "st" : g == 2 ? "nd" : g == 3 ? "rd" : "th";
}

int recall_group_start(int g, int kind)
{
    char key[BY_MACRO_KEY_SIZE];
    by_macro_key(key, "!BY");
    const char *names = macro_get(key, nullptr);
    if (!names || !names[0])
        return err_not_found("by variables");
    Tokenizer tok;
    std::string copy(names + 1);
    tok_init(&tok, copy.data());
    by_var_store.clear();
    for (const char *w = tok_get(&tok, tok_delims); w[0]; w = tok_get(&tok, tok_delims)) {
        const int v = var_find(w);
        if (v <= 0)
            return err_variable_not_found(w);
        by_var_store.push_back(static_cast<int16_t>(v));
    }
    by_vars = by_var_store.data();
    by_nvars = static_cast<int>(by_var_store.size());
    const int mv = marker_var();
    if (mv <= 0) {
        out_class = OUT_ERROR;
        out_text("by marker variable ");
        out_text(by_marker_name.c_str());
        out_text(" not found");
        out_newline();
        return 111;
    }
    int found = 0;
    for (int i = 1; i <= cur_N && !found; ++i)
        if (dsa_get_num(dsa_current, mv, i) == g)
            found = i;
    if (!found) {
        char text[64];
        std::snprintf(text, sizeof text, "%d%s by group not found", g, ordinal_suffix(g));
        error_text_line(text);
        return 111;
    }
    if (kind != BY_RECALL_NOHEADER)
        write_header(found);
    return out_break;
}

int by_prefix_fail(const char *text, int rc)
{
    error_text_line(text);
    return rc;
}

}  // namespace

const char *cmd_canonical_name(const char *word)
{
    const CmdRow *row = cmd_row_find(word, false);
    return row ? row->name : nullptr;
}

const char *byable_builtin_name(const char *word)
{
    if (!word || !word[0])
        return nullptr;
    for (const ByableRow &r : byable_rows)
        if (r.name[0] == word[0] && version_in_force < r.ver_below &&
            abbrev_match(word, r.name, r.min))
            return r.name;
    return nullptr;
}

int by_prefix(int sort_default)
{
    if (by_state != 0 || by_autoload)
        return by_prefix_fail("multiple by's not allowed", 198);
    char *rest = tok_rest(&cmd_tok);
    char *colon = rest ? std::strchr(rest, ':') : nullptr;
    if (!colon)
        return err_required(":");

    ParseRecord *rec = &cmd_parse;
    *colon = '\0';
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->fv_spec = 1;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    int sort = sort_default, rc0 = 0;
    if (rc == 0) {
        sort = opt_switch(&cmd_tok, rec, "sort", 1, sort_default);
        rc0 = opt_switch(&cmd_tok, rec, "rc0", 3, 0);
        rc = opt_check_leftover(&cmd_tok, rec);
    }
    *colon = ':';
    if (rc)
        return rc;

    int nby = rec->nvars;
    if (rec->ngroups > 1)
        return error(198);
    if (rec->ngroups == 1) {
        nby = rec->group_start[0];
        if (nby == 0)
            return error(198);
    }
    const int nall = rec->nvars;
    std::vector<int16_t> all(static_cast<size_t>(nall));
    for (int i = 0; i < nall; ++i)
        all[static_cast<size_t>(i)] = static_cast<int16_t>(rec->vl_vr[i]);

    DsaStore *s = dsa_current;
    auto sorted_by = [&](int n) {
        if (!s || !s->srt)
            return n == 0;
        for (int i = 0; i < n; ++i)
            if (s->srt[i] != all[static_cast<size_t>(i)])
                return false;
        return true;
    };
    if (sort && !sorted_by(nall)) {
        rec->in_first = 1;
        rec->in_last = cur_N;
        if ((rc = sort_keys_entry(0, SORT_KERNEL_AUTO)) != 0)
            return rc;
    }
    if (nby > maxvar) {
        error_text_line("too many by variables");
        return 1002;
    }
    if (cur_N > 0 && !sorted_by(nall))
        return by_prefix_fail("not sorted", 5);
    by_var_store.assign(all.begin(), all.begin() + nby);
    by_vars = by_var_store.data();
    by_nvars = nby;

    for (const char *t = tok_get(&cmd_tok, tok_delims); std::strcmp(t, ":") != 0;
         t = tok_get(&cmd_tok, tok_delims))
        if (t[0] == 0)
            return err_required(":");
    read_cmd_word();
    if (cmd_word[0] == 0)
        return err_required("command");

    if (byable_builtin_name(cmd_word)) {
        rc = by_run_builtin(rc0);
        by_state = 0;
        return rc;
    }
    if (const char *name = cmd_canonical_name(cmd_word)) {
        out_class = OUT_ERROR;
        out_text(name);
        out_text(" may not be combined with by");
        out_newline();
        return 190;
    }
    int kind = program_by_kind(cmd_word);
    if (kind == BY_NO_PROGRAM) {
        by_autoload = 1;
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        rc = ado_autoload("ado", false);
        tok_restore_pos(&cmd_tok, &pos);
        by_autoload = 0;
        if (rc)
            return rc;
        kind = program_by_kind(cmd_word);
        if (kind == BY_NO_PROGRAM)
            return 9733;
    }
    if (kind == BY_NOT_BYABLE) {
        out_class = OUT_ERROR;
        out_text(cmd_word);
        out_text(" may not be combined with by");
        out_newline();
        return 190;
    }
    if (by_depth >= BY_DEPTH_MAX)
        return by_prefix_fail("too many nested by's", 920);
    by_depth += 1;
    rc = kind == BY_ONECALL ? by_run_onecall(rc0) : by_run_recall(kind, rc0);
    by_depth -= 1;
    by_pending.kind = 0;
    return rc;
}

int by_run_builtin(int rc0)
{
    bool headers = true;
    if (abbrev_match(cmd_word, "generate", 1) || abbrev_match(cmd_word, "replace", 7) ||
        abbrev_match(cmd_word, "drop", 4) || abbrev_match(cmd_word, "keep", 4) ||
        abbrev_match(cmd_word, "assert", 2)) {
        headers = false;
        rc0 = 0;
    }
    by_floor_restore = -1;
    by_state = 1;
    // The command's arguments start here for every group.
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    const std::string word = cmd_word;
    int keep_k = cur_K;
    for (int start = 1; start <= cur_N;) {
        out_class = OUT_TEXT;
        if (headers && out_quiet_level <= 1)
            write_header(start);
        if (out_break) {
            apply_floor_restore();
            return 1;
        }
        const int end = group_end(start);
        cmd_parse.in_first = start;
        cmd_parse.in_last = end;
        obs_range_first = start;
        obs_range_last = end;
        by_last_group = end == cur_N ? 1 : 0;
        tok_restore_pos(&cmd_tok, &pos);
        str_copy_bounded(cmd_word, word.c_str(), CMD_WORD_MAX + 1);
        const int rc = cmd_dispatch();
        // Variables the first group's command made are its state for the
        // later groups (generate's new variable, drop's mark): they stay
        // until the loop ends; later ones are dropped after each group.
        if (by_state == 1)
            keep_k = cur_K > scratch_var_floor ? cur_K : scratch_var_floor;
        else if (dsa_current && cur_K > keep_k && keep_k >= scratch_var_floor)
            dsa_keep_vars(dsa_current, keep_k, false);
        if (rc0 && rc > 1) {
            report_rc(rc);
        } else if (rc != 0) {
            apply_floor_restore();
            return rc;
        }
        // A first group that failed kept no parse for the later groups to
        // reuse: the next group parses afresh.
        if (rc == 0)
            by_state = 2;
        start = end + 1;
    }
    out_class = OUT_TEXT;
    apply_floor_restore();
    if (headers)
        out_newline();
    return out_break ? 1 : 0;
}

int by_run_onecall(int rc0)
{
    char key[BY_MACRO_KEY_SIZE];
    by_macro_key(key, "!BY");
    std::string names = rc0 ? "1" : "0";
    DsaStore *s = dsa_current;
    for (int k = 0; k < by_nvars; ++k) {
        if (k > 0)
            names += ' ';
        names += dsa_var_name(s, by_vars[k]);
    }
    if (int rc = macro_set(key, names.c_str()))
        return rc;
    by_pending = {1, 1, cur_N, BY_ONECALL, 1};
    const int rc = run_program_call();
    by_pending.kind = 0;
    macro_drop(key);
    return rc;
}

int by_run_recall(int kind, int rc0)
{
    char key[BY_MACRO_KEY_SIZE], key_c[BY_MACRO_KEY_SIZE];
    by_macro_key(key, "!BY");
    by_macro_key(key_c, "!BYc");
    std::string names = "0";
    DsaStore *s = dsa_current;
    for (int k = 0; k < by_nvars; ++k) {
        if (k > 0)
            names += ' ';
        names += dsa_var_name(s, by_vars[k]);
    }
    // The command text from the command word on.
    std::string command = tok_last_start(&cmd_tok) ? tok_last_start(&cmd_tok) : cmd_word;
    int rc = macro_set(key, names.c_str());
    if (rc == 0)
        rc = macro_set(key_c, command.c_str());
    if (rc) {
        macro_drop(key);
        macro_drop(key_c);
        return rc;
    }

    // The group table and the marker variable numbering the groups.
    char marker[PROGRAM_NAME_SIZE];
    tempname_next(marker);
    by_marker_name = marker;
    std::vector<std::pair<int, int>> groups;
    const StorageType mtype =
        cur_N > MARKER_LONG_MAX || debug_flags[0] ? ST_DOUBLE : ST_LONG;
    rc = dsa_add_var(dsa_current, mtype, marker);
    if (rc == 0) {
        const int mv = marker_var();
        scratch_var_floor = cur_K;
        for (int start = 1; start <= cur_N;) {
            if (out_break) {
                rc = 1;
                break;
            }
            const int end = group_end(start);
            groups.emplace_back(start, end);
            for (int i = start; i <= end; ++i)
                dsa_set_num(dsa_current, mv, i, static_cast<double>(groups.size()));
            start = end + 1;
        }
    }
    if (rc) {
        marker_drop(marker);
        macro_drop(key);
        macro_drop(key_c);
        by_marker_name.clear();
        return rc;
    }

    const uint8_t saved_recall = by_recall;
    by_recall = 1;
    const int ngroups = static_cast<int>(groups.size());
    for (int g = 1; g <= ngroups && rc == 0; ++g) {
        const char *text = macro_get(key_c, nullptr);
        if (!text || !text[0]) {
            rc = 9612;
            break;
        }
        // A by loop inside the program publishes its own marker.
        by_marker_name = marker;
        str_copy_bounded(line_buf, text, line_buf_size);
        tok_init(&cmd_tok, line_buf);
        read_cmd_word();
        rc = recall_group_start(g, kind);
        if (rc == 0) {
            const auto &grp = groups[static_cast<size_t>(g - 1)];
            by_pending = {g, grp.first, grp.second, static_cast<uint8_t>(kind),
                          static_cast<uint8_t>(g == ngroups)};
            rc = run_program_call();
        }
        if (rc == 2000 || rc == 2001)
            rc = 0;
        if (rc0 && rc > 1) {
            report_rc(rc);
            rc = 0;
        }
    }
    by_pending.kind = 0;
    marker_drop(marker);
    by_marker_name.clear();
    macro_drop(key_c);
    macro_drop(key);
    by_recall = saved_recall;
    return rc;
}

void by_program_enter()
{
    macro_drop("_byvars");
    char key[BY_MACRO_KEY_SIZE];
    by_macro_key(key, "!BY");
    const char *names = macro_get(key, nullptr);
    if (!names || !names[0])
        return;
    macro_set("_byvars", names + 1);
    if (names[0] == '1')
        macro_set("_byrc0", ", rc0");
    by_current = by_pending;
    if (by_pending.kind != BY_ONECALL)
        macro_set("_byindex", by_marker_name.c_str());
    by_pending.kind = 0;
}

namespace {
bool by_call_running()
{
    return by_current_depth == exec_depth && (by_current.kind == BY_RECALL ||
                                              by_current.kind == BY_RECALL_NOHEADER);
}
}  // namespace

int by_fn_by()
{
    return by_current_depth == exec_depth && by_current.kind != 0 ? 1 : 0;
}

int by_fn_byindex()
{
    return by_call_running() ? by_current.group : 1;
}

int by_fn_bylastcall()
{
    return by_call_running() ? by_current.lastcall : 1;
}

int by_fn_byn(bool first)
{
    if (!by_call_running())
        return 1;
    return first ? by_current.first : by_current.last;
}

// ---------------------------------------------------------------------------
// Sort preservation

namespace {
constexpr PoolObjectType POOL_SORT_PRESERVE = 34;
constexpr int SORT_NAME_SIZE = 129;

void sortpreserve_key(char *key, int depth)
{
    std::snprintf(key, BY_MACRO_KEY_SIZE, "%d", depth);
}

void index_var_drop(const char *name)
{
    const int v = var_find(name);
    if (v > 0)
        dsa_drop_var(dsa_current, v, true);
}
}  // namespace

int sortpreserve_save()
{
    sortpreserve_depth += 1;
    char name[SORT_NAME_SIZE];
    tempname_next(name);
    const StorageType type = cur_N > MARKER_LONG_MAX || debug_flags[0] ? ST_DOUBLE : ST_LONG;
    if (int rc = dsa_add_var(dsa_current, type, name))
        return rc;
    const int iv = var_find(name);
    for (int i = 1; i <= cur_N; ++i)
        dsa_set_num(dsa_current, iv, i, i);
    DsaStore *s = dsa_current;
    int k = 0;
    while (s->srt && s->srt[k] != 0)
        ++k;
    char key[BY_MACRO_KEY_SIZE];
    sortpreserve_key(key, sortpreserve_depth);
    char *rec = static_cast<char *>(
        pool_create(key, POOL_SORT_PRESERVE, k, (k + 1) * SORT_NAME_SIZE));
    if (!rec) {
        index_var_drop(name);
        return error(950);
    }
    for (int j = 0; j < k; ++j)
        std::snprintf(rec + j * SORT_NAME_SIZE, SORT_NAME_SIZE, "%s", dsa_var_name(s, s->srt[j]));
    std::snprintf(rec + k * SORT_NAME_SIZE, SORT_NAME_SIZE, "%s", name);
    if (int rc = macro_set("_sortindex", name)) {
        index_var_drop(name);
        pool_free(rec);
        return rc;
    }
    return 0;
}

int sortpreserve_restore(bool restore)
{
    char key[BY_MACRO_KEY_SIZE];
    sortpreserve_key(key, sortpreserve_depth);
    sortpreserve_depth -= 1;
    int32_t k = 0;
    char *rec = static_cast<char *>(pool_lookup(key, POOL_SORT_PRESERVE, &k));
    if (!rec) {
        if (!restore)
            return 0;
        error_text_line("could not restore sort index -- system header not found");
        return 9196;
    }
    const char *index_name = rec + k * SORT_NAME_SIZE;
    int rc = 0;
    if (restore) {
        std::vector<int16_t> vars;
        for (int j = 0; j < k && rc == 0; ++j) {
            const int v = var_find(rec + j * SORT_NAME_SIZE);
            if (v <= 0)
                rc = 196;
            vars.push_back(static_cast<int16_t>(v));
        }
        if (rc == 0 && var_find(index_name) <= 0)
            rc = 196;
        if (rc == 196) {
            error_text_line("could not restore sort order because variables were dropped");
        } else {
            rc = sort_by_order_index(index_name, true);
            DsaStore *s = dsa_current;
            // The recorded order held these k variables, so the list has room.
            if (rc == 0 && s->srt && static_cast<uint32_t>(k) < s->srt_alloc) {
                for (int j = 0; j < k; ++j)
                    s->srt[j] = vars[static_cast<size_t>(j)];
                s->srt[k] = 0;
            }
        }
    }
    index_var_drop(index_name);
    pool_free(rec);
    return rc;
}

// ---------------------------------------------------------------------------
// Groups for the legacy graphs' by() option

int by_sorted_groups(int var, int first, int last, int *starts, int *ends, int max)
{
    if (var == 0) {
        if (max < 1)
            return -134;
        starts[0] = first;
        ends[0] = last;
        return 1;
    }
    DsaStore *s = dsa_current;
    const bool numeric = vartype_is_numeric(s->typ[var - 1]);
    auto missing_at = [&](int i, std::string &t) {
        if (numeric)
            return !(dsa_get_num(s, var, i) < system_missing);
        t.assign(2047, '\0');
        dsa_get_str_n(s, var, i, t.data(), 2046);
        return t[0] == '\0';
    };
    std::string ta, tb;
    int i = first;
    while (i <= last && (!std_ifpgm_true(i) || missing_at(i, ta)))
        ++i;
    if (i > last)
        return 0;
    int n = 0;
    if (max < 1)
        return -134;
    starts[0] = i;
    int prev = i;
    for (int j = i + 1; j <= last; ++j) {
        if (!std_ifpgm_true(j))
            continue;
        if (numeric && missing_at(j, ta)) {
            for (int m = j + 1; m <= last; ++m)
                if (std_ifpgm_true(m) && !missing_at(m, ta)) {
                    error_text_line("not sorted");
                    return -5;
                }
            cmd_parse.in_last = j - 1;
            last = j - 1;
            break;
        }
        int cmp;
        if (numeric) {
            const double a = dsa_get_num(s, var, prev), b = dsa_get_num(s, var, j);
            cmp = a < b ? -1 : a > b ? 1 : 0;
        } else {
            missing_at(prev, ta);
            missing_at(j, tb);
            cmp = std::strcmp(ta.c_str(), tb.c_str());
            cmp = cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
        }
        if (cmp > 0) {
            error_text_line("not sorted");
            return -5;
        }
        if (cmp < 0) {
            ends[n] = j - 1;
            if (++n >= max)
                return -error(134);
            starts[n] = j;
        }
        prev = j;
    }
    ends[n] = last;
    return n + 1;
}

int by_option_var()
{
    char name[CMD_WORD_MAX + 1];
    if (int rc = opt_words(&cmd_tok, &cmd_parse, "by", 2, name, sizeof name, 1))
        return -rc;
    if (!name[0])
        return 0;
    const int v = var_lookup(name, VL_EXISTING, varabbrev ? 0 : 1);
    return v;
}
