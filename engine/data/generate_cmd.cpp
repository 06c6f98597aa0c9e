#include "engine/data/generate_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/replace_cmd.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/expr/expr_block.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/str_value.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/int_text.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

int generate_by_missing = 0;

namespace {

// Observations since the last Break poll.
int poll_count = 0;

constexpr int AUTO_STR_VERSION = 800;
constexpr int POSITION_NAME_SIZE = 200;

// Survive from the first by-group to the later ones.
uint8_t explicit_type = 0;
uint8_t auto_width = 0;
int position_kind = 0;     // 0 none, 1 before(), 2 after()
int16_t position_target = 0;

// A condition that cannot be evaluated leaves its code for cond_eval_take.
inline bool if_passes(ParseRecord *rec, int i) { return ifpgm_true(rec, i); }

// loop_numeric with the values made a block at a time; the same values,
// stores and counts.
void loop_numeric_blocks(ParseRecord *rec, ExprBlockRunner &blocks, GenerateState *st) {
    DsaStore *s = dsa_current;
    const int v = st->var;
    const bool raw_double = s->typ[v - 1] == ST_DOUBLE;
    const double dot = system_missing;
    int nmiss = st->missing;
    expr_blocks_each_cell(rec, blocks, s, v, &poll_count, [&](int k, int i, unsigned char *cell) {
        const double x = blocks.passes(k) ? blocks.value(k) : dot;
        if (num_is_missing(x)) ++nmiss;
        if (raw_double) std::memcpy(cell, &x, sizeof x);
        else dsa_set_num(s, v, i, x);
    });
    st->missing = nmiss;
}

// One loop per storage type; the column is resolved once.
int loop_numeric(ParseRecord *rec, ExprProgram *prog, GenerateState *st) {
    if (ExprBlockRunner blocks; blocks.prepare(rec, prog)) {
        loop_numeric_blocks(rec, blocks, st);
        return 0;
    }
    DsaStore *s = dsa_current;
    const int v = st->var;
    const bool raw_double = s->typ[v - 1] == ST_DOUBLE;
    const double dot = system_missing;
    int nmiss = st->missing;
    for (int i = rec->in_first; i <= rec->in_last; ++i) {
        break_poll(&poll_count);
        double x;
        if (!if_passes(rec, i)) {
            x = dot;
        } else if (int rc = expr_eval_double_fast(rec, prog, i, &x)) {
            st->failure = rc;
            break;
        }
        // A function stopped by Break gives "."; that is no result to store.
        if (out_break) break;
        if (num_is_missing(x)) ++nmiss;
        if (raw_double) std::memcpy(dsa_cell_ptr(s, v, i), &x, sizeof x);
        else dsa_set_num(s, v, i, x);
    }
    st->missing = nmiss;
    return 0;
}

int store_strl(DsaStore *s, int v, int i, StrValue *nv, bool coalesce, int *remembered,
               StrValue **rem_value) {
    if (*remembered && *rem_value && strval_compare(nv, *rem_value) == 0) {
        int rc = dsa_share_strl(s, v, i, v, *remembered);
        if (rc != 1) return rc;
    }
    int rc = dsa_copy_strl_strval(s, v, i, nv);
    bool nul = false;
    if (rc == 0 && coalesce && strval_content_len(nv, &nul) > 0) {
        strtemp_free(*rem_value);
        *rem_value = strval_clone(nv);
        *remembered = *rem_value ? i : 0;
    }
    return rc;
}

int loop_string(ParseRecord *rec, ExprProgram *prog, GenerateState *st, bool coalesce) {
    DsaStore *s = dsa_current;
    const int v = st->var;
    int remembered = 0;
    StrValue *rem_value = nullptr;
    int result = 0;
    for (int i = rec->in_first; i <= rec->in_last; ++i) {
        break_poll(&poll_count);
        const bool is_strl = vartype_is_strl(s->typ[v - 1]);
        if (!if_passes(rec, i)) {
            ++st->missing;
            if (!is_strl) dsa_set_str(s, v, i, "");
            continue;
        }
        StrValue *nv = nullptr;
        if (int rc = expr_eval_value(prog, i, &nv)) {
            strtemp_free(nv);
            st->failure = rc;
            break;
        }
        if (out_break) {
            strtemp_free(nv);
            break;
        }
        bool has_nul = false;
        const int32_t len = strval_content_len(nv, &has_nul);
        if (len == 0) ++st->missing;
        if (is_strl) {
            int rc = store_strl(s, v, i, nv, coalesce, &remembered, &rem_value);
            strtemp_free(nv);
            if (rc) {
                result = -rc;  // returned at once, without the aside
                break;
            }
            continue;
        }
        const int width = s->typ[v - 1];
        if (st->auto_width && width <= ST_STR_MAX) {
            int target = 0;
            if (has_nul) target = ST_STRL;
            else if (len > width) target = len > ST_STR_MAX ? ST_STRL : len;
            if (target) {
                if (prog->run_failed) {
                    strtemp_free(nv);
                    st->failure = prog->run_failed;
                    break;
                }
                // A strL target converts only what was made so far.
                const int nobs = target == ST_STRL ? i - 1 : dsa_N(s);
                const int rc = var_widen_str(v, target, nobs);
                if (rc > 0) {
                    strtemp_free(nv);
                    result = rc;
                    break;
                }
                if (vartype_is_strl(s->typ[v - 1])) {
                    int src = store_strl(s, v, i, nv, coalesce, &remembered, &rem_value);
                    strtemp_free(nv);
                    if (src) {
                        result = -src;
                        break;
                    }
                    continue;
                }
            }
        }
        int rc = dsa_copy_strval(s, v, i, nv);
        strtemp_free(nv);
        if (rc) {
            result = rc;
            break;
        }
    }
    strtemp_free(rem_value);
    return result;
}

void write_aside() {
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_tagl("{p 4 4 2}\n");
    out_text("Aside: The error occurred during\n");
    out_tagl("{bf:generate}. The variable being generated\n");
    out_text("has been dropped. Your data are undamaged.\n");
    out_tagl("{p_end}\n");
}

// Type word before the new name: a storage type is left for the parse; a
// bare "str" (not a variable named str) asks for a width that grows.
void read_type_word() {
    explicit_type = 0;
    auto_width = 0;
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    const char *word = tok_get(&cmd_tok, tok_delims);
    if (vartype_from_name(word) != 0) {
        explicit_type = 1;
        tok_restore_pos(&cmd_tok, &start);
        return;
    }
    if (std::strcmp(word, "str") == 0) {
        TokenPos after;
        tok_save_pos(&cmd_tok, &after);
        const char *next = tok_get(&cmd_tok, tok_delims);
        if (std::strcmp(next, "=") != 0) {
            explicit_type = 1;
            auto_width = 1;
            tok_restore_pos(&cmd_tok, &after);
            return;
        }
    }
    tok_restore_pos(&cmd_tok, &start);
}

// Drops the variable the parse made (the last one) and makes it again as str1.
int remake_as_str1(ParseRecord *rec) {
    DsaStore *s = dsa_current;
    const int v = rec->vl_vr[0];
    const std::string name = dsa_var_name(s, v);
    dsa_keep_vars(s, v - 1, true);
    if (int rc = var_add(name.c_str(), 1)) return rc;
    rec->vl_vr[0] = cur_K;
    rec->vl_rcp[0].var = cur_K;
    return 0;
}

}  // namespace

