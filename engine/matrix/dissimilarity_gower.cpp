#include <cmath>
#include <vector>

#include "console/frontend.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/break_poll.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

bool present(double x) { return x < MissingValue::DOUBLE_DOT; }

// One pair's share of difference on a binary attribute: x nonzero and y
// zero, or x zero and y one.
bool binary_differs(double x, double y) { return (x != 0 && y == 0) || (x == 0 && y == 1); }

}  // namespace

int dissim_gower(std::vector<double> *out, const DissimData &data, bool by_observations) {
    const int n = data.n, m = data.m;
    // Binary flags belong to the variables: attributes in observations
    // mode, objects in variables mode.
    const int nflags = by_observations ? m : n;
    std::vector<char> binary(static_cast<size_t>(nflags), 1);
    for (int f = 0; f < nflags; ++f) {
        const int len = by_observations ? n : m;
        for (int t = 0; t < len; ++t) {
            const double x = by_observations ? data.x(t, f) : data.x(f, t);
            if (present(x) && x != 0 && x != 1) {
                binary[static_cast<size_t>(f)] = 0;
                break;
            }
        }
    }
    std::vector<double> range(static_cast<size_t>(m), system_missing);
    for (int k = 0; k < m; ++k) {
        if (by_observations && binary[static_cast<size_t>(k)]) continue;
        double lo = system_missing, hi = -system_missing;
        for (int i = 0; i < n; ++i) {
            const double x = data.x(i, k);
            if (!present(x)) continue;
            if (x < lo) lo = x;
            if (x > hi) hi = x;
            range[static_cast<size_t>(k)] = hi - lo;
        }
    }
    int poll = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const bool pair_binary = !by_observations && binary[static_cast<size_t>(i)] && binary[static_cast<size_t>(j)];
            double s = 0;
            int count = 0;
            for (int k = 0; k < m; ++k) {
                if (break_poll(&poll)) {
                    if (out_break) return 1;
                }
                const double a = data.x(i, k), b = data.x(j, k);
                if (!present(a) || !present(b)) continue;
                ++count;
                const bool is_binary = by_observations ? binary[static_cast<size_t>(k)] != 0 : pair_binary;
                if (is_binary) {
                    if (binary_differs(a, b)) s += 1;
                } else if (range[static_cast<size_t>(k)] != 0) {
                    s += std::fabs(b - a) / range[static_cast<size_t>(k)];
                }
            }
            (*out)[static_cast<size_t>(i) * n + j] = count == 0 ? system_missing : s / count;
        }
    return 0;
}
