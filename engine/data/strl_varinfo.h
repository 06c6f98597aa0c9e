// StrlVarInfo: the strL variables of the current variable list or of a
// range of variables, with the value handle and store of each.
//
// Needs: the dataset store (dsa_store.h), the standard parse record's
// variable list (engine/syntax).
#pragma once
#include <cstdint>

#include "engine/data/storage_type.h"

struct StrlVarInfo {
    int count;
    int16_t *vars;        // 1-based variable numbers
    uint32_t *handles;    // strL value handle per variable, or NULL
    void **stores;        // value store per variable, or NULL
};
// The strL variables of the current variable list (cmd_parse); NULL when
// memory is short.
StrlVarInfo *strl_varinfo_new(bool with_handles, bool with_stores);
// Variables first..last whose storage type equals code (ST_STRL, or
// ST_STRL_LOADING while a dataset file is loaded); NULL when memory is short.
StrlVarInfo *strl_varinfo_range(StorageType code, int first, int last,
                                bool with_handles, bool with_stores);
void strl_varinfo_free(StrlVarInfo *info);
