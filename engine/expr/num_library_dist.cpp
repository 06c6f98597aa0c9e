#include "engine/expr/num_library_dist.h"

#include <boost/math/distributions/complement.hpp>
#include <boost/math/distributions/non_central_beta.hpp>
#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace {

namespace bm = boost::math;

// Any exception, and a value that is not finite, is the library's error.
template <class F>
double guarded(F f) {
    try {
        const double r = f();
        return std::isfinite(r) ? r : -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace

double bm_t_cdf(double df, double t) {
    return guarded([&] { return bm::cdf(bm::students_t_distribution<double>(df), t); });
}

double bm_nt_cdf(double df, double np, double t) {
    return guarded([&] { return bm::cdf(bm::non_central_t_distribution<double>(df, np), t); });
}
double bm_nt_cdf_upper(double df, double np, double t) {
    return guarded(
        [&] { return bm::cdf(bm::complement(bm::non_central_t_distribution<double>(df, np), t)); });
}
double bm_nt_pdf(double df, double np, double t) {
    return guarded([&] { return bm::pdf(bm::non_central_t_distribution<double>(df, np), t); });
}
double bm_nt_quantile(double df, double np, double p) {
    return guarded([&] { return bm::quantile(bm::non_central_t_distribution<double>(df, np), p); });
}
double bm_nt_quantile_upper(double df, double np, double p) {
    return guarded([&] {
        return bm::quantile(bm::complement(bm::non_central_t_distribution<double>(df, np), p));
    });
}

double bm_nchi2_cdf(double df, double np, double x) {
    return guarded([&] { return bm::cdf(bm::non_central_chi_squared_distribution<double>(df, np), x); });
}
double bm_nchi2_cdf_upper(double df, double np, double x) {
    return guarded([&] {
        return bm::cdf(bm::complement(bm::non_central_chi_squared_distribution<double>(df, np), x));
    });
}
double bm_nchi2_pdf(double df, double np, double x) {
    return guarded([&] { return bm::pdf(bm::non_central_chi_squared_distribution<double>(df, np), x); });
}
double bm_nchi2_quantile(double df, double np, double p) {
    return guarded(
        [&] { return bm::quantile(bm::non_central_chi_squared_distribution<double>(df, np), p); });
}
double bm_nchi2_quantile_upper(double df, double np, double p) {
    return guarded([&] {
        return bm::quantile(bm::complement(bm::non_central_chi_squared_distribution<double>(df, np), p));
    });
}

double bm_ncf_quantile(double df1, double df2, double np, double p) {
    return guarded([&] {
        // The F distribution's own checks (finite positive degrees of
        // freedom, finite np >= 0) come first.
        bm::non_central_f_distribution<double> check(df1, df2, np);
        (void)check;
        const double x = bm::quantile(bm::non_central_beta_distribution<double>(df1 / 2, df2 / 2, np), p);
        if (x == 1) return -1.0;
        return (df2 / df1) * x / (1 - x);
    });
}

double bm_t_quantile(double df, double p, double fallback) {
    try {
        if (p == 0.5) return 0;
        const double r = bm::quantile(bm::students_t_distribution<double>(df), p);
        return std::isfinite(r) ? r : fallback;
    } catch (...) {
        return fallback;
    }
}

double bm_nchi2_find_nc(double df, double x, double p) {
    return guarded([&] { return bm::non_central_chi_squared_distribution<double>::find_non_centrality(df, x, p); });
}
