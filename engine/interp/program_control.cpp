#include "engine/interp/program_control.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/frontend.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/kept_lines.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/block_cmd.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/program_cmd.h"
#include "engine/system/reference_paths.h"
#include "engine/system/settings.h"

int32_t foreach_depth = 0;
const char *foreach_list = nullptr;
int32_t foreach_pos = 0;
int32_t loop_program_count = 0;

namespace {

// Loop and branch steps since the last Break poll.
int poll_count = 0;

// The header and body rules of loops and branches from this version on.
constexpr int16_t VERSION_BLOCK_RULES = 800;
// Room for a foreach list macro's name ("!%dfe") or a temporary program's.
constexpr int LOOP_NAME_SIZE = 32;

bool ends_in_brace(const char *text)
{
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        --n;
    return n > 0 && text[n - 1] == '{';
}

// The first "{" outside double quotes, compound quotes and brackets, or null.
char *find_open_brace(char *p)
{
    while (*p) {
        if (*p == '"') {
            bool open = false;
            p = skip_dquoted(p, &open);
        } else if (p[0] == '`' && p[1] == '"') {
            int depth = 0;
            p = skip_compound_quoted(p, &depth);
        } else if (*p == '(' || *p == '[') {
            bool unbalanced = false;
            p = find_closing_bracket(p, &unbalanced, false);
        } else if (*p == '{') {
            return p;
        } else {
            ++p;
        }
    }
    return nullptr;
}

// A block header must hold a "{" with nothing after it.
int header_check(char *text, char **brace_out)
{
    char *brace = find_open_brace(text);
    if (!brace)
        return err_required("{");
    if (*skip_blanks_tabs(brace + 1) != '\0')
        return err_code_after_brace('{');
    if (brace_out)
        *brace_out = brace;
    return 0;
}

// The older runner takes the header line's text after its "{" as the
// block's first line: the header before it is blanked.
int old_block_from(char *brace)
{
    if (brace && brace >= line_buf)
        std::memset(line_buf, ' ', static_cast<size_t>(brace - line_buf));
    return block_run_old();
}

// Loops and branches let the windowed program's events through at the
// pollrate; the console program has no events to let through.
void poll_step()
{
    if (cmd_table_windowed) break_poll(&poll_count);
}

void drain_events()
{
    if (cmd_table_windowed && !gui_drain_suppressed)
        drain_gui_events();
}

// Scans a block without running it.
int skip_block()
{
    const uint8_t saved = cmd_execute;
    cmd_execute = 0;
    int rc = block_run_body();
    cmd_execute = saved;
    return rc;
}

// A header that failed after its line opened a block: its body is skipped so
// that its "}" does not close the enclosing block.
int fail_header(int rc, const char *line)
{
    if (ends_in_brace(line))
        skip_block();
    return rc;
}

// Runs the text at `command` (inside line_buf) as a command of its own.
int dispatch_text_at(char *command)
{
    std::memset(line_buf, ' ', static_cast<size_t>(command - line_buf));
    tok_init(&cmd_tok, line_buf);
    std::snprintf(cmd_word, sizeof cmd_word, "%.*s", CMD_WORD_MAX, tok_get(&cmd_tok, tok_delims));
    return cmd_dispatch();
}

// The next element of a foreach list at text + *pos; false at its end.
bool next_element(const char *text, int32_t *pos, std::string *elem)
{
    const size_t len = std::strlen(text);
    if (*pos < 0 || static_cast<size_t>(*pos) >= len)
        return false;
    const char *p = skip_blanks_tabs(text + *pos);
    if (*p == '\0')
        return false;
    const char *end;
    const char *next;
    if (*p == '"') {
        const char *q = std::strchr(p + 1, '"');
        end = q ? q : p + std::strlen(p);
        next = q ? q + 1 : end;
        elem->assign(p + 1, end);
    } else if (p[0] == '`' && p[1] == '"') {
        int left = 0;
        next = skip_compound_quoted(p, &left);
        end = left == 0 ? next - 2 : next;
        elem->assign(p + 2, end);
    } else {
        end = p;
        while (*end && *end != ' ' && *end != '\t')
            ++end;
        next = end;
        elem->assign(p, end);
    }
    next = skip_blanks_tabs(next);
    *pos = static_cast<int32_t>(next - text);
    return true;
}

// The names of a varlist or newlist given as text, joined by blanks.
int list_of_variables(const char *text, bool existing, std::string *out)
{
    std::string copy = text;
    Tokenizer tok;
    tok_init(&tok, copy.data());
    const int k_before = cur_K;
    cmd_parse.varlist_spec = CLAUSE_REQUIRED;
    cmd_parse.vl_existing = existing ? 1 : 0;
    cmd_parse.tsop_spec = CLAUSE_OPTIONAL;
    cmd_parse.if_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.in_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.options_spec = CLAUSE_NOT_ALLOWED;
    int rc = parse_std_syntax(&tok, &cmd_parse);
    if (rc == 0) {
        for (int i = 0; i < cmd_parse.nvars; ++i) {
            if (i)
                *out += ' ';
            *out += varlist_entry_name(i);
            if (out->size() > static_cast<size_t>(line_max - 5)) {
                rc = error(103);
                break;
            }
        }
    }
    // The new names were only looked at; the variables the parse made go.
    if (!existing && dsa_current && cur_K > k_before)
        dsa_keep_vars(dsa_current, k_before, false);
    return rc;
}

// State that every loop iteration sets and the loop brings back.
struct LoopState {
    uint8_t execute;
    uint8_t in_loop;
    uint8_t loop_exit;
    int32_t first_line;
};

LoopState loop_begin()
{
    return LoopState{cmd_execute, in_loop, loop_exit, program_line};
}

// One run of the body: 0 or its code; *stop when the loop must end.
// Before version 8 the header line's text after its "{" is the body's
// first line: every pass re-reads the header line for the older runner.
bool old_rules()
{
    return version_in_force < VERSION_BLOCK_RULES;
}

int run_old_body()
{
    program_line -= 1;
    if (program_body_next() != 0)
        return 0;
    return old_block_from(find_open_brace(line_buf));
}

// kept: the pass may run from the body's kept lines (never the loop's last
// pass, which leaves the state after the loop).
int loop_iteration(const LoopState &s, bool *stop, bool kept)
{
    program_line = s.first_line;
    poll_step();
    in_loop = 1;
    cmd_execute = s.execute;
    loop_exit = 0;
    int rc = 0;
    if (old_rules()) {
        rc = run_old_body();
    } else if (!kept || !cmd_execute) {
        rc = block_run_body();
    } else {
        const int from = kept_body_pass(s.first_line, &rc);
        if (from != KEPT_PASS_DONE) {
            program_line = from;
            if (rc == 0) {
                rc = block_run_body();
            } else {
                // As after a failing line: the rest of the body is scanned.
                last_rc = rc;
                cmd_execute = 0;
                block_run_body();
                cmd_execute = s.execute;
            }
        }
    }
    *stop = rc != 0 || loop_exit == 2 || exit_requested;
    return rc;
}

// One pass of a foreach or forvalues body with its value set; true when
// the loop ends there (its macro then goes unless the program exits).
bool loop_pass(const LoopState &s, const char *loop_key, int *body_rc, bool kept = false)
{
    bool stop = false;
    *body_rc = loop_iteration(s, &stop, kept);
    if (stop && !exit_requested)
        macro_drop(loop_key);
    return stop;
}

void loop_end(const LoopState &s, bool ran)
{
    in_loop = s.in_loop;
    loop_exit = s.loop_exit;
    if (!ran && !exit_requested) {
        program_line = s.first_line;
        if (old_rules()) {
            cmd_execute = 0;
            run_old_body();
        } else {
            skip_block();
        }
    }
    cmd_execute = s.execute;
}

}  // namespace

