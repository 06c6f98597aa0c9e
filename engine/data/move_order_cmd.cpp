#include "engine/data/move_order_cmd.h"

#include "console/frontend.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/syntax/parse_record.h"

namespace {

int parse_varlist() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    return parse_std_syntax(&cmd_tok, rec);
}

}  // namespace

int move_cmd(int) {
    if (int rc = parse_varlist()) return rc;
    ParseRecord *rec = &cmd_parse;
    if (rec->nvars < 2) return error(102);
    if (rec->nvars > 2) return error(103);
    dsa_move_var(dsa_current, rec->vl_vr[0], rec->vl_vr[1], rec, true);
    return 0;
}

int order_cmd(int) {
    if (int rc = parse_varlist()) return rc;
    ParseRecord *rec = &cmd_parse;
    // Later repeats of a variable go; the time-series slots move with them.
    int n = 0;
    for (int i = 0; i < rec->nvars; ++i) {
        bool seen = false;
        for (int j = 0; j < n && !seen; ++j) seen = rec->vl_vr[j] == rec->vl_vr[i];
        if (seen) continue;
        rec->vl_vr[n] = rec->vl_vr[i];
        rec->vl_rcp[n] = rec->vl_rcp[i];
        ++n;
    }
    rec->nvars = n;
    for (int i = 0; i < n; ++i) {
        pump_gui_events();
        dsa_move_var(dsa_current, rec->vl_vr[i], i + 1, rec, true);
    }
    return 0;
}
