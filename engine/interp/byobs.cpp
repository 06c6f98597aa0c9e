#include "engine/interp/byobs.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_subst.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// The text of one missval() argument: "." or a number.
constexpr int MISSVAL_TEXT_SIZE = 64;

// A compiled program the block owns; its literals go with it.
struct OwnedProgram {
    ExprProgram prog;
    ~OwnedProgram() { expr_prog_destroy(&prog); }
};

// Takes a program compiled into a parse-record buffer; the buffer keeps no
// literal, so a later compile into it releases nothing of ours.
std::unique_ptr<OwnedProgram> take_program(ExprProgram *from)
{
    auto owned = std::make_unique<OwnedProgram>();
    std::memcpy(static_cast<void *>(&owned->prog), from, sizeof(ExprProgram));
    from->nstr = 0;
    from->nnum = 0;
    return owned;
}

struct Subcommand {
    int var = 0;
    double missval = 0;
    std::unique_ptr<OwnedProgram> expr;
    std::unique_ptr<OwnedProgram> cond;
};

struct Block {
    std::vector<Subcommand> subs;
    int sort_cut = -1;  // earliest sort position of a target; -1 none
    bool brace_on_line = false;
    char *brace = nullptr;  // the replaced "}" of the current line
    bool closed = false;
    bool opened = false;
};

int syntax_text()
{
    out_class = OUT_ERROR;
    out_text("_byobs syntax is:\n");
    out_text("byobs {\n");
    out_text("    byobs_subcommand ...\n");
    out_text("    ... \n");
    out_text("}\n");
    return 198;
}

// Looks for the closing brace in what is left of the current line: at its
// start the block closes at once; elsewhere it is hidden until the
// subcommand before it is parsed.
void find_brace(Block *b)
{
    char *rest = tok_peek_nonblank(&cmd_tok);
    if (*rest == '}') {
        cmd_tok.c_ptr = rest + 1;
        cmd_tok.ugetflg = 0;
        b->closed = true;
        return;
    }
    char *close = std::strchr(rest, '}');
    if (close != nullptr) {
        *close = '\0';
        b->brace = close;
        b->brace_on_line = true;
    }
}

void put_brace_back(Block *b)
{
    if (b->brace != nullptr)
        *b->brace = '}';
}

// The next line of the program or do-file, macro-substituted.
int next_line()
{
    if (read_next_line(true, 0) != 0) {
        out_error("unexpected end of file\n");
        return 612;
    }
    if (int rc = macro_expand_cmdline())
        return rc;
    tok_init(&cmd_tok, line_buf);
    return 0;
}

// After a failure: the lines up to the closing brace are read, not run.
void skip_to_close(Block *b)
{
    put_brace_back(b);
    if (!b->opened || b->closed || b->brace_on_line)
        return;
    while (read_next_line(true, 0) == 0) {
        if (std::strchr(line_buf, '}') != nullptr)
            return;
    }
}

int parse_missval(ParseRecord *rec, double *out)
{
    char text[MISSVAL_TEXT_SIZE] = "";
    *out = system_missing;
    opt_text(&cmd_tok, rec, "missval", 1, text, sizeof text);
    if (text[0] != '\0') {
        if (text_to_double(text, out, true) != 0)
            return error(198);
    }
    return 0;
}

int parse_target(Block *b, int *var)
{
    const std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty())
        return error(198);
    if (int rc = name_check(name.c_str(), true))
        return rc;
    const int v = var_lookup(name.c_str(), VL_EXISTING, varabbrev ? 0 : 1);
    if (v < 0)
        return 110;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0)
        return error(198);
    // Targets are numeric; a string target has no meaning here.
    if (vartype_is_string(dsa_current->typ[v - 1]))
        return error(109);
    const int pos = sortorder_pos(v);
    if (pos >= 0 && (b->sort_cut < 0 || pos < b->sort_cut))
        b->sort_cut = pos;
    *var = v;
    return 0;
}

