// Tables of factor-variable levels and their merge.
#pragma once
#include <cstdint>

// One ascending table of levels with a flag byte each (values optional).
struct LevelTable {
    int32_t count;
    int32_t *levels;
    uint8_t *flags;
    double *values;   // may be null
};
constexpr int LEVEL_MERGE_A_ONLY_DROPPED = 1;  // levels only in A are left out
constexpr int LEVEL_MERGE_COMBINE = 2;         // a common level is flagged when either is
// Merges a and b into out (capacity entries; out->values may be null);
// *flagged gets the number of flagged levels. 0 or 123 (capacity reached).
int level_table_merge(LevelTable *out, const LevelTable *a, const LevelTable *b,
                      int capacity, int mode, int *flagged);
