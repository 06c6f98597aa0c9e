#include "engine/data/varlist_move_first.h"

#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/num_search.h"
#include "engine/syntax/parse_record.h"

int varlist_move_first(ParseRecord *rec) {
    int n = rec->nvars;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n;) {
            num_poll_break();
            if (rec->vl_vr[j] != rec->vl_vr[i]) {
                ++j;
                continue;
            }
            for (int k = j; k + 1 < n; ++k) {
                num_poll_break();
                rec->vl_vr[k] = rec->vl_vr[k + 1];
                rec->vl_rcp[k] = rec->vl_rcp[k + 1];
            }
            --n;
        }
    }
    rec->nvars = n;
    for (int i = 0; i < n; ++i) {
        num_poll_break();
        dsa_move_var(dsa_current, rec->vl_vr[i], i + 1, rec, true);
    }
    return 0;
}
