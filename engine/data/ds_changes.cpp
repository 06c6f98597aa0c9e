// Change bookkeeping of the current dataset.
#include "engine/data/ds_changes.h"

#include "engine/data/dsa_store.h"
#include "engine/system/settings.h"

int ds_changed = 0;
int ds_obs_count = 0;
int ds_change_count = 0;
int ds_varlabel_count = 0;
int ds_vallabel_count = 0;
int ds_format_count = 0;
int ds_sort_count = 0;
int ds_char_count = 0;
int ds_snapshot_count = 0;
int ds_rename_count = 0;
uint8_t ds_refresh_data = 0;
uint8_t ds_refresh_vars = 0;
int ds_vars_seen = 0;

namespace {

// Counting never brings the number back to 0, which means "unchanged".
constexpr int DS_CHANGED_WRAP = 32767;

// The counters wrap as 32-bit integers.
void bump(int &c) { c = static_cast<int>(static_cast<uint32_t>(c) + 1u); }

bool var_is_temporary(int var) {
    if (!dsa_current || var < 1 || var > static_cast<int>(dsa_current->K)) return false;
    const char *name = dsa_var_name(dsa_current, var);
    if (name[0] == '(') return true;
    if (version_in_force >= 1110) return name[0] == '_' && name[1] == '_';
    return name[0] == '_';
}

}  // namespace

void ds_changed_bump() {
    if (++ds_changed >= DS_CHANGED_WRAP) ds_changed = 1;
}

void ds_counters_bump_all() {
    // The counters only need to differ from what a view saw last.
    int *counters[] = {&ds_obs_count,    &ds_change_count, &ds_varlabel_count,
                       &ds_vallabel_count, &ds_format_count, &ds_sort_count,
                       &ds_char_count,   &ds_snapshot_count, &ds_rename_count};
    for (int *c : counters) bump(*c);
    ds_refresh_data = 1;
    ds_refresh_vars = 1;
}

int ds_var_changed(int var) {
    bump(ds_change_count);
    if (!var_is_temporary(var)) ds_changed_bump();
    return ds_changed;
}

int ds_vars_noted(int nvars) {
    if (ds_changed == 0 && nvars >= ds_vars_seen) {
        for (int v = ds_vars_seen + 1; v <= nvars; v++) {
            if (!var_is_temporary(v)) ds_changed_bump();
            bump(ds_change_count);
        }
    }
    ds_vars_seen = nvars;
    return nvars;
}