int out_missing_generated(int n) {
    if (n <= 0 || out_quiet_level >= QUIET_QUIETLY) return out_break;
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    char buf[32];
    int_text_commas(buf, 0, n);
    const char *p = buf;
    while (*p == ' ') ++p;
    std::string line = "(";
    line += p;
    line += " missing value";
    if (n != 1) line += "s";
    line += " generated)";
    out_text(line.c_str());
    out_newline();
    return out_break;
}

int generate_cmd(int /*mode*/) {
    ParseRecord *rec = &cmd_parse;
    const bool first_group = by_state != 2;
    if (first_group) read_type_word();
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 0;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->exp_mode = EXPR_NUM_OR_STR;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (by_state != 0) opt_clear_marks(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;

    const bool coalesce = opt_switch(&cmd_tok, rec, "coalesce", 8, 1) != 0;
    if (first_group) {
        char before[POSITION_NAME_SIZE], after[POSITION_NAME_SIZE];
        opt_words(&cmd_tok, rec, "before", 1, before, sizeof before, 1);
        opt_words(&cmd_tok, rec, "after", 1, after, sizeof after, 1);
        position_kind = 0;
        position_target = 0;
        if (before[0] && after[0]) {
            err_line("before() may not be combined with after()");
            return 198;
        }
        if (before[0] || after[0]) {
            position_kind = before[0] ? 1 : 2;
            const int t = var_lookup(before[0] ? before : after, VL_EXISTING, varabbrev ? 0 : 1);
            if (t <= 0) return t < 0 ? -t : 111;
            position_target = static_cast<int16_t>(t);
        }
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (rec->nvars < 1) return error(102);
    if (rec->nvars > 1) return error(103);

    DsaStore *s = dsa_current;
    ExprProgram *prog = rec->wepgm;
    const bool string_expr = prog->result_type == EXPR_RESULT_STRING;
    if (first_group) {
        const StorageType t = s->typ[rec->vl_vr[0] - 1];
        if (vartype_is_strl(t)) auto_width = 0;
        if (auto_width) {
            if (int rc = remake_as_str1(rec)) return rc;
        } else if (!explicit_type && vartype_is_numeric(t) && string_expr &&
                   version_in_force >= AUTO_STR_VERSION) {
            if (int rc = remake_as_str1(rec)) return rc;
            auto_width = 1;
        }
    }
    GenerateState st{};
    st.var = rec->vl_vr[0];
    st.auto_width = auto_width;
    const StorageType t = s->typ[st.var - 1];
    if (vartype_is_string(t) != string_expr) return error(109);
    ds_var_changed(st.var);

    const int N = dsa_N(s);
    if (by_state == 0) {
        const int first = rec->in_first, last = rec->in_last;
        for (int i = 1; i <= N; ++i) {
            if (i >= first && i <= last) {
                i = last;
                continue;
            }
            if (vartype_is_str(t)) dsa_set_str(s, st.var, i, "");
            else if (vartype_is_numeric(t)) dsa_set_num(s, st.var, i, system_missing);
        }
        st.missing = (first - 1) + (N - last);
        if (first > last) st.missing = N;
    } else {
        st.missing = by_state == 1 ? 0 : generate_by_missing;
    }

    int rc = vartype_is_numeric(t) ? loop_numeric(rec, prog, &st)
                                   : loop_string(rec, prog, &st, coalesce);
    if (rc < 0) return -rc;  // the store wrote its message
    int failure = st.failure;
    if (!failure && prog->run_failed) failure = prog->run_failed;
    if (!failure && rec->has_if && rec->ifpgm->run_failed) failure = rec->ifpgm->run_failed;
    if (int cond_rc = cond_eval_take(); !failure) failure = cond_rc;
    if (failure) {
        int code = (failure == EXPR_RC_NO_MEMORY || failure == EXPR_RC_BAD_CODE)
                       ? expr_report_failure(failure)
                       : strl_storage_error(failure);
        write_aside();
        return code ? code : 909;
    }
    if (rc) return rc;
    if (out_break) return out_break;

    if (by_state != 0) {
        generate_by_missing = st.missing;
        if (!by_last_group) return 0;
    }
    out_missing_generated(st.missing);
    if (position_kind) {
        if (position_target <= 0) return error(111);
        const int to = position_kind == 1 ? position_target : position_target + 1;
        if (to != st.var) dsa_move_var(s, st.var, to, rec, true);
    }
    ds_vars_brought_in();
    return 0;
}
