#include "engine/syntax/level_table.h"

int level_table_merge(LevelTable *out, const LevelTable *a, const LevelTable *b, int capacity,
                      int mode, int *flagged)
{
    int i = 0, j = 0, n = 0, nflag = 0;
    auto put = [&](int32_t level, uint8_t flag, const double *value) {
        if (n >= capacity)
            return false;
        out->levels[n] = level;
        out->flags[n] = flag;
        if (out->values)
            out->values[n] = value ? *value : 0;
        if (flag)
            ++nflag;
        ++n;
        return true;
    };
    while (i < a->count || j < b->count) {
        bool ok = true;
        if (j >= b->count || (i < a->count && a->levels[i] < b->levels[j])) {
            if (!(mode & LEVEL_MERGE_A_ONLY_DROPPED))
                ok = put(a->levels[i], a->flags[i], a->values ? &a->values[i] : nullptr);
            ++i;
        } else if (i >= a->count || b->levels[j] < a->levels[i]) {
            ok = put(b->levels[j], b->flags[j], nullptr);
            ++j;
        } else {
            uint8_t flag = a->flags[i];
            if ((mode & LEVEL_MERGE_COMBINE) && b->flags[j])
                flag = 1;
            ok = put(a->levels[i], flag, a->values ? &a->values[i] : nullptr);
            ++i;
            ++j;
        }
        if (!ok) {
            out->count = n;
            if (flagged)
                *flagged = nflag;
            return 123;
        }
    }
    out->count = n;
    if (flagged)
        *flagged = nflag;
    return 0;
}
