#include "engine/data/error_cmd.h"

#include "engine/data/strl.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/num_round.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

namespace {

// Codes the command accepts; others become ERROR_CODE_MAX.
constexpr int ERROR_CODE_MAX = 100000;
// error 200001 .. 200007 raise the strL storage failure of (code - base).
constexpr int STRL_FAIL_BASE = 200000;
constexpr int STRL_FAIL_LAST = 200007;

}  // namespace

int error_by_code(double x) {
    int code = round_to_int_clamped(x);
    if (code == 0) return 0;
    if (code > STRL_FAIL_BASE && code <= STRL_FAIL_LAST) return strl_storage_error(code - STRL_FAIL_BASE);
    if (code < 0 || code > ERROR_CODE_MAX) code = ERROR_CODE_MAX;
    switch (code) {
    case 100: case 101: case 110: case 111: case 132: case 133:
        error(198);
        return code;
    case 106:
        error(109);
        return code;
    case 170:
        out_error("unable to chdir");
        out_newline();
        return code;
    case 180:
        error(7196);
        return code;
    case 182:
        name_error(6, "");
        return code;
    case 303:
        err_equation_not_found("");
        return code;
    case 950:
        out_error("insufficient memory");
        out_newline();
        return code;
    case 601: case 602: case 603: case 608: {
        static const char *const kTails[] = {"file not found", "file already exists",
                                              "file could not be opened", "", "", "", "", "file is read-only; cannot be modified or erased"};
        out_error(kTails[code - 601]);
        out_newline();
        return code;
    }
    case 2000: case 2001:
        if (by_state) {
            error(code);
            return 0;
        }
        return error(code);
    default:
        error(code);
        return code;
    }
}

int error_cmd(int) {
    tok_push_back(&cmd_tok, "=");
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_REQUIRED;
    if (parse_std_syntax(&cmd_tok, rec)) return 197;
    return error_by_code(expr_eval_double(rec, rec->wepgm, rec->in_first > 0 ? rec->in_first : 1));
}
