#include "engine/stats/fisher_2x2.h"

#include "engine/interp/output_prims.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/tab_assoc.h"

namespace {
constexpr int DIM = 2;
}

int fisher_exact_2x2(const int32_t *table) {
    TabTable t(DIM + 1, std::vector<double>(DIM + 1, 0.0));
    for (int i = 0; i <= DIM; ++i)
        for (int j = 0; j <= DIM; ++j) t[static_cast<size_t>(i)][static_cast<size_t>(j)] = table[i * FISHER_ROW_STRIDE + j];
    double p = 0, p1 = 0;
    const int rc = tab_exact(t, DIM, DIM, 1, true, &p, &p1);
    if (out_break) return out_break;
    if (rc) return rc;
    rresult_set_scalar("p_exact", p, 0);
    rresult_set_scalar("p1_exact", p1, 0);
    return 0;
}
