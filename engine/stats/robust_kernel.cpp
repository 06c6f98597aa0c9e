#include "engine/stats/robust_kernel.h"

#include <algorithm>

#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/inversion.h"

int huber_accumulate(int k, const std::vector<HuberObs> &obs, bool fweight_alone, HuberSums *out) {
    const size_t kk = static_cast<size_t>(k) * k;
    out->k = k;
    out->bread.assign(kk, 0.0);
    out->middle.assign(kk, 0.0);
    out->means.assign(static_cast<size_t>(k), 0.0);
    out->sum_w = 0;
    std::vector<double> u(static_cast<size_t>(k), 0.0);
    double cluster_w = 0;
    int poll = 0;
    for (size_t i = 0; i < obs.size(); ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        const HuberObs &o = obs[i];
        if (i == 0 || o.g != obs[i - 1].g) {
            std::fill(u.begin(), u.end(), 0.0);
            cluster_w = 0;
        }
        if (o.used) {
            const double r = o.r * o.w, b = o.b * o.w;
            for (int a = 0; a < k; ++a) {
                u[static_cast<size_t>(a)] += o.x[a] * r;
                for (int c = 0; c <= a; ++c) out->bread[static_cast<size_t>(a) * k + c] += o.x[a] * o.x[c] * b;
                out->means[static_cast<size_t>(a)] += o.x[a] * o.w;
            }
            out->sum_w += o.w;
            cluster_w += o.w;
        }
        const bool ends = i + 1 == obs.size() || obs[i + 1].g != o.g;
        if (!ends || cluster_w == 0) continue;
        const double d = fweight_alone ? cluster_w : 1;
        for (int a = 0; a < k; ++a)
            for (int c = 0; c <= a; ++c)
                out->middle[static_cast<size_t>(a) * k + c] += u[static_cast<size_t>(a)] * u[static_cast<size_t>(c)] / d;
    }
    for (int a = 0; a < k; ++a)
        for (int c = 0; c < a; ++c) {
            out->bread[static_cast<size_t>(c) * k + a] = out->bread[static_cast<size_t>(a) * k + c];
            out->middle[static_cast<size_t>(c) * k + a] = out->middle[static_cast<size_t>(a) * k + c];
        }
    if (out->sum_w != 0)
        for (double &m : out->means) m /= out->sum_w;
    return 0;
}

int huber_sandwich(const HuberSums &s, bool const_last, std::vector<double> *V) {
    const int k = s.k;
    std::vector<double> inv = s.bread;
    if (k > 0)
        if (int rc = sweep_invert_ld(inv.data(), k, 0, k - 1, nullptr, const_last ? k - 1 : -1)) return rc;
    std::vector<double> t(static_cast<size_t>(k) * k, 0.0);
    V->assign(static_cast<size_t>(k) * k, 0.0);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            long double acc = 0;
            for (int l = 0; l < k; ++l) acc += static_cast<long double>(inv[static_cast<size_t>(i) * k + l]) * s.middle[static_cast<size_t>(l) * k + j];
            t[static_cast<size_t>(i) * k + j] = static_cast<double>(acc);
        }
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            long double acc = 0;
            for (int l = 0; l < k; ++l) acc += static_cast<long double>(t[static_cast<size_t>(i) * k + l]) * inv[static_cast<size_t>(l) * k + j];
            (*V)[static_cast<size_t>(i) * k + j] = static_cast<double>(acc);
        }
    return 0;
}