// ---------------------------------------------------------------------------
// if and while

namespace {

int if_old(bool is_while)
{
    // The condition ends at the first "{"; the older runner takes the rest.
    char *brace = find_open_brace(tok_rest(&cmd_tok));
    if (!cmd_execute)
        return brace ? old_block_from(brace) : 0;
    if (is_while && !in_program)
        return loop_as_program(true);
    if (!brace)
        return err_required("{");
    const int while_line = program_line - 1;
    std::string cond_text(tok_rest(&cmd_tok), brace);
    Tokenizer tok;
    std::string line = "if " + cond_text;
    tok_init(&tok, line.data());
    cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&tok, &cmd_parse))
        return rc;
    const bool cond = std_ifpgm_true(cmd_parse.in_first);
    if (int rc = cond_eval_take())
        return expr_report_failure(rc);
    const LoopState s = loop_begin();
    if (is_while) {
        in_loop = 1;
        loop_exit = 0;
    }
    cmd_execute = cond ? 1 : 0;
    else_state = cond ? 1 : 0;
    int rc = old_block_from(brace);
    if (is_while) {
        if (cond && rc == 0 && loop_exit != 2 && !exit_requested && in_program)
            program_line = while_line;
        in_loop = s.in_loop;
        loop_exit = s.loop_exit;
    } else if (s.loop_exit == 0 && loop_exit != 0) {
        return rc;
    }
    cmd_execute = s.execute;
    return rc;
}

