#include "engine/matrix/ml_accum.h"

#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/stats/weighted_sums.h"
#include "engine/system/numeric_limits.h"

namespace {

bool missing(double v) { return num_is_missing_or_nan(v); }

// The list's values at obs into x; false at the first missing one.
bool read_row(const MlAccumList &l, int obs, double *x) {
    const int n = static_cast<int>(l.toc->columns.size());
    for (int j = 0; j < n; ++j) {
        x[j] = fv_column_value(*l.toc, j, obs, false);
        if (missing(x[j])) return false;
    }
    if (l.constant) x[n] = 1.0;
    return true;
}

// A sum of either kind per cell.
struct Cells {
    bool comp;
    std::vector<CompSum> c;
    std::vector<double> p;
    Cells(size_t n, bool compensated) : comp(compensated) {
        if (comp) c.resize(n);
        else p.assign(n, 0.0);
    }
    void add(size_t i, double v) {
        if (comp) c[i].add(v);
        else p[i] += v;
    }
    double value(size_t i) const { return comp ? c[i].value() : p[i]; }
};

}  // namespace

int MlAccumList::k() const { return static_cast<int>(toc->columns.size()) + (constant ? 1 : 0); }

int ml_vecsum(MlAccumRequest *r, double *out) {
    const int k = r->x.k();
    Cells g(static_cast<size_t>(k), r->compensated);
    std::vector<double> x(static_cast<size_t>(k));
    CompSum total;
    r->missing_found = false;
    int poll = 0;
    for (size_t i = 0; i < r->obs->size(); ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        const double f = (*r->factor)[i];
        if (missing(f) || !read_row(r->x, (*r->obs)[i], x.data())) {
            r->missing_found = true;
            continue;
        }
        total.add(f);
        for (int j = 0; j < k; ++j) g.add(static_cast<size_t>(j), f * x[static_cast<size_t>(j)]);
    }
    for (int j = 0; j < k; ++j) out[j] = g.value(static_cast<size_t>(j));
    r->sum_factors = total.value();
    return 0;
}

int ml_matsum(MlAccumRequest *r, double *out, int ld) {
    const bool sym = r->z == nullptr;
    const int ka = r->x.k(), kb = sym ? ka : r->z->k();
    Cells h(static_cast<size_t>(ka) * kb, r->compensated);
    std::vector<double> x(static_cast<size_t>(ka)), z(static_cast<size_t>(kb));
    CompSum total;
    r->missing_found = false;
    int poll = 0;
    for (size_t i = 0; i < r->obs->size(); ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        const int o = (*r->obs)[i];
        const double f = (*r->factor)[i];
        const bool ok = !missing(f) && read_row(r->x, o, x.data()) && (sym || read_row(*r->z, o, z.data()));
        if (!ok) {
            r->missing_found = true;
            continue;
        }
        total.add(f);
        const double *zz = sym ? x.data() : z.data();
        for (int j = 0; j < ka; ++j) {
            const double a = f * x[static_cast<size_t>(j)];
            // The symmetric sum needs only its lower triangle.
            const int last = sym ? j : kb - 1;
            for (int l = 0; l <= last; ++l) h.add(static_cast<size_t>(j) * kb + l, a * zz[l]);
        }
    }
    for (int j = 0; j < ka; ++j)
        for (int l = 0; l < kb; ++l) {
            const bool mirrored = sym && l > j;
            out[static_cast<size_t>(j) * ld + l] = mirrored ? h.value(static_cast<size_t>(l) * kb + j) : h.value(static_cast<size_t>(j) * kb + l);
        }
    r->sum_factors = total.value();
    return 0;
}
