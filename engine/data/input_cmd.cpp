#include "engine/data/input_cmd.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/data/decode_cmd.h"
#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/data/vlab_edit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_helpers.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/value_label_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr const char *MARKER_NAME = "(e)";
// Input lines keep signed numbers whole: the standard delimiters without
// the minus and plus signs.
const char *const INPUT_DELIMS = tok_delims_nopm;

// Result of reading one observation.
constexpr int ROW_FILLED = 0;
constexpr int ROW_END = -1;

int marker_var() { return cur_K > 0 ? var_find(MARKER_NAME) : 0; }

// Variables without the hidden marker: the marker was moved last.
int vars_without_marker() { return marker_var() > 0 ? cur_K - 1 : cur_K; }

void varlist_set_range(ParseRecord *rec, int first, int last) {
    rec->nvars = 0;
    for (int v = first; v <= last && rec->nvars < rec->vl_capacity; ++v) {
        if (v == marker_var()) continue;
        rec->vl_vr[rec->nvars] = v;
        rec->vl_rcp[rec->nvars] = VarTsPair{nullptr, v};
        ++rec->nvars;
    }
}

void sort_order_clear() {
    DsaStore *s = dsa_current;
    if (s && s->srt && s->srt[0] != 0) {
        s->srt[0] = 0;
        ++ds_sort_count;
    }
}

// The field text as a number: a number or missing code, else the value
// label's code for the text; with automatic a new code of the variable's
// value label. A text that gives nothing is noted and -1 returned.
int field_to_number(char *text, double *out, const ValueLabel *vl, int var, bool automatic,
                    bool *added) {
    *out = system_missing;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
    const char *p = text;
    while (*p == ' ') ++p;
    double x;
    if (*p && text_to_double(p, &x, true) == 0) {
        *out = x;
        return 0;
    }
    const char *key = text[0] == '"' ? text + 1 : text;
    if (vl && vlab_value_of_text(vl, key, &x) == 0) {
        *out = x;
        return 0;
    }
    if (automatic) {
        const char *lname = dsa_var_vlabel(dsa_current, var);
        const int32_t code = lname && lname[0] ? vlab_append_next(lname, key) : 0;
        if (code > 0) {
            *out = code;
            *added = true;
            return 0;
        }
    }
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    out_tagl("{bf:'");
    out_text(text);
    out_tagl("' cannot be read as a number}");
    out_newline();
    out_class = cls;
    return -1;
}

// The prompt of observation obs: its number in three columns; the line
// reader writes ". " and the echo.
int read_row_line(int obs) {
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    char num[INT_TEXT_WIDTH_MAX + 1];
    int_text_right(num, 3, obs);
    out_text_nomore(num);
    out_class = cls;
    return read_next_line(false, 0);
}

// Reads observation obs of the variables vars (one prompt, repeated while a
// number cannot be read). ROW_FILLED, ROW_END, 612 or out_break.
int read_row(const std::vector<int> &vars, int obs, const ValueLabel **labels, bool automatic) {
    DsaStore *s = dsa_current;
    for (;;) {
        if (read_row_line(obs) != 0) {
            out_newline();
            return out_break ? out_break : error(612);
        }
        const char *t = tok_get(&cmd_tok, INPUT_DELIMS);
        if (std::strcmp(t, "end") == 0) return ROW_END;
        tok_unget(&cmd_tok);
        bool refused = false;
        for (size_t k = 0; k < vars.size(); ++k) {
            const int v = vars[k];
            const StorageType type = s->typ[v - 1];
            if (vartype_is_strl(type)) {
                char *buf = static_cast<char *>(std::malloc(static_cast<size_t>(line_max) + 1));
                if (!buf) return error(9710);
                tok_get_bound(&cmd_tok, buf, INPUT_DELIMS, false, false);
                const char *text = buf[0] == '"' ? buf + 1 : buf;
                const int rc = dsa_set_string_bytes(s, v, obs, 130,
                                                    static_cast<int>(std::strlen(text)) + 1, text);
                std::free(buf);
                if (rc) return strl_storage_error(rc);
                continue;
            }
            char *tok = tok_get(&cmd_tok, INPUT_DELIMS);
            if (vartype_is_str(type)) {
                dsa_set_str(s, v, obs, tok[0] == '"' ? tok + 1 : tok);
                continue;
            }
            double x;
            bool added = false;
            if (field_to_number(tok, &x, labels ? labels[k] : nullptr, v, automatic, &added) != 0) {
                refused = true;
                break;
            }
            // A new entry may have moved the label: look every entry up again.
            if (added && labels)
                for (size_t j = 0; j < vars.size(); ++j) {
                    const char *lname = dsa_var_vlabel(s, vars[j]);
                    labels[j] = lname && lname[0] ? vlab_find(lname) : nullptr;
                }
            dsa_set_num(s, v, obs, x);
            ds_var_changed(v);
        }
        if (!refused) return ROW_FILLED;
    }
}

std::vector<int> record_vars(const ParseRecord *rec) {
    return std::vector<int>(rec->vl_vr, rec->vl_vr + rec->nvars);
}