int one_line_if(char *command, bool cond)
{
    {
        Tokenizer t;
        std::string copy = command;
        tok_init(&t, copy.data());
        if (abbrev_match(tok_get(&t, tok_delims), "else", 4)) {
            out_class = OUT_ERROR;
            out_text("if may not be immediately followed by else\n");
            return 198;
        }
    }
    const uint8_t saved_execute = cmd_execute;
    const uint8_t exit_before = loop_exit;
    const uint8_t state = cond ? 1 : 0;
    if (cond) {
        cmd_execute = 1;
        else_state = 1;
    } else {
        else_state = 0;
        // A block command must still be scanned for its braces.
        if (!ends_in_brace(command))
            return 0;
        cmd_execute = 0;
    }
    int rc = dispatch_text_at(command);
    if (exit_requested)
        return rc;
    else_state = state;
    if (exit_before == 0 && loop_exit != 0)
        return rc;
    cmd_execute = saved_execute;
    return rc;
}

}  // namespace

int if_cmd(int is_while)
{
    if (version_in_force < VERSION_BLOCK_RULES)
        return if_old(is_while != 0);
    if (!cmd_execute) {
        if (ends_in_brace(tok_rest(&cmd_tok)))
            return skip_block();
        return 0;
    }
    if (is_while && !in_program)
        return loop_as_program(true);
    const int while_line = program_line - 1;

    tok_push_back(&cmd_tok, "if");
    cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.rest_allowed = 1;
    if (int rc = parse_std_syntax(&cmd_tok, &cmd_parse))
        return fail_header(rc, line_buf);
    char *rest = cmd_tok.token[0] ? tok_last_start(&cmd_tok) : nullptr;
    if (rest)
        rest = const_cast<char *>(skip_blanks_tabs(rest));
    if (!rest || *rest == '\0')
        return header_check(line_buf, nullptr);
    const bool cond = std_ifpgm_true(cmd_parse.in_first);
    if (int rc = cond_eval_take())
        return fail_header(expr_report_failure(rc), line_buf);
    if (*rest != '{') {
        if (is_while)
            return fail_header(header_check(line_buf, nullptr), line_buf);
        return one_line_if(rest, cond);
    }
    if (*skip_blanks_tabs(rest + 1) != '\0')
        return err_code_after_brace('{');

    poll_step();
    const LoopState s = loop_begin();
    if (is_while) {
        in_loop = 1;
        loop_exit = 0;
    }
    cmd_execute = cond ? 1 : 0;
    else_state = cond ? 1 : 0;
    int rc = block_run_body();
    if (is_while) {
        // The enclosing reader reads the while line again and re-tests it.
        if (cond && rc == 0 && loop_exit != 2 && !exit_requested)
            program_line = while_line;
        in_loop = s.in_loop;
        loop_exit = s.loop_exit;
    } else if (s.loop_exit == 0 && loop_exit != 0) {
        return rc;
    }
    cmd_execute = s.execute;
    return rc;
}

int else_cmd(int)
{
    const uint8_t saved = cmd_execute;
    const uint8_t exit_before = loop_exit;
    if (else_state)
        cmd_execute = 0;
    const char *word = tok_get(&cmd_tok, tok_delims);
    if (word[0] == '\0') {
        cmd_execute = saved;
        return cmd_execute ? error(198) : 0;
    }
    std::snprintf(cmd_word, sizeof cmd_word, "%.*s", CMD_WORD_MAX, word);
    int rc = cmd_dispatch();
    if (!(exit_before == 0 && loop_exit != 0))
        cmd_execute = saved;
    return rc;
}

// ---------------------------------------------------------------------------
// foreach and forvalues

