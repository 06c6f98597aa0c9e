#include "engine/syntax/assert_cmd.h"

#include <cstdint>
#include <cstring>

#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/settings.h"

namespace {

// Counts kept across the by-groups of one run.
uint8_t per_group = 0;
int32_t contradictions = 0;
int32_t tested = 0;

// Operand words that follow an opcode in compiled code.
int operand_words(int op)
{
    switch (op) {
    case EXOP_TSVAR:
        return 2;
    case EXOP_NUM_LITERAL:
    case EXOP_SUM:
    case EXOP_STR_LITERAL:
    case EXOP_STRVAR_AT:
    case EXOP_STRVAR:
    case EXOP_NUMVAR:
    case EXOP_NUMVAR_AT:
    case EXOP_COEF_MARK:
    case EXOP_MAT_BY_NAME:
    case EXOP_SUBSCRIPT_NAME_RANGE:
    case EXOP_SUBSCRIPT_NAME_INDEX:
    case EXOP_MAT_E:
    case EXOP_STRING:
    case EXOP_COND_NUM:
    case EXOP_RECODE:
    case EXOP_MAX:
    case EXOP_MIN:
    case EXOP_ROUND:
    case EXOP_COND_STR:
    case EXOP_INLIST_NUM:
    case EXOP_INLIST_STR:
    case EXOP_IRECODE:
        return 1;
    default:
        return 0;
    }
}

bool reads_observation(int op)
{
    switch (op) {
    case EXOP_NUMVAR:
    case EXOP_NUMVAR_AT:
    case EXOP_STRVAR:
    case EXOP_STRVAR_AT:
    case EXOP_TSVAR:
    case EXOP_FV_TERMVAR:
    case EXOP_FV_LEVEL:
    case EXOP_FV_INTERACT:
    case EXOP_OBS_N:
    case EXOP_SUM:
    case EXOP_UNIFORM_OLD:
        return true;
    default:
        return false;
    }
}

}  // namespace

int expr_depends_on_obs(const ExprProgram *prog)
{
    if (prog == nullptr)
        return 0;
    for (int32_t i = 0; i <= prog->last_code && i < EXPR_CODE_MAX; ++i) {
        const int op = prog->code[i];
        if (reads_observation(op))
            return 1;
        i += operand_words(op);
    }
    return 0;
}

int assert_cmd(int /*mode*/)
{
    ParseRecord *rec = &cmd_parse;
    if (by_state != 2) {
        // Nothing before the clauses: the expression is missing.
        const char *first = tok_get(&cmd_tok, tok_delims);
        const bool none = first[0] == 0 || std::strcmp(first, ",") == 0 ||
                          std::strcmp(first, "if") == 0 || std::strcmp(first, "in") == 0;
        tok_unget(&cmd_tok);
        if (none)
            return err_required("=exp");
        tok_push_back(&cmd_tok, "=");
    }
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_OPTIONAL;
    if (by_state != 0)
        opt_clear_marks(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec))
        return rc;
    const int rc0 = opt_switch(&cmd_tok, rec, "rc0", 1, 0);
    const int null_opt = opt_switch(&cmd_tok, rec, "null", 1, 0);
    const int fast = opt_switch(&cmd_tok, rec, "fast", 1, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec))
        return rc;

    if (by_state != 2) {
        contradictions = 0;
        tested = 0;
        per_group = !expr_depends_on_obs(rec->wepgm) &&
                    !(rec->has_if && expr_depends_on_obs(rec->ifpgm));
        if (per_group && debug) {
            out_class = OUT_TEXT;
            out_text("*");
        }
    }

    const int32_t first = rec->in_first;
    const int32_t last = per_group ? rec->in_first : rec->in_last;
    for (int32_t obs = first; obs <= last; ++obs) {
        if (out_break)
            return out_break;
        if (!std_ifpgm_true(obs))
            continue;
        ++tested;
        if (expr_eval_double(rec, rec->wepgm, obs) == 0.0) {
            ++contradictions;
            if (fast)
                break;
        }
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    if (by_state != 0 && !by_last_group)
        return 0;

    if (out_quiet_level < QUIET_QUIETLY) {
        if (tested == 0) {
            out_class = OUT_TEXT;
            out_text("(null assertion)");
            out_newline();
        } else if (contradictions > 0) {
            if (tested >= 2 && !fast) {
                char a[INT_TEXT_COMMAS_WIDTH_MAX + 1], b[INT_TEXT_COMMAS_WIDTH_MAX + 1];
                out_class = OUT_TEXT;
                out_text(int_text_commas(a, 0, contradictions));
                out_text(contradictions == 1 ? " contradiction" : " contradictions");
                out_text(" in ");
                out_text(int_text_commas(b, 0, tested));
                out_text(per_group ? " by-groups" : " observations");
                out_newline();
            }
            out_class = OUT_ERROR;
            out_text("assertion is false");
            out_newline();
        }
    }
    if (contradictions > 0)
        return rc0 ? 0 : 9;
    return tested == 0 && null_opt ? 8 : 0;
}
