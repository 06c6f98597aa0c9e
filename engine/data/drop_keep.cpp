// Emptying and reloading the current dataset. See drop_keep.h.
#include "engine/data/drop_keep.h"

#include <cstring>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/sort_scratch.h"
#include "engine/interp/macro_store.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

void (*sortlist_cut_hook)(ParseRecord *pr) = nullptr;

namespace {

// The clear sequence: everything of the current dataset but value labels.
// TODO(data): characteristics too, through the interpreter's var_attrs_drop
// once it exists.
void clear_sequence() {
    dsa_attrs_drop(nullptr);
    pool_free_type(POOL_BUSINESS_CALENDAR);
    macro_drop("S_FN");
    dataset_filename_set("");
    macro_drop("S_FNDATE");
    if (dsa_current) {
        dsa_keep_vars(dsa_current, 0, false);
        dsa_keep_obs(dsa_current, 0);
        if (dsa_current->srt) dsa_current->srt[0] = 0;
    }
    ds_counters_bump_all();
    ds_vars_seen = 0;
    ds_changed = 0;
    dataset_label[0] = '\0';
}

// For each listed variable in the sort list, the list ends there (the
// interpreter's sortlist_cut when it is plugged in).
void sort_list_cut(DsaStore *s, ParseRecord *pr) {
    if (sortlist_cut_hook) {
        sortlist_cut_hook(pr);
        return;
    }
    if (!s->srt) return;
    for (int32_t k = 0; k < pr->nvars; k++)
        for (int16_t *p = s->srt; *p; p++)
            if (*p == pr->vl_vr[k]) {
                *p = 0;
                break;
            }
}

int find_var(DsaStore *s, const char *name) {
    for (uint32_t v = 1; v <= s->K; v++)
        if (std::strcmp(dsa_var_name(s, static_cast<int>(v)), name) == 0) return static_cast<int>(v);
    return 0;
}

}  // namespace

int drop_varlist_masked(ParseRecord *pr, bool keep, unsigned char *mask) {
    DsaStore *s = dsa_current;
    if (!s) return 0;
    int K = static_cast<int>(s->K);
    if (K > maxvar) return 1000;
    int e_var = find_var(s, "(e)");
    if (keep) {
        std::memset(mask, 0, static_cast<size_t>(K));
        for (int32_t k = 0; k < pr->nvars; k++)
            if (pr->vl_vr[k] >= 1 && pr->vl_vr[k] <= K) mask[pr->vl_vr[k] - 1] = 1;
        if (e_var) mask[e_var - 1] = 1;
        int32_t n = 0;
        for (int v = 1; v <= K; v++)
            if (!mask[v - 1]) {
                pr->vl_vr[n] = v;
                if (pr->vl_rcp) pr->vl_rcp[n] = VarTsPair{nullptr, v};
                n++;
            }
        pr->nvars = n;
        if (n == 0) return 0;
    }
    sort_list_cut(s, pr);
    std::memset(mask, 0, static_cast<size_t>(K));
    int before = ds_changed, distinct = 0;
    for (int32_t k = 0; k < pr->nvars; k++) {
        int v = pr->vl_vr[k];
        if (v < 1 || v > K || mask[v - 1]) continue;
        mask[v - 1] = 1;
        distinct++;
        ds_var_changed(v);
        ds_refresh_vars = 1;
    }
    if (e_var && !mask[e_var - 1] && distinct == K - 1) mask[e_var - 1] = 1;
    int counted = ds_changed;
    ds_changed = before;
    int rc = dsa_drop_vars_masked(s, mask, true);
    if (rc) return rc;
    ds_vars_seen = static_cast<int>(s->K);
    if (s->K > 0) {
        ds_changed = counted;
        return 0;
    }
    clear_sequence();
    return 0;
}

int drop_varlist(ParseRecord *pr, bool keep) {
    if (!dsa_current) return 0;
    unsigned char *mask = dsa_drop_mask_open(dsa_current, 0);
    if (!mask) return 909;
    int rc = drop_varlist_masked(pr, keep, mask);
    dsa_drop_mask_close(dsa_current, mask);
    return rc;
}

void dataset_clear(bool drop_labels) {
    if (drop_labels) pool_free_type(POOL_VALUE_LABEL);
    clear_sequence();
    // The sorts' kept memory is sized for the data just dropped.
    sort_scratch_release();
}

int dataset_note_changed() {
    ds_changed = 0;
    ds_counters_bump_all();
    return 1;
}