namespace {

// The shared start of foreach and forvalues: scan mode, the keyboard form
// and the header check. 0 and *brace set when the loop runs here; else
// *done holds the result.
bool loop_prologue(int *done, char **brace)
{
    char *rest = tok_rest(&cmd_tok);
    if (!cmd_execute) {
        if (version_in_force < VERSION_BLOCK_RULES)
            *done = find_open_brace(rest) ? old_block_from(find_open_brace(rest)) : 0;
        else
            *done = ends_in_brace(rest) ? skip_block() : 0;
        return false;
    }
    if (!in_program) {
        *done = loop_as_program(true);
        return false;
    }
    if (version_in_force < VERSION_BLOCK_RULES) {
        *brace = find_open_brace(rest);
        if (!*brace) {
            *done = err_required("{");
            return false;
        }
        return true;
    }
    if (int rc = header_check(rest, brace)) {
        *done = fail_header(rc, rest);
        return false;
    }
    return true;
}

int foreach_header_and_run(char *brace)
{
    if (foreach_depth + 1 > FOREACH_DEPTH_MAX)
        return fail_header(error(198), line_buf);
    foreach_depth += 1;
    char list_key[LOOP_NAME_SIZE];
    std::snprintf(list_key, sizeof list_key, "!%dfe", static_cast<int>(foreach_depth));
    auto fail = [&](int rc) {
        foreach_depth -= 1;
        return fail_header(rc, line_buf);
    };

    char loop_key[LOCAL_KEY_SIZE];
    if (int rc = local_macro_key(loop_key, tok_get(&cmd_tok, tok_delims)))
        return fail(rc);
    const char *how = tok_get(&cmd_tok, tok_delims);
    const char *list_name = list_key;
    char named_key[LOCAL_KEY_SIZE];
    bool made = true;

    // The text between the current position and the brace.
    auto text_to_brace = [&]() {
        const char *from = skip_blanks_tabs(tok_rest(&cmd_tok));
        const char *to = brace;
        while (to > from && (to[-1] == ' ' || to[-1] == '\t'))
            --to;
        return from < to ? std::string(from, to) : std::string();
    };

    int rc = 0;
    if (std::strcmp(how, "in") == 0) {
        std::string list = text_to_brace();
        rc = list.empty() ? (macro_drop(list_key), 0) : macro_set(list_key, list.c_str());
        if (rc)
            rc = error(rc);
    } else if (std::strcmp(how, "of") == 0) {
        const std::string kind = tok_get(&cmd_tok, tok_delims);
        const char *k = kind.c_str();
        if (abbrev_match(k, "local", 3) || abbrev_match(k, "global", 3)) {
            const std::string name = tok_get(&cmd_tok, tok_delims);
            if (k[0] == 'l') {
                rc = local_macro_key(named_key, name.c_str());
            } else {
                rc = name_check(name.c_str(), true);
                if (rc == 0)
                    std::snprintf(named_key, sizeof named_key, "%s", name.c_str());
            }
            if (rc == 0 && std::strcmp(tok_get(&cmd_tok, tok_delims), "{") != 0)
                rc = err_required("{");
            if (rc == 0 && !old_rules() && *tok_peek_nonblank(&cmd_tok))
                rc = error(198);
            list_name = named_key;
            made = false;
        } else if (abbrev_match(k, "numlist", 3)) {
            std::string text = text_to_brace();
            rc = numlist_expand_text(&cmd_tok, text.c_str(), list_key, 0, FOREACH_NUMLIST_MAX, 0,
                                     0, 0);
            if (rc)
                rc = error(rc);
        } else if (abbrev_match(k, "varlist", 3) || abbrev_match(k, "newlist", 3)) {
            std::string names;
            rc = list_of_variables(text_to_brace().c_str(), k[0] == 'v', &names);
            if (rc == 0)
                rc = names.empty() ? (macro_drop(list_key), 0) : macro_set(list_key, names.c_str());
        } else if (abbrev_match(k, "any", 3)) {
            std::string list = text_to_brace();
            rc = list.empty() ? (macro_drop(list_key), 0) : macro_set(list_key, list.c_str());
        } else {
            rc = error(198);
        }
    } else {
        rc = error(198);
    }
    if (rc)
        return fail(rc);

    const int32_t saved_pos = foreach_pos;
    const char *saved_list = foreach_list;
    foreach_list = list_name;
    foreach_pos = 0;
    const LoopState s = loop_begin();
    int body_rc = 0;
    bool ran = false;
    std::string elem;
    for (;;) {
        drain_events();
        macro_drop(loop_key);
        const char *value = macro_value(foreach_list);
        if (!value || !next_element(value, &foreach_pos, &elem))
            break;
        if (elem.empty())
            macro_drop(loop_key);
        else if (int mrc = macro_set(loop_key, elem.c_str())) {
            body_rc = error(mrc);
            break;
        }
        ran = true;
        if (loop_pass(s, loop_key, &body_rc))
            break;
    }
    foreach_list = saved_list;
    foreach_pos = saved_pos;
    if (made)
        macro_drop(list_key);
    foreach_depth -= 1;
    loop_end(s, ran);
    return body_rc;
}

// A literal number of a forvalues range; missing values are refused.
bool range_number(const char *word, double *out)
{
    return word[0] != '\0' && text_to_double(word, out, false) == 0 && std::isfinite(*out) &&
           !MissingValue::is_missing(*out);
}

// Adds one to the decimal digits t[0..n): false when they were all nines
// (t is then spoiled).
bool digits_count_up(char *t, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        if (t[i] != '9') {
            ++t[i];
            return true;
        }
        t[i] = '0';
    }
    return false;
}

