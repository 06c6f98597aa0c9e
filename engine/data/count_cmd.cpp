#include "engine/data/count_cmd.h"

#include <cstdio>

#include "console/frontend.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/settings.h"

namespace {

int limit_header() {
    const OutputState saved = out_state_save();
    out_class = OUT_ERROR;
    out_text("too many observations");
    out_newline();
    out_tagl("{p 4 4 2}\nYou have more than 2 billion observations\nin memory.\n{p_end}\n");
    out_state_restore(saved);
    return 0;
}

void bold_name(const char *command) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "({bf:%s})\n", command);
    out_tagl(buf);
}

}  // namespace

int count_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    int n = 0, poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (++poll >= pollrate) {
            poll = 0;
            pump_gui_events();
            if (out_break) {
                rresult_clear();
                return 1;
            }
        }
        if (std_ifpgm_true(i)) ++n;
    }
    if (int rc = cond_eval_take()) {
        rresult_clear();
        return expr_report_failure(rc);
    }
    rresult_clear();
    rresult_set_scalar("N", n, 0);
    char buf[96];
    out_text("  ");
    out_text(int_text_commas(buf, 0, n));
    if (!by_state) out_newline();
    return 0;
}

int obs_limit_check(const char *command) {
    if (cur_N <= OBS_LIMIT_MAX) return 0;
    limit_header();
    const OutputState saved = out_state_save();
    out_class = OUT_ERROR;
    out_tagl("{p 4 4 2}\n");
    if (command) bold_name(command);
    else out_tagl("This command\n");
    out_tagl("cannot be used with datasets containing more than\n"
             "2 billion observations even if you use {bf:if}\n"
             "or {bf:in} to request a subset of the observations\n"
             "within the 2-billion restriction. To use a subset\n"
             "of the data, {bf:save} the data, {bf:keep}\n"
             "the subset, and then use the command.\n"
             "{p_end}\n");
    out_state_restore(saved);
    return 459;
}

int obs_limit_check_oldcmd(const char *command) {
    if (cur_N <= OBS_LIMIT_MAX) return 0;
    limit_header();
    const OutputState saved = out_state_save();
    out_class = OUT_ERROR;
    out_tagl("{p 4 4 2}\nYou have run an out-of-date command\n");
    if (command) bold_name(command);
    out_tagl("that exists in Kelvo only so that old\n"
             "do- and ado-files continue to work.\n"
             "At the time that the command was released\n"
             "the maximum number of observations was\n"
             "2 billion or less.\n"
             "Therefore, this command cannot work with datasets\n"
             "with more then 2 billion observations.\n"
             "If you drop some observations, the command will work.\n"
             "{p_end}\n");
    out_state_restore(saved);
    return 459;
}

void results_flush() {
    if (results_stream) ostream_flush(results_stream);
}
