#include "engine/data/decode_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/display_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int MAXLENGTH_MAX = 32000;
constexpr int OLD_TEXT_MAX = 244;
constexpr int16_t OLD_TEXT_VERSION = 1300;
constexpr int NAME_SIZE = 129;

}  // namespace

int varlist_value_labels(ParseRecord *rec, bool with_labels, ValueLabel ***out) {
    if (rec->nvars <= 0) return 0;
    if (rec->nvars > maxvar) return error(103);
    auto **arr = static_cast<ValueLabel **>(
        std::calloc(static_cast<size_t>(rec->nvars), sizeof(ValueLabel *)));
    if (!arr) return error(909);
    for (int j = 0; j < rec->nvars && with_labels; ++j) {
        const int v = rec->vl_rcp ? rec->vl_rcp[j].var : rec->vl_vr[j];
        const char *name = dsa_var_vlabel(dsa_current, v > 0 ? v : rec->vl_vr[j]);
        arr[j] = name[0] ? vlab_find(name) : nullptr;
    }
    *out = arr;
    return 0;
}

int obs_number_width(int n) {
    int w = 3;
    for (long long lim = 1000; w < 10 && n >= lim; lim *= 10) ++w;
    return w;
}

int varlist_heading(ParseRecord *rec, bool obs_column) {
    const OutputState saved = out_state_save();
    out_class = OUT_TEXT;
    out_newline();
    if (obs_column) out_spaces(obs_number_width(rec->in_last) + 1 + 1);
    bool two_lines = false;
    for (int j = 0; j < rec->nvars && rec->ntsops; ++j) {
        const TsOp *op = rec->vl_rcp[j].op;
        if (!op) continue;
        const int v = rec->vl_rcp[j].var;
        const int w = fmt_width(dsa_var_format(dsa_current, v));
        const int need = static_cast<int>(std::strlen(dsa_var_name(dsa_current, v)) +
                                          std::strlen(tsop_format(op, false)));
        if (w < 0 || w < need) two_lines = true;
    }
    for (int line = two_lines ? 0 : 1; line < 2; ++line) {
        if (line == 1 && two_lines) {
            out_newline();
            if (obs_column) out_spaces(obs_number_width(rec->in_last) + 1 + 1);
        }
        for (int j = 0; j < rec->nvars; ++j) {
            const int v = rec->ntsops ? rec->vl_rcp[j].var : rec->vl_vr[j];
            const TsOp *op = rec->ntsops ? rec->vl_rcp[j].op : nullptr;
            int w = fmt_width(dsa_var_format(dsa_current, v));
            if (w < 1) w = 9;
            if (j > 0 && out_spaces(2)) {
                out_state_restore(saved);
                return 1;
            }
            std::string text;
            if (line == 0) text = op ? tsop_format(op, true) : "";
            else {
                const char *name = dsa_var_name(dsa_current, v);
                text = (op && !two_lines) ? std::string(tsop_format(op, true)) + name : name;
                text = abbrev_varname(text.c_str(), w);
            }
            const bool left = dsa_var_format(dsa_current, v)[1] == '-';
            char buf[FMT_SLOT_SIZE + 16];
            std::snprintf(buf, sizeof buf, left ? "%%-%ds" : "%%%ds", w);
            char cell[2100];
            std::snprintf(cell, sizeof cell, buf, text.c_str());
            out_text(cell);
        }
    }
    out_newline();
    out_state_restore(saved);
    return out_break ? 1 : 0;
}

void obs_drop_marked_var(int v) {
    if (cur_N == 0) return;
    int marked = 0;
    for (int i = 1; i <= cur_N; ++i)
        if (dsa_get_byte(dsa_current, v, i)) ++marked;
    if (!marked) return;
    dsa_drop_obs_marked(dsa_current, v);
    ds_changed_bump();
}

int decode_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars != 1) return error(103);
    const int src = rec->vl_vr[0];
    if (vartype_is_string(cur_tables.typ[src - 1])) return error(108);
    const std::string lname = dsa_var_vlabel(dsa_current, src);
    if (lname.empty()) return name_error(6, dsa_var_name(dsa_current, src));
    const ValueLabel *vl = vlab_find(lname.c_str());
    if (!vl) {
        const OutputState saved = out_state_save();
        out_class = OUT_ERROR;
        out_text("value label ");
        out_state_restore(saved);
        return err_not_found(lname.c_str());
    }
    char newname[NAME_SIZE] = "";
    opt_words(&cmd_tok, rec, "generate", 1, newname, sizeof newname, 1);
    const int maxlen = opt_int(&cmd_tok, rec, "maxlength", 4, MAXLENGTH_MAX);
    if (int rc = check_range_int("maxlength", maxlen, 1, MAXLENGTH_MAX)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!newname[0]) return error(198);
    int longest = vlab_max_text_len(vl);
    if (longest < 1) longest = 1;
    if (longest > MAXLENGTH_MAX) longest = MAXLENGTH_MAX;
    const int w = maxlen < longest ? maxlen : longest;
    const StorageType type = w <= ST_STR_MAX ? static_cast<StorageType>(w) : ST_STRL;
    if (int rc = var_add(newname, type)) return rc;
    const int dst = cur_K;
    // The new variable stays even when a Break stops the filling.
    ds_vars_noted(cur_K);
    ds_vars_brought_in();
    DsaStore *s = dsa_current;
    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    int cap = w;
    if (version_in_force < OLD_TEXT_VERSION && cap > OLD_TEXT_MAX) cap = OLD_TEXT_MAX;
    std::vector<char> text(static_cast<size_t>(cap) + 1);
    for (int i = first; i <= last; ++i) {
        fit_poll_step();
        if (out_break) return 1;
        text[0] = 0;
        if (std_ifpgm_true(i)) {
            const double x = dsa_get_num(s, src, i);
            if (x != system_missing)
                if (!vlab_value_text(vl, x, text.data(), cap, cap + 1)) text[0] = 0;
        }
        const int len = static_cast<int>(std::strlen(text.data()));
        if (int rc = dsa_set_string_bytes(s, dst, i, GSO_TEXT, len + 1, text.data()))
            return rc;
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    char varlabel[VARLABEL_SIZE];
    var_label_get(src, varlabel);
    if (varlabel[0]) var_label_set(dst, varlabel, nullptr);
    ds_var_changed(dst);
    return 0;
}