int forvalues_header_and_run(char *)
{
    char loop_key[LOCAL_KEY_SIZE];
    if (int rc = local_macro_key(loop_key, tok_get(&cmd_tok, tok_delims)))
        return fail_header(rc, line_buf);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0)
        return fail_header(error(198), line_buf);
    double a = 0, b = 0, c = 0, d = 0;
    if (!range_number(tok_get(&cmd_tok, tok_delims_nopm), &a))
        return fail_header(error(198), line_buf);
    const std::string sep = tok_get(&cmd_tok, tok_delims_nopm);
    if (sep == "(") {
        if (!range_number(tok_get(&cmd_tok, tok_delims_nopm), &d) ||
            std::strcmp(tok_get(&cmd_tok, tok_delims_nopm), ")") != 0)
            return fail_header(error(198), line_buf);
    } else if (sep == "/") {
        d = 1;
    } else if (range_number(sep.c_str(), &b)) {
        d = b - a;
        const std::string w = tok_get(&cmd_tok, tok_delims_nopm);
        if (w != ":" && w != "to")
            return fail_header(error(198), line_buf);
    } else {
        return fail_header(error(198), line_buf);
    }
    if (!range_number(tok_get(&cmd_tok, tok_delims_nopm), &c) ||
        std::strcmp(tok_get(&cmd_tok, tok_delims), "{") != 0)
        return fail_header(error(198), line_buf);
    if (d == 0) {
        out_class = OUT_ERROR;
        out_text("forvalues:  increment may not be zero\n");
        return fail_header(198, line_buf);
    }

    const LoopState s = loop_begin();
    int body_rc = 0;
    bool ran = false;
    const uint8_t saved_comma = dp_comma;
    PoolMemo loop_memo;
    PoolMemo *memo = reference_paths_on() ? nullptr : &loop_memo;
    // Stepping by 1, a value's digits are the last value's digits counted
    // up, while the last was whole and not negative and no digit is added.
    const bool count_up = memo != nullptr && d == 1;
    char text[64];
    int digits = 0;
    for (double x = a;; x += d) {
        // Each value replaces the last in place; the loop's end drops it.
        if (d > 0 ? x > c : x < c) {
            macro_drop(loop_key);
            break;
        }
        const char *value = text;
        if (!(count_up && digits > 0 && text[0] != '-' && digits_count_up(text, digits)))
            digits = format_general_integer(text, 18, x);
        if (digits == 0) {
            dp_comma = 0;
            format_number_n(text, sizeof text, "%18.0g", x);
            dp_comma = saved_comma;
            value = skip_blanks_tabs(text);
        }
        const char *stored = nullptr;
        if (int mrc = macro_set_stored_memo(loop_key, value, &stored, memo, digits > 0 ? digits : -1)) {
            macro_drop(loop_key);
            body_rc = error(mrc);
            break;
        }
        // The windowed program lets events through between the store and
        // the body's first line.
        if (stored && digits > 0 && !cmd_table_windowed)
            kept_loop_value(loop_key, stored, digits, x);
        // Every pass but the first and the last may run from kept lines.
        const bool kept = ran && (d > 0 ? x + d <= c : x + d >= c);
        ran = true;
        if (loop_pass(s, loop_key, &body_rc, kept))
            break;
    }
    kept_loop_value_end();
    loop_end(s, ran);
    return body_rc;
}

}  // namespace

