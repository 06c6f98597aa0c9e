#include "engine/data/constraint_rows.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/interp/errors.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/work_arrays.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"

namespace {

struct FreeBlock {
    void operator()(double *p) const { std::free(p); }
};

}  // namespace

int cns_append_row(const double *row, const CnsAppendSpec *spec, bool all_rows) {
    const auto ms = static_cast<size_t>(matsize);
    // Zeroed, so that no entry of the stored block is left unset whatever
    // the shape of an earlier matrix.
    std::unique_ptr<double, FreeBlock> work(static_cast<double *>(mem_alloc(ms * ms * sizeof(double))));
    if (!work) return error(909);
    double *w = work.get();
    std::memset(w, 0, ms * ms * sizeof(double));

    int r = 0;
    MatrixView v;
    if (spec->accumulate && matrix_find(spec->name, &v) != nullptr) {
        if (v.rows >= matsize || v.cols > matsize) return error(908);
        if (matrix_get_into_work(spec->name, w)) return error(908);
        r = v.rows;
    }
    const size_t at = static_cast<size_t>(r) * ms;
    for (int j = 0; j <= spec->k; ++j) w[at + static_cast<size_t>(j)] = row[j];
    if (matrix_put_work_sub(spec->name, MAT_DENSE, w, 0, r, 0, spec->k) == nullptr) return 950;
    if (!spec->display || spec->show == nullptr) return 0;
    return spec->show(w, r + 1, spec->show_ctx, all_rows);
}
