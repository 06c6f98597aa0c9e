// Frequency factors and scaling of the exact enumeration (see the header).
#include "engine/stats/exact_weights.h"

#include <cmath>
#include <cstdio>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_round.h"
#include "engine/interp/output_prims.h"
#include "engine/stats/exact_network.h"

namespace {

const double kOverflow = std::ldexp(1.0, 1023);
const double kLeastNormal = std::ldexp(1.0, -1022);
const double kLnMax = std::log(std::ldexp(1.0, 1023) - std::ldexp(1.0, 970));

int fail(const char *first, const char *second) {
    out_class = OUT_ERROR;
    out_tagl(first);
    out_tagl(second);
    out_tagl("\n");
    out_flush();
    return EXACT_RC_ARITHMETIC;
}

int table_size(const ExactRun *run) { return static_cast<int>(run->weights.table.size()); }

int exposure_fail(const char *head, double e, int y) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "scaled exposure %12.4g raised to the power of %d{p_end}", e, y);
    return fail(head, buf);
}

}  // namespace

int exact_weights_init(ExactRun *run, double largest_weight, double total_events) {
    ExactWeights &w = run->weights;
    w.ln_max = kLnMax;
    w.table.clear();
    if (!run->poisson) {
        const double m = std::floor(largest_weight);
        const int n = m < EXACT_FACTOR_TABLE_MAX ? static_cast<int>(m > 0 ? m : 0) : EXACT_FACTOR_TABLE_MAX;
        for (int l = 0; l < n; ++l) w.table.push_back(l == 0 ? 0.0 : std::log(l + 1.0));
        return 0;
    }
    if (num_lngamma(total_events + 1) > kLnMax) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%12.8g", total_events);
        out_class = OUT_ERROR;
        out_tagl("{error}{p}total number of events, ");
        out_tagl(buf);
        return fail(", is ", "too large for an exact Poisson model{p_end}");
    }
    const double t1 = std::floor(total_events + 1);
    const int n = t1 < EXACT_FACTOR_TABLE_MAX ? static_cast<int>(t1 > 0 ? t1 : 0) : EXACT_FACTOR_TABLE_MAX;
    double lsum = 0;
    for (int k = 0; k < n; ++k) {
        if (k >= 2) lsum += std::log(static_cast<double>(k));
        w.table.push_back(k < 2 ? 1.0 : std::exp(lsum));
    }
    return 0;
}

double exact_root_frequency(const ExactRun *run) { return run->poisson ? 0.0 : kLeastNormal; }

void exact_factors_start(const ExactRun *run, ExactFactors *f, double weight, int m, double exposure,
                         double events) {
    *f = ExactFactors{};
    f->m = m;
    f->factor = 1;
    f->exposure = exposure;
    f->events = events;
    if (!run->poisson && m >= 2) {
        f->E = num_lngamma(weight + 1);
        f->I = 0;
        f->H = f->E;
    }
}

int exact_frequency_update(ExactRun *run, ExactFactors *f, int y, ExactNode *target, double source) {
    if (!run->poisson) {
        target->frequency += f->factor * source;
        if (source >= kOverflow || !std::isfinite(target->frequency))
            return fail("{error}{p}frequency counter overflowed; ", "computations cannot continue{p_end}");
        if (target->frequency > run->cond.largest_frequency) run->cond.largest_frequency = target->frequency;
        return 0;
    }
    const double lg = num_lngamma(y + 1.0);
    if (lg > run->weights.ln_max) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%12.8g", f->events);
        out_class = OUT_ERROR;
        out_tagl("{error}{p}total number of events (");
        out_tagl(buf);
        return fail(") ", "is too large for an exact Poisson model{p_end}");
    }
    double D = y < table_size(run) ? run->weights.table[static_cast<size_t>(y)] : std::exp(lg);
    if (f->exposure != 0) {
        D /= f->A;
        if (D >= kOverflow || !std::isfinite(D))
            return exposure_fail("{error}{p}frequency counter overflowed when dividing by ", f->exposure, y);
        if (D <= kLeastNormal)
            return exposure_fail("{error}{p}frequency counter underflowed when dividing by ", f->exposure, y);
    }
    // A source of 0 is the root, whose frequency stands for 1.
    target->frequency += (source == 0 ? 1.0 : source) / D;
    return 0;
}

int exact_factors_next(ExactRun *run, ExactFactors *f, int y) {
    if (run->poisson) {
        if (f->exposure == 0) return 0;
        f->A *= f->exposure;
        if (f->A >= kOverflow || !std::isfinite(f->A))
            return exposure_fail("{error}{p}relative weights overflowed; ", f->exposure, y);
        if (f->A <= kLeastNormal) return exposure_fail("{error}{p}relative weights underflowed; ", f->exposure, y);
        return 0;
    }
    const int m = f->m;
    if (y >= m - 1) {
        f->factor = 1;
        return 0;
    }
    const int n = table_size(run);
    f->I += y < n ? run->weights.table[static_cast<size_t>(y)] : safe_ln(y + 1.0);
    f->H -= m - y - 1 < n ? run->weights.table[static_cast<size_t>(m - y - 1)] : safe_ln(static_cast<double>(m - y));
    f->factor = safe_exp(f->E - f->I - f->H);
    if (f->factor >= kOverflow)
        return fail("{error}{p}frequency counter overflowed; ", "computations cannot continue{p_end}");
    return 0;
}

bool exact_output_scaled(const ExactRun *run) { return !run->poisson && run->cond.largest_frequency > 1; }

double exact_output_scale(const ExactRun *) { return 1 / kLeastNormal; }

double exact_output_frequency(const ExactRun *run, double frequency) {
    if (run->poisson || exact_output_scaled(run)) return frequency;
    return round_to_unit(frequency * exact_output_scale(run), 1.0);
}