int foreach_cmd(int)
{
    int done = 0;
    char *brace = nullptr;
    if (!loop_prologue(&done, &brace))
        return done;
    return foreach_header_and_run(brace);
}

int forvalues_cmd(int)
{
    int done = 0;
    char *brace = nullptr;
    if (!loop_prologue(&done, &brace))
        return done;
    return forvalues_header_and_run(brace);
}

int continue_cmd(int)
{
    if (!in_loop)
        return error(119);
    cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.if_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.in_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, &cmd_parse))
        return rc;
    const int brk = opt_switch(&cmd_tok, &cmd_parse, "break", 2, 0);
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    cmd_execute = 0;
    loop_exit = brk ? 2 : 1;
    return 0;
}

void foreach_rest(char *out, size_t size)
{
    if (size == 0)
        return;
    out[0] = '\0';
    if (foreach_depth == 0 || !foreach_list)
        return;
    const char *value = macro_value(foreach_list);
    if (!value)
        return;
    const size_t len = std::strlen(value);
    if (foreach_pos < 0 || static_cast<size_t>(foreach_pos) >= len)
        return;
    std::snprintf(out, size, "%s", skip_blanks_tabs(value + foreach_pos));
}

// ---------------------------------------------------------------------------
// Loops at the keyboard and in do-files

int loop_as_program(bool)
{
    if (line_expanded) {
        out_class = OUT_ERROR;
        out_text(cmd_word);
        out_text(" command may not result from a macro expansion ");
        out_text("interactively or in do files\n");
        return 198;
    }
    if (loop_program_count >= LOOP_PROGRAMS_MAX)
        return error(198);
    char *brace = find_open_brace(line_buf);
    if (!brace)
        return err_required("{");
    if (version_in_force >= VERSION_BLOCK_RULES && *skip_blanks_tabs(brace + 1) != '\0')
        return err_code_after_brace('{');

    char name[LOOP_NAME_SIZE];
    std::snprintf(name, sizeof name, "%dwhile", static_cast<int>(loop_program_count));
    if (int rc = program_define_reader(name, 0, line_buf))
        return rc;

    const uint8_t saved_in_program = in_program;
    const uint8_t saved_in_class = in_class_program;
    const int saved_line = program_line;
    void *const saved_entry = cur_program_entry;
    char saved_program[PROGRAM_NAME_SIZE];
    char saved_owner[PROGRAM_NAME_SIZE];
    std::memcpy(saved_program, cur_program, sizeof saved_program);
    std::memcpy(saved_owner, cur_owner, sizeof saved_owner);

    auto *entry = static_cast<ProgramEntry *>(program_find(name, "", 1));
    if (!entry)
        return error(9611);
    entry->running = 1;
    entry->cmd_stamp = cmd_counter;
    in_program = 1;
    std::snprintf(cur_program, sizeof cur_program, "%s", name);
    in_class_program = 0;
    program_line = 0;
    cur_program_entry = entry;
    loop_program_count += 1;

    bool exit_now = false;
    last_rc = 0;
    for (;;) {
        break_stash = 0;
        out_break = 0;
        if (read_next_line(true, 0) != 0) {
            last_rc = out_break ? 1 : 0;
            break;
        }
        if (out_break) {
            last_rc = 1;
            break;
        }
        if (run_next_command() == 0) {
            exit_now = true;
            break;
        }
        if (last_rc != 0)
            break;
    }
    const int rc = last_rc;

    loop_program_count -= 1;
    in_program = saved_in_program;
    in_class_program = saved_in_class;
    program_line = saved_line;
    std::memcpy(cur_program, saved_program, sizeof cur_program);
    std::memcpy(cur_owner, saved_owner, sizeof cur_owner);
    if (auto *p = static_cast<ProgramEntry *>(program_find(name, "", 1)))
        p->running = 0;
    program_drop(name);
    cur_program_entry = saved_entry;
    if (exit_now)
        exit_requested = 1;
    return rc;
}
