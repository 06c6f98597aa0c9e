#include "engine/data/encode_cmd.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/data/type_fit.h"
#include "engine/data/vlab_edit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

// Observations since the last Break poll.
int poll_count = 0;

constexpr int INDEX_TEXT_MAX = ST_STR_MAX;
constexpr int SORT_TEXT_MAX = 32000;

}  // namespace

int encode_values(int src, int dst, const char *label, bool extend) {
    ParseRecord *rec = &cmd_parse;
    DsaStore *s = dsa_current;
    if (!vlab_find(label) && !vlab_alloc(label, 0, 0)) return vlab_last_error();
    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = 1; i <= cur_N; ++i)
        if (i < first || i > last) dsa_set_num(s, dst, i, system_missing);
    struct Obs {
        std::string text;
        int obs;
    };
    std::vector<Obs> index;
    for (int i = first; i <= last; ++i) {
        break_poll(&poll_count);
        if (out_break) return 1;
        if (std_ifpgm_true(i) && !strcell_text(src, i, INDEX_TEXT_MAX).empty())
            index.push_back({strcell_text(src, i, SORT_TEXT_MAX), i});
        else
            dsa_set_num(s, dst, i, system_missing);
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    // Sorted by text, each distinct text is looked up in the label once.
    std::stable_sort(index.begin(), index.end(),
                     [](const Obs &a, const Obs &b) { return a.text < b.text; });
    size_t longest = 0;
    bool unexpected = false;
    double code = system_missing;
    const std::string *prev = nullptr;
    for (const Obs &o : index) {
        if (!prev || o.text != *prev) {
            longest = std::max(longest, o.text.size());
            double value = 0;
            if (vlab_value_of_text(vlab_find(label), o.text.c_str(), &value) == 0) {
                code = value;
            } else if (extend) {
                const int32_t c = vlab_append_next(label, o.text.c_str());
                if (c < 1) return vlab_last_error();
                code = c;
            } else {
                if (!unexpected) out_error("Unexpected values encountered:\n");
                unexpected = true;
                const OutputStateGuard saved;
                out_class = OUT_ERROR;
                out_text(o.text.c_str());
                out_newline();
                code = system_missing;
            }
            prev = &o.text;
        }
        dsa_set_num(s, dst, o.obs, code);
    }
    if (unexpected) return 459;
    const size_t w = std::min<size_t>(std::max<size_t>(longest, 8), ST_STR_MAX);
    std::snprintf(dsa_var_format(s, dst), DSA_FMT_SIZE, "%%%d.0g", static_cast<int>(w));
    return 0;
}

int encode_cmd(int) {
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
    if (rec->nvars > 1) return error(103);
    const int src = rec->vl_vr[0];
    if (!vartype_is_string(cur_tables.typ[src - 1])) return error(107);
    char newname[NAME_SIZE] = "", label[NAME_SIZE] = "";
    opt_words(&cmd_tok, rec, "generate", 1, newname, sizeof newname, 1);
    opt_words(&cmd_tok, rec, "label", 1, label, sizeof label, 1);
    const bool extend = opt_switch(&cmd_tok, rec, "extend", 3, 1);
    if (!extend && !label[0]) {
        out_error("noextend option not allowed without label() option\n");
        return 198;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!newname[0]) return error(198);
    if (int rc = var_add(newname, ST_LONG)) return rc;
    const int dst = cur_K;
    if (!label[0]) std::snprintf(label, sizeof label, "%s", newname);
    const bool existed = vlab_find(label) != nullptr;
    if (int rc = encode_values(src, dst, label, extend)) {
        if (!existed)
            if (ValueLabel *vl = vlab_find(label)) pool_free(vl);
        return rc;
    }
    std::snprintf(dsa_var_vlabel(dsa_current, dst), DSA_NAME_SIZE, "%s", label);
    ds_vars_noted(cur_K);
    ds_vars_brought_in();
    ds_var_changed(dst);
    char varlabel[VARLABEL_SIZE];
    var_label_get(src, varlabel);
    if (varlabel[0]) var_label_set(dst, varlabel, nullptr);
    return 0;
}
