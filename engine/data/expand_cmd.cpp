#include "engine/data/expand_cmd.h"

#include <cmath>
#include <cstdio>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/sleep_cmd.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int32_t COPIES_CAP = 2147483619;
constexpr int32_t LONG_TOP = 2147483620;
constexpr int NEWNAME_SIZE = 129;

int gen_var = 0;

void count_note(int c, const char *what) {
    if (c == 0) return;
    char buf[96];
    out_text("(");
    out_text(int_text_commas(buf, 0, c));
    out_text(" ");
    out_text(what);
    out_text(" count");
    out_plural_s(c);
    out_text("ignored; observation");
    out_plural_s(c);
    out_text("not deleted)");
    out_newline();
}

}  // namespace

int expand_run(StrlVarInfo *strls) {
    ParseRecord *rec = &cmd_parse;
    DsaStore *s = dsa_current;
    const int old_N = cur_N;
    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    int limit = s->N_max - 1;
    if (limit > COPIES_CAP) limit = COPIES_CAP;

    const int idx = var_add_scratch(ST_LONG, true);
    if (idx < 0) return -idx;
    int n_missing = 0, n_nonint = 0, n_neg = 0, n_zero = 0;
    int64_t t = 0;
    for (int i = first; i <= last; ++i) {
        fit_poll_step();
        if (out_break) return 1;
        int32_t add = 0;
        if (std_ifpgm_true(i)) {
            const double x = expr_eval_double(rec, rec->wepgm, i);
            if (x >= system_missing) {
                ++n_missing;
            } else {
                double r = std::floor(x + 0.5);
                if (r > LONG_TOP) r = LONG_TOP + 1.0;
                if (r < -2147483647.0) r = -2147483647.0;
                const int32_t n = static_cast<int32_t>(r);
                if (x != r) ++n_nonint;
                if (n == 0) ++n_zero;
                else if (n < 0) ++n_neg;
                else add = n - 1;
            }
        }
        dsa_set_i32(s, idx, i, add);
        t += add;
        if (t > limit) {
            char buf[96];
            int_text_commas(buf, 0, limit);
            const OutputState saved = out_state_save();
            out_class = OUT_ERROR;
            out_text("sum of expand values exceed ");
            out_text(buf);
            out_newline();
            out_tagl("{p 4 4 2}\nThe dataset may not contain more than\n");
            out_tagl(buf);
            out_tagl(" observations.\n{p_end}\n");
            out_state_restore(saved);
            return 459;
        }
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    if (t > 0) {
        if (int rc = dsa_add_obs(s, static_cast<int>(t), true)) return rc;
        int next = old_N + 1;
        for (int i = first; i <= last; ++i) {
            const int32_t m = dsa_get_i32(s, idx, i);
            for (int32_t c = 0; c < m; ++c, ++next) {
                fit_poll_step();
                if (out_break) {
                    dsa_keep_obs(s, old_N);
                    return out_break;
                }
                dsa_copy_obs(s, next, i);
                for (int k = 0; strls && k < strls->count; ++k) {
                    const int v = strls->vars[k];
                    dsa_set_strl_ref(s, v, next, nullptr);
                    const int rc = dsa_share_strl(s, v, next, v, i);
                    if (rc > 1) {
                        dsa_keep_obs(s, old_N);
                        return strl_storage_error(rc);
                    }
                }
            }
        }
    }
    const int e = var_find("(e)");
    for (int i = old_N + 1; e && i <= cur_N; ++i) dsa_set_byte(s, e, i, 0);
    if (gen_var) {
        for (int i = 1; i <= cur_N; ++i) dsa_set_byte(s, gen_var, i, i > old_N ? 1 : 0);
    }
    if (gen_var || t > 0) {
        if (s->srt) s->srt[0] = 0;
        ds_changed_bump();
    }
    const OutputState saved = out_state_save();
    out_class = OUT_TEXT;
    char buf[96];
    count_note(n_missing, "missing");
    if (n_nonint) {
        out_text("(");
        out_text(int_text_commas(buf, 0, n_nonint));
        out_text(" noninteger count");
        out_plural_s(n_nonint);
        out_text("rounded to integer)");
        out_newline();
    }
    count_note(n_neg, "negative");
    count_note(n_zero, "zero");
    out_text("(");
    out_text(int_text_commas(buf, 0, static_cast<int>(t)));
    out_text(" observation");
    out_plural_s(static_cast<int>(t));
    out_text("created)");
    out_newline();
    out_state_restore(saved);
    return 0;
}

int expand_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    tok_insert_equals(&cmd_tok);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    char newname[NEWNAME_SIZE] = "";
    opt_words(&cmd_tok, rec, "generate", 1, newname, sizeof newname, 1);
    opt_switch(&cmd_tok, rec, "clear", 5, 0);
    opt_switch(&cmd_tok, rec, "replace", 7, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    gen_var = 0;
    if (newname[0]) {
        if (int rc = var_add(newname, ST_BYTE)) return rc;
        gen_var = cur_K;
        ds_vars_noted(cur_K);
        ds_vars_brought_in();
    }
    StrlVarInfo *strls = strl_varinfo_range(ST_STRL, 1, cur_K, false, false);
    if (!strls) return error(909);
    const int rc = expand_run(strls);
    strl_varinfo_free(strls);
    return rc;
}
