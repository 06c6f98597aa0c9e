#include "engine/stats/tabulate_cmd.h"

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/oneway_cmd.h"
#include "engine/stats/tab_oneway.h"
#include "engine/stats/tab_twoway.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr int SUMMARIZE_NAME_SIZE = 129;

int run(int is_oneway, int *pending) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const int n = rec->nvars;
    if (n < 1 || (is_oneway && n < 2)) return error(102);
    if (n > 2) return error(103);
    if (is_oneway) return tabsum_run("", pending);
    char summ[SUMMARIZE_NAME_SIZE];
    opt_words(&cmd_tok, rec, "summarize", 1, summ, SUMMARIZE_NAME_SIZE, 1);
    if (summ[0]) return tabsum_run(summ, pending);
    weight_assume_note(rec, WEIGHT_FW);
    return n == 1 ? tab_oneway(pending) : tab_twoway(pending);
}

}  // namespace

int tabulate_cmd(int is_oneway) {
    int pending = 1;
    const int rc = run(is_oneway, &pending);
    if (pending) rresult_reset();
    return rc;
}