int parse_update(Block *b)
{
    Subcommand sub;
    if (int rc = parse_target(b, &sub.var))
        return rc;
    tok_push_back(&cmd_tok, "=");
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->exp_mode = EXPR_NUMERIC;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec))
        return rc;
    if (int rc = parse_missval(rec, &sub.missval))
        return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec))
        return rc;
    sub.expr = take_program(rec->wepgm);
    if (rec->has_if)
        sub.cond = take_program(rec->ifpgm);
    b->subs.push_back(std::move(sub));
    return 0;
}

int parse_score(Block *b)
{
    int var = 0;
    if (int rc = parse_target(b, &var))
        return rc;
    // No matrices are kept yet, so no coefficient vector can be found.
    const std::string mat = tok_get(&cmd_tok, tok_delims);
    if (mat.empty())
        return error(198);
    return err_matrix_not_found(mat.c_str());
}

int parse_subcommand(Block *b)
{
    const std::string word = tok_get(&cmd_tok, tok_delims);
    if (word.empty())
        return 0;
    if (word[0] == '*') {
        cmd_tok.c_ptr += std::strlen(cmd_tok.c_ptr);
        return 0;
    }
    if (static_cast<int>(b->subs.size()) >= BYOBS_MAX_SUBCOMMANDS) {
        out_error("too many commands in a byobs {...} group\n");
        return 198;
    }
    if (abbrev_match(word.c_str(), "update", 1))
        return parse_update(b);
    if (abbrev_match(word.c_str(), "score", 1))
        return parse_score(b);
    out_error("command not allowed in a byobs { ... } group\n");
    return 198;
}

int read_block(Block *b)
{
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "{") != 0)
        return syntax_text();
    b->opened = true;
    find_brace(b);
    while (!b->closed) {
        if (int rc = parse_subcommand(b))
            return rc;
        if (b->brace_on_line) {
            put_brace_back(b);
            cmd_tok.c_ptr = b->brace + 1;
            cmd_tok.ugetflg = 0;
            b->brace = nullptr;
            b->brace_on_line = false;
            b->closed = true;
            break;
        }
        if (*tok_peek_nonblank(&cmd_tok) == '}') {
            find_brace(b);
            continue;
        }
        if (int rc = next_line())
            return rc;
        find_brace(b);
    }
    return 0;
}

int run_block(const Block &b)
{
    ParseRecord *rec = &cmd_parse;
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll)) {
            if (out_break)
                return 1;
        }
        if (!std_ifpgm_true(i))
            continue;
        for (const Subcommand &s : b.subs) {
            // A missing condition counts as true.
            if (s.cond && expr_eval_double(rec, &s.cond->prog, i) == 0.0)
                continue;
            double x = expr_eval_double(rec, &s.expr->prog, i);
            if (MissingValue::is_missing(x))
                x = s.missval;
            dsa_set_num(dsa_current, s.var, i, x);
        }
    }
    return 0;
}

// Consumes a block that is not run: up to its closing brace.
int consume_block()
{
    const char *open = std::strchr(tok_rest(&cmd_tok), '{');
    if (open == nullptr)
        return error(198);
    if (std::strchr(open, '}') != nullptr)
        return 0;
    while (read_next_line(true, 0) == 0)
        if (std::strchr(line_buf, '}') != nullptr)
            return 0;
    return error(198);
}

}  // namespace

int byobs_cmd(int)
{
    if (cmd_execute == 0)
        return consume_block();
    Block b;
    if (int rc = read_block(&b)) {
        skip_to_close(&b);
        return rc;
    }
    // Only if and in may follow the block.
    const std::string next = tok_get(&cmd_tok, tok_delims);
    tok_unget(&cmd_tok);
    if (!next.empty() && next != "if" && next != "in") {
        out_class = OUT_ERROR;
        out_text(next.c_str());
        out_text(" invalid\n");
        return 198;
    }
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec))
        return rc;
    if (b.subs.empty())
        return 0;
    const int rc = run_block(b);
    if (b.sort_cut >= 0)
        sortorder_cut(b.sort_cut);
    for (const Subcommand &s : b.subs)
        ds_var_changed(s.var);
    return rc;
}
