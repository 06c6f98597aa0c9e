#include "engine/data/datatimer_cmd.h"

#include <cstdint>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr int REP_MAX = 1000000;
constexpr int64_t REP_SCALE = 1000000;
// Break is polled once per this many cell accesses.
constexpr int64_t POLL_EVERY = 1000000;

volatile double read_sink;

bool poll(int64_t i) {
    if (i % POLL_EVERY != 0) return false;
    pump_gui_events();
    return out_break != 0;
}

int usage(int rc) {
    static const char *const kLines[] = {
        "datatimer varname =<exp>, store rep(#) [loop]", "datatimer varname, rep(#) [loop]",
        "datatimer varname, rep(#) null", "", "remember, rep() is multiplied by 1,000,000",
        "          unless -loop- is specified.", "          loop:  loop over (optional) -in-",
        "          else nobs1 is used (can specify -in-)"};
    out_class = OUT_TEXT;
    for (const char *l : kLines) {
        out_text(l);
        out_newline();
    }
    return rc;
}

// Every message ends its line, so the return-code line that follows
// starts on its own.
int say_error(const char *text) {
    out_error(text);
    out_newline();
    return 198;
}

}  // namespace

int datatimer_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return usage(rc);
    const int rep = opt_int(&cmd_tok, rec, "rep", 3, 0);
    const int store = opt_switch(&cmd_tok, rec, "store", 3, 0);
    const int null = store ? 0 : opt_switch(&cmd_tok, rec, "null", 3, 0);
    const int loop = opt_switch(&cmd_tok, rec, "loop", 4, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return usage(rc);
    if (rec->nvars != 1) return error(103);
    if (int rc = check_range_int("rep", rep, 1, REP_MAX)) return rc;
    const int v = rec->vl_vr[0];
    const bool has_exp = rec->has_weight != 0;
    const int first = rec->in_first > 0 ? rec->in_first : 1;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    const int64_t count = loop ? rep : rep * REP_SCALE;
    if (null) {
        if (has_exp) return say_error("may not specify =<exp> with datatime, null");
        return 0;
    }
    if (store) {
        if (!has_exp) return say_error("must specify =<exp> with datatime, sto");
        const double x = expr_eval_double(rec, rec->wepgm, 1);
        if (cur_N < 1) return 0;
        if (!loop) {
            for (int64_t i = 1; i <= count; ++i) {
                dsa_set_num(dsa_current, v, first, x);
                if (poll(i)) return 1;
            }
            return 0;
        }
        int64_t done = 0;
        for (int r = 0; r < rep; ++r)
            for (int i = first; i <= last; ++i) {
                dsa_set_num(dsa_current, v, i, x);
                if (poll(++done)) return 1;
            }
        return 0;
    }
    if (has_exp) return say_error("may not specify =<exp> without sto option");
    if (cur_N < 1) return 0;
    if (!loop) {
        for (int64_t i = 1; i <= count; ++i) {
            read_sink = dsa_get_num(dsa_current, v, first);
            if (poll(i)) return 1;
        }
        return 0;
    }
    int64_t done = 0;
    for (int r = 0; r < rep; ++r)
        for (int i = first; i <= last; ++i) {
            read_sink = dsa_get_num(dsa_current, v, i);
            if (poll(++done)) return 1;
        }
    return 0;
}