// Appends observations from obs on, reading each, until end or a failure;
// the observation being added is dropped on either.
int append_rows(const std::vector<int> &vars, int obs, const ValueLabel **labels,
                bool automatic, int *added) {
    DsaStore *s = dsa_current;
    for (;; ++obs) {
        if (int rc = dsa_add_obs(s, 1, true)) return rc;
        const int rc = read_row(vars, obs, labels, automatic);
        if (rc != ROW_FILLED) {
            dsa_lower_N(s, obs - 1);
            dsa_publish(s);
            return rc == ROW_END ? 0 : rc;
        }
        ++*added;
    }
}

}  // namespace

int input_varlist_all(int first, int last) {
    varlist_set_range(&cmd_parse, first, last);
    return varlist_heading(&cmd_parse, true) ? 1 : 0;
}

int input_rows_new_vars(int first, int last, int obs, const ValueLabel **labels,
                        bool automatic) {
    std::vector<int> vars;
    for (int v = first; v <= last; ++v)
        if (v != marker_var()) vars.push_back(v);
    DsaStore *s = dsa_current;
    const bool adding = obs > cur_N;
    if (adding)
        if (int rc = dsa_add_obs(s, 1, true)) return rc;
    const int rc = read_row(vars, obs, labels, automatic);
    if (rc != ROW_FILLED && adding) {
        dsa_lower_N(s, obs - 1);
        dsa_publish(s);
    }
    return rc;
}

int input_run(const ValueLabel ***labels) {
    ParseRecord *rec = &cmd_parse;
    DsaStore *s = dsa_current;
    opt_clear_data(&cmd_tok);
    const int N0 = cur_N;
    if (const int e = marker_var(); e > 0 && e != cur_K) dsa_move_var(s, e, cur_K, nullptr, false);
    const int K0 = cur_K;

    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 0;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_switch(&cmd_tok, rec, "clear", 5, 0);
    const bool automatic = opt_switch(&cmd_tok, rec, "automatic", 1, 0) != 0;
    const bool with_labels = opt_switch(&cmd_tok, rec, "label", 1, 0) != 0 || automatic;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    const bool created = cur_K > K0;
    if (!created) {
        if (vars_without_marker() == 0) return error(104);
        varlist_set_range(rec, 1, vars_without_marker());
    }
    ValueLabel **lab = nullptr;
    if (int rc = varlist_value_labels(rec, with_labels, &lab)) return rc;
    *labels = const_cast<const ValueLabel **>(lab);
    // Labels are looked up here as well, for any entry the service left empty.
    if (with_labels && !lab && rec->nvars > 0) {
        lab = static_cast<ValueLabel **>(std::calloc(static_cast<size_t>(rec->nvars), sizeof *lab));
        if (!lab) return error(909);
        *labels = const_cast<const ValueLabel **>(lab);
    }
    if (lab && with_labels)
        for (int k = 0; k < rec->nvars; ++k)
            if (!lab[k]) {
                const char *name = dsa_var_vlabel(s, rec->vl_vr[k]);
                if (name && name[0]) lab[k] = vlab_find(name);
            }

    int rc = 0;
    if (created) {
        const int F = K0 + 1, K = cur_K;
        ds_vars_brought_in();
        if (input_varlist_all(F, K)) return out_break ? out_break : 0;
        ds_changed_bump();
        if (F == 1 && N0 == 0) {
            int added = 0;
            rc = append_rows(record_vars(rec), 1, *labels, automatic, &added);
            if (cur_N == 0) {
                dataset_note_changed();
            } else {
                ds_vars_noted(cur_K);
                if (automatic) fmt_widen_vars_for_labels(1, cur_K);
            }
            sort_order_clear();
        } else {
            const std::vector<int> vars = record_vars(rec);
            int obs = 1;
            for (; obs <= N0; ++obs) {
                rc = read_row(vars, obs, *labels, automatic);
                if (rc != ROW_FILLED) break;
            }
            if (rc == ROW_END) rc = 0;
            // Observations not reached get missing values in the new variables.
            for (int i = obs; i <= N0; ++i)
                for (int v : vars) {
                    if (vartype_is_str(s->typ[v - 1])) dsa_set_str(s, v, i, "");
                    else if (vartype_is_numeric(s->typ[v - 1])) dsa_set_num(s, v, i, system_missing);
                }
            ds_vars_noted(cur_K);
            if (automatic) fmt_widen_vars_for_labels(F, K);
        }
        ds_changed_bump();
        return rc;
    }

    if (input_varlist_all(1, vars_without_marker())) return out_break ? out_break : 0;
    int added = 0;
    rc = append_rows(record_vars(rec), N0 + 1, *labels, automatic, &added);
    if (added > 0) {
        ds_changed_bump();
        sort_order_clear();
        if (const int e = marker_var(); e > 0)
            for (int i = N0 + 1; i <= N0 + added; ++i) dsa_set_num(s, e, i, 0);
    }
    if (automatic) fmt_widen_vars_for_labels(1, cur_K);
    return rc;
}

int input_cmd(int /*mode*/) {
    const ValueLabel **labels = nullptr;
    const int rc = input_run(&labels);
    std::free(const_cast<ValueLabel **>(labels));
    return rc;
}
