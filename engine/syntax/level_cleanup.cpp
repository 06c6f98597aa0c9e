#include "engine/syntax/level_cleanup.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/var_lookup.h"
#include "engine/interp/est_hold.h"
#include "engine/matrix/stored_results.h"
#include "engine/data/file_handles.h"
#include "engine/syntax/return_hold.h"
#include "engine/system/temp_files.h"

namespace {

// Offsets from a level's local-macro kind of the kinds that hold the r()
// results the level posted, and the r() kinds they become.
constexpr int LEVEL_R_SCALARS = 64;
constexpr int LEVEL_R_MACROS = 128;
constexpr int LEVEL_R_MATRICES[] = {192, 256, 320, 384, 448};
constexpr PoolObjectType R_MATRIX_KINDS[] = {22, 23, 24, 52, 53};

// Kinds whose temporary objects a level's end frees, in this order.
constexpr PoolObjectType TEMP_OBJECT_KINDS[] = {18, 9, 11, 10, 51, 50, 15, 1};

bool kind_has_entries(PoolObjectType kind) {
    return pool_next(nullptr, nullptr, kind, nullptr) != nullptr;
}

void free_temporaries_of_kind(PoolObjectType kind, int mark) {
    char name[POOL_NAME_SIZE];
    void *entry = pool_next(nullptr, name, kind, nullptr);
    while (entry != nullptr) {
        void *next = pool_next(entry, nullptr, kind, nullptr);
        if (tempname_since(name, mark)) pool_free(entry);
        entry = next;
        if (entry != nullptr) std::memcpy(name, pool_entry(entry)->name, POOL_NAME_SIZE);
    }
}

}  // namespace

void level_end_cleanup(int mark, bool post_return) {
    const int level_kind = local_macro_level;
    pool_free_type(level_kind);
    if (post_return) {
        rresult_clear();
        const bool scalars = kind_has_entries(level_kind + LEVEL_R_SCALARS);
        const bool macros = kind_has_entries(level_kind + LEVEL_R_MACROS);
        bool matrices = false;
        for (int off : LEVEL_R_MATRICES) matrices = matrices || kind_has_entries(level_kind + off);
        if (scalars || macros) {
            pool_retype_all(level_kind + LEVEL_R_SCALARS, 20);
            pool_retype_all(level_kind + LEVEL_R_MACROS, 21);
        }
        if (scalars || macros || matrices) rresult_note_objects();
        if (matrices) {
            for (int k = 0; k < 5; ++k)
                pool_retype_all(level_kind + LEVEL_R_MATRICES[k], R_MATRIX_KINDS[k]);
        } else {
            pool_free_type(level_kind + 256);
            pool_free_type(level_kind + 320);
        }
    }
    if (tempname_counter == mark) return;
    for (PoolObjectType kind : TEMP_OBJECT_KINDS) free_temporaries_of_kind(kind, mark);
    return_hold_drop_since(mark);
    fh_close_temps(mark);
    esthold_drop_level(mark);
}

void level_drop_tempvars(int mark) {
    if (tempname_counter == mark || cur_K == 0) return;
    std::vector<int> vars;
    const int now = tempname_counter;
    const long long moved = static_cast<long long>(now) - mark;
    if (moved > 2 || moved < 0) {
        for (int v = 1; v <= cur_K; ++v)
            if (tempname_since(cur_tables.nam + static_cast<size_t>(v - 1) * DSA_NAME_SIZE, mark))
                vars.push_back(v);
    } else {
        // Few names were made: make them again and look each one up.
        tempname_counter = mark;
        char name[TEMPNAME_SIZE];
        while (tempname_counter != now) {
            tempname_next(name);
            if (int v = var_find(name)) vars.push_back(v);
        }
    }
    // From the last variable back, so the numbers still to drop stay valid.
    std::sort(vars.begin(), vars.end());
    for (auto it = vars.rbegin(); it != vars.rend(); ++it) dsa_drop_var(dsa_current, *it, true);
}
