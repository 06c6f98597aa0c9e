#include "engine/data/replace_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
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
#include "engine/output/int_text.h"
#include "engine/output/sleep_cmd.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

int replace_by_changes = 0;
int replace_by_to_missing = 0;
int replace_by_storage_missing = 0;
int replace_by_truncated = 0;

namespace {

// Observations since the last Break poll.
int poll_count = 0;

constexpr int PROMOTE_DEFAULT_VERSION = 320;

// The if condition for observation i: true unless it is exactly 0.
inline bool if_passes(ParseRecord *rec, int i) { return ifpgm_true(rec, i); }

inline bool if_failed(ParseRecord *rec) {
    return rec->has_if && rec->ifpgm->run_failed != 0;
}

// loop_numeric for float and double targets, the values made a block at a
// time; the same stores and counts.
void loop_numeric_blocks(ParseRecord *rec, ExprBlockRunner &blocks, ReplaceState *st) {
    DsaStore *s = dsa_current;
    const int v = st->var;
    const bool is_double = vartype_modernize(st->working_type) == ST_DOUBLE;
    const bool raw_double = st->current_type == ST_DOUBLE;
    expr_blocks_each_cell(rec, blocks, s, v, &poll_count, [&](int k, int i, unsigned char *cell) {
        if (!blocks.passes(k)) return;
        const double x = blocks.value(k);
        if (is_double) {
            // Raw cells: missing codes are distinct doubles, so == compares kinds.
            double old;
            std::memcpy(&old, cell, sizeof old);
            if (x == old) return;
            if (raw_double) std::memcpy(cell, &x, sizeof x);
            else dsa_set_num(s, v, i, x);
            ++st->changes;
            if (num_is_missing(x)) ++st->to_missing;
            return;
        }
        const double old = dsa_get_num(s, v, i);
        // A float number reads back as the value the store returns; only
        // a missing code needs the cell read again.
        const double put = dsa_set_num(s, v, i, x);
        const double stored =
            put < MissingValue::FLOAT_DOT ? put : dsa_get_num(s, v, i);
        if (stored != old) {
            ++st->changes;
            if (num_is_missing(stored)) ++st->to_missing;
        }
    });
}

// Numeric variables of byte, int, long, float or double.
void loop_numeric(ParseRecord *rec, ExprProgram *prog, ReplaceState *st, int *promote_rc) {
    const StorageType wt0 = vartype_modernize(st->working_type);
    if (ExprBlockRunner blocks;
        (wt0 == ST_DOUBLE || wt0 == ST_FLOAT) && blocks.prepare(rec, prog)) {
        loop_numeric_blocks(rec, blocks, st);
        return;
    }
    DsaStore *s = dsa_current;
    const int v = st->var;
    bool recheck = true;
    for (int i = rec->in_first; i <= rec->in_last; ++i) {
        break_poll(&poll_count);
        if (!if_passes(rec, i)) {
            if (if_failed(rec)) return;
            continue;
        }
        double x;
        if (int rc = expr_eval_double_fast(rec, prog, i, &x)) {
            st->failure = rc;
            return;
        }
        // A function stopped by Break gives "."; that is no result to store.
        if (out_break) return;
        const StorageType wt = vartype_modernize(st->working_type);
        if (wt == ST_DOUBLE) {
            // Raw cells: missing codes are distinct doubles, so == compares kinds.
            double *cell = reinterpret_cast<double *>(dsa_cell_ptr(s, v, i));
            double old;
            std::memcpy(&old, cell, sizeof old);
            if (x == old) continue;
            if (st->current_type == ST_DOUBLE) std::memcpy(cell, &x, sizeof x);
            else dsa_set_num(s, v, i, x);
            ++st->changes;
            if (num_is_missing(x)) ++st->to_missing;
            continue;
        }
        const double old = dsa_get_num(s, v, i);
        if (wt == ST_FLOAT) {
            dsa_set_num(s, v, i, x);
            const double stored = dsa_get_num(s, v, i);
            if (stored != old) {
                ++st->changes;
                if (num_is_missing(stored)) ++st->to_missing;
            }
            continue;
        }
        // byte, int, long
        if (x == old) continue;
        dsa_set_num(s, v, i, x);
        if (st->promote) {
            const StorageType target = storage_type_for_value(st->current_type, x);
            if (target != st->current_type) {
                if (var_recast(v, target, dsa_N(s)) != 0) {
                    // The type stays; later values are stored as it allows.
                    st->promote = 0;
                    *promote_rc = 903;
                } else {
                    st->current_type = target;
                    if (target != st->working_type) {
                        recheck = is_integer_storage_type(target) != 0;
                        st->working_type = target;
                        dsa_set_num(s, v, i, x);
                    }
                }
            }
        }
        if (num_is_missing(x)) ++st->to_missing;
        ++st->changes;
        if (recheck) {
            const double stored = dsa_get_num(s, v, i);
            if (stored != x) {
                if (num_is_missing(stored)) {
                    ++st->storage_missing;
                    ++st->to_missing;
                } else {
                    ++st->truncated;
                }
            }
        }
    }
}

// str# variables.
int loop_str(ParseRecord *rec, ExprProgram *prog, ReplaceState *st, int *promote_rc) {
    DsaStore *s = dsa_current;
    const int v = st->var;
    for (int i = rec->in_first; i <= rec->in_last; ++i) {
        break_poll(&poll_count);
        if (!if_passes(rec, i)) {
            if (if_failed(rec)) return 0;
            continue;
        }
        StrValue *nv = nullptr;
        if (int rc = expr_eval_value(prog, i, &nv)) {
            strtemp_free(nv);
            st->failure = rc;
            return 0;
        }
        if (out_break) {
            strtemp_free(nv);
            return 0;
        }
        if (!vartype_is_str(s->typ[v - 1])) {
            // Promoted to strL by an earlier observation: store there.
            int err = 0;
            StrValue *ov = dsa_get_strl_strval(s, v, i, &err);
            const bool differ = strval_compare(nv, ov) != 0;
            strtemp_free(ov);
            if (differ) {
                int rc = dsa_copy_strl_strval(s, v, i, nv);
                strtemp_free(nv);
                if (rc) return rc;
                ++st->changes;
            } else {
                strtemp_free(nv);
            }
            continue;
        }
        int err = 0;
        StrValue *ov = dsa_get_strval(s, v, i, &err);
        if (err) {
            strtemp_free(nv);
            strtemp_free(ov);
            return 909;
        }
        if (strval_compare(nv, ov) == 0) {
            strtemp_free(nv);
            strtemp_free(ov);
            continue;
        }
        strtemp_free(ov);
        bool has_nul = false;
        const int32_t len = strval_content_len(nv, &has_nul);
        int width = s->typ[v - 1];
        if (st->promote) {
            int target = 0;
            if (has_nul) target = ST_STRL;
            else if (len > width) target = len > ST_STR_MAX ? ST_STRL : len;
            if (target) {
                const int rc = var_widen_str(v, target, dsa_N(s));
                if (rc > 0) {
                    st->promote = 0;
                    *promote_rc = 903;
                }
                st->current_type = s->typ[v - 1];
                width = s->typ[v - 1];
            }
        }
        int rc = vartype_is_strl(s->typ[v - 1]) ? dsa_copy_strl_strval(s, v, i, nv)
                                                 : dsa_copy_strval(s, v, i, nv);
        strtemp_free(nv);
        if (rc) return rc;
        if (!st->promote && vartype_is_str(static_cast<StorageType>(width)) && len > width)
            ++st->truncated;
        ++st->changes;
    }
    return 0;
}

// strL variables, sharing one stored copy along runs of equal values.
int loop_strl(ParseRecord *rec, ExprProgram *prog, ReplaceState *st, bool coalesce) {
    DsaStore *s = dsa_current;
    const int v = st->var;
    int remembered = 0;
    StrValue *rem_value = nullptr;
    int result = 0;
    for (int i = rec->in_first; i <= rec->in_last; ++i) {
        break_poll(&poll_count);
        if (!if_passes(rec, i)) {
            if (if_failed(rec)) break;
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
        int err = 0;
        StrValue *ov = dsa_get_strl_strval(s, v, i, &err);
        const bool differ = strval_compare(nv, ov) != 0;
        strtemp_free(ov);
        if (!differ) {
            strtemp_free(nv);
            continue;
        }
        int rc = 0;
        if (remembered && rem_value && strval_compare(nv, rem_value) == 0) {
            rc = dsa_share_strl(s, v, i, v, remembered);
            if (rc == 1) rc = dsa_copy_strl_strval(s, v, i, nv);
        } else {
            rc = dsa_copy_strl_strval(s, v, i, nv);
            bool nul = false;
            if (rc == 0 && coalesce && strval_content_len(nv, &nul) > 0) {
                strtemp_free(rem_value);
                rem_value = strval_clone(nv);
                remembered = rem_value ? i : 0;
            }
        }
        strtemp_free(nv);
        if (rc) {
            result = rc;
            break;
        }
        ++st->changes;
    }
    strtemp_free(rem_value);
    return result;
}

void type_change_note(const ReplaceState &st) {
    char line[REPLACE_NAME_SIZE + 64];
    std::snprintf(line, sizeof line, "variable %s was %s", st.name,
                  vartype_name(st.type_at_start));
    std::string text = line;
    text += " now ";
    text += vartype_name(st.current_type);
    out_text(text.c_str());
    out_newline();
}

void write_count(int n) {
    char buf[32];
    int_text_commas(buf, 0, n);
    const char *p = buf;
    while (*p == ' ') ++p;
    out_text(p);
}

void write_aside(int changes) {
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_tagl("{p 4 4 2}\n");
    out_text("Aside: The error occurred during\n");
    out_tagl("{bf:replace}.\n");
    if (changes > 0) {
        write_count(changes);
        out_text(" change");
        out_text(changes == 1 ? " was" : "s were");
        out_text(" made to the variable, which\n");
        out_text(changes == 1 ? "is\n" : "are\n");
        out_text("fewer than all the changes you wanted made.\n");
        out_text("If you are running Kelvo/QX, do not assume\n");
        out_text("changes were made in early observations and not\n");
        out_text("in later observations.  Kelvo/QX divided the\n");
        out_text("problem into parts and worked on them all\n");
        out_text("simultaneously.\n");
    } else {
        out_text("Lucky you; no changes were made and the variable\n");
        out_tagl("is just as if the {bf:replace} had never been\n");
        out_text("issued.\n");
    }
    out_tagl("{p_end}\n");
}

}  // namespace

int out_value_count_open(int n) {
    out_text("(");
    write_count(n);
    out_text(" value");
    return out_plural_s(n);
}

int out_value_count_close() {
    out_text(")");
    return out_newline();
}

int replace_cmd(int /*mode*/) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->exp_mode = EXPR_NUM_OR_STR;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (by_state != 0) opt_clear_marks(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars != 1) return error(103);
    int promote = opt_switch(&cmd_tok, rec, "promote", 1,
                             version_in_force >= PROMOTE_DEFAULT_VERSION ? 1 : 0);
    const bool coalesce = opt_switch(&cmd_tok, rec, "coalesce", 8, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    DsaStore *s = dsa_current;
    ExprProgram *prog = rec->wepgm;
    const int v = rec->vl_vr[0];
    const StorageType t = s->typ[v - 1];
    const bool is_string_expr = prog->result_type == EXPR_RESULT_STRING;
    if (vartype_is_string(t) != is_string_expr) return error(109);

    ReplaceState st{};
    st.var = v;
    st.promote = static_cast<uint8_t>(promote);
    st.type_at_start = st.working_type = st.current_type = t;
    std::snprintf(st.name, sizeof st.name, "%s", dsa_var_name(s, v));
    if (by_state == 2) {
        st.changes = replace_by_changes;
        st.to_missing = replace_by_to_missing;
        st.storage_missing = replace_by_storage_missing;
        st.truncated = replace_by_truncated;
    }

    int loop_rc = 0;
    int promote_rc = 0;
    if (vartype_is_str(t)) {
        loop_rc = loop_str(rec, prog, &st, &promote_rc);
    } else if (vartype_is_strl(t)) {
        loop_rc = loop_strl(rec, prog, &st, coalesce);
    } else {
        loop_numeric(rec, prog, &st, &promote_rc);
    }
    st.current_type = s->typ[v - 1];

    if (by_state != 0) {
        replace_by_changes = st.changes;
        replace_by_to_missing = st.to_missing;
        replace_by_storage_missing = st.storage_missing;
        replace_by_truncated = st.truncated;
    }
    if (st.changes > 0) {
        ds_var_changed(v);
        // The recorded order no longer holds from this key on.
        if (s->srt)
            for (int16_t *p = s->srt; *p; ++p)
                if (*p == v) {
                    *p = 0;
                    ++ds_sort_count;
                    break;
                }
    }

    // Break stops the command with its code; the values already replaced stay.
    if (out_break && !st.failure && !loop_rc) return out_break;
    int failure = st.failure;
    if (!failure && if_failed(rec)) failure = rec->ifpgm->run_failed;
    if (int cond_rc = cond_eval_take(); !failure) failure = cond_rc;
    if (failure || loop_rc) {
        int rc = loop_rc;
        if (!rc)
            rc = failure == EXPR_RC_NO_MEMORY || failure == EXPR_RC_BAD_CODE
                     ? expr_report_failure(failure)
                     : strl_storage_error(failure);
        write_aside(st.changes);
        return rc ? rc : 909;
    }

    const bool quiet = out_quiet_level >= QUIET_QUIETLY;
    if (!quiet && (by_state == 0 || by_last_group)) {
        const OutputStateGuard saved;
        out_class = OUT_TEXT;
        if (st.current_type != st.type_at_start) type_change_note(st);
        out_text("(");
        write_count(st.changes);
        out_text(" real change");
        out_plural_s(st.changes);
        out_text("made");
        if (st.to_missing > 0) {
            out_text(", ");
            write_count(st.to_missing);
            out_text(" to missing");
        }
        out_text(")");
        out_newline();
        if (st.truncated > 0) {
            out_value_count_open(st.truncated);
            out_text("truncated because of storage type");
            out_value_count_close();
        }
        if (st.storage_missing > 0) {
            out_value_count_open(st.storage_missing);
            out_text("changed to missing because of storage type");
            out_value_count_close();
        }
    }
    if (promote_rc) return error(promote_rc);
    return in_program ? out_break : 0;
}
