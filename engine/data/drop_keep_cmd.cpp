#include "engine/data/drop_keep_cmd.h"

#include <cstring>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/sleep_cmd.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"

namespace {

// The observation mask lives from the first by-group to the last.
ScratchVarTicket *obs_mask = nullptr;
int total_kept = 0;
int total_removed = 0;

bool first_token_is_all() {
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    const bool all = std::strcmp(tok_get(&cmd_tok, tok_delims), "_all") == 0 &&
                     tok_get(&cmd_tok, tok_delims)[0] == 0;
    tok_restore_pos(&cmd_tok, &pos);
    return all;
}

void deleted_message(int n) {
    if (out_quiet_level >= QUIET_QUIETLY) return;
    const OutputState saved = out_state_save();
    out_class = OUT_TEXT;
    char buf[96];
    out_text("(");
    out_text(int_text_commas(buf, 0, n));
    out_text(" observation");
    out_plural_s(n);
    out_text("deleted)");
    out_newline();
    out_state_restore(saved);
}

}  // namespace

int obs_drop_keep(bool keep) {
    DsaStore *s = dsa_current;
    ParseRecord *rec = &cmd_parse;
    const int first = rec->in_first, last = rec->in_last;
    const int N = cur_N;
    if (!keep && by_state == 0 && N > 0 && !rec->has_if && first == 1 && last == N) {
        dsa_drop_all_obs(s);
        ds_changed_bump();
        deleted_message(N);
        return 0;
    }
    const int in_val = keep ? 0 : 1, out_val = keep ? 1 : 0;
    if (by_state <= 1) {
        obs_mask = dsa_add_scratch_var(s, true);
        if (!obs_mask) return 900;
        if (by_state == 1) ds_vars_seen = cur_K;
        total_kept = total_removed = 0;
        if (by_state == 0) {
            for (int i = 1; i < first; ++i) dsa_set_byte(s, obs_mask->var, i, out_val);
            for (int i = last + 1; i <= N; ++i) dsa_set_byte(s, obs_mask->var, i, out_val);
        }
    }
    if (!obs_mask) return 900;
    const int mv = obs_mask->var;
    int passed = 0;
    for (int i = first; i <= last && i <= N; ++i) {
        const bool ok = !rec->has_if || std_ifpgm_true(i);
        dsa_set_byte(s, mv, i, ok ? in_val : out_val);
        if (ok) ++passed;
    }
    if (int rc = cond_eval_take()) {
        dsa_drop_scratch_var(s, obs_mask);
        obs_mask = nullptr;
        return expr_report_failure(rc);
    }
    const int range = last >= first ? last - first + 1 : 0;
    int removed = keep ? range - passed : passed;
    if (keep && by_state == 0) removed += N - range;
    const int kept = by_state == 0 ? N - removed : range - removed;
    total_kept += kept;
    total_removed += removed;
    if (by_state == 0 || by_last_group) {
        if (total_kept != cur_N) {
            dsa_drop_obs_marked(s, mv);
            ds_changed_bump();
        }
        dsa_drop_scratch_var(s, obs_mask);
        obs_mask = nullptr;
        deleted_message(total_removed);
    }
    return 0;
}

int drop_keep_cmd(int keep) {
    ParseRecord *rec = &cmd_parse;
    if (first_token_is_all()) {
        if (!keep) dataset_clear(false);
        return 0;
    }
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_OPTIONAL;
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    // Under by the parse fills in each group's range; only a range the
    // user typed counts (and by refuses one of those itself).
    const bool typed_in = rec->has_in && by_state == 0;
    if (!rec->has_varlist) {
        if (rec->has_if || typed_in) return obs_drop_keep(keep != 0);
        return error(198);
    }
    if (rec->has_if || typed_in) return error(198);
    if (by_state) return error(190);
    if (!keep) {
        tok_restore_pos(&cmd_tok, &start);
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), "_all") == 0) {
            dataset_clear(false);
            return 0;
        }
    }
    return drop_varlist(rec, keep != 0);
}
