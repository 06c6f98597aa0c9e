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

double students_t_cdf(double df, double t) {
    return guarded([&] { return bm::cdf(bm::students_t_distribution<double>(df), t); });
}

double noncentral_t_cdf(double df, double np, double t) {
    return guarded([&] { return bm::cdf(bm::non_central_t_distribution<double>(df, np), t); });
}
double noncentral_t_tail(double df, double np, double t) {
    return guarded(
        [&] { return bm::cdf(bm::complement(bm::non_central_t_distribution<double>(df, np), t)); });
}
double noncentral_t_pdf(double df, double np, double t) {
    return guarded([&] { return bm::pdf(bm::non_central_t_distribution<double>(df, np), t); });
}
double noncentral_t_quantile(double df, double np, double p) {
    return guarded([&] { return bm::quantile(bm::non_central_t_distribution<double>(df, np), p); });
}
double noncentral_t_tail_quantile(double df, double np, double p) {
    return guarded([&] {
        return bm::quantile(bm::complement(bm::non_central_t_distribution<double>(df, np), p));
    });
}

double noncentral_chi2_cdf(double df, double np, double x) {
    return guarded([&] { return bm::cdf(bm::non_central_chi_squared_distribution<double>(df, np), x); });
}
double noncentral_chi2_tail(double df, double np, double x) {
    return guarded([&] {
        return bm::cdf(bm::complement(bm::non_central_chi_squared_distribution<double>(df, np), x));
    });
}
double noncentral_chi2_pdf(double df, double np, double x) {
    return guarded([&] { return bm::pdf(bm::non_central_chi_squared_distribution<double>(df, np), x); });
}
double noncentral_chi2_quantile(double df, double np, double p) {
    return guarded(
        [&] { return bm::quantile(bm::non_central_chi_squared_distribution<double>(df, np), p); });
}
double noncentral_chi2_tail_quantile(double df, double np, double p) {
    return guarded([&] {
        return bm::quantile(bm::complement(bm::non_central_chi_squared_distribution<double>(df, np), p));
    });
}

double noncentral_beta_cdf(double a, double b, double np, double x) {
    return guarded([&] { return bm::cdf(bm::non_central_beta_distribution<double>(a, b, np), x); });
}
double noncentral_beta_pdf(double a, double b, double np, double x) {
    return guarded([&] { return bm::pdf(bm::non_central_beta_distribution<double>(a, b, np), x); });
}
double noncentral_beta_quantile(double a, double b, double np, double p) {
    return guarded([&] { return bm::quantile(bm::non_central_beta_distribution<double>(a, b, np), p); });
}
double noncentral_f_cdf(double df1, double df2, double np, double f) {
    return guarded([&] { return bm::cdf(bm::non_central_f_distribution<double>(df1, df2, np), f); });
}
double noncentral_f_tail(double df1, double df2, double np, double f) {
    return guarded([&] {
        return bm::cdf(bm::complement(bm::non_central_f_distribution<double>(df1, df2, np), f));
    });
}
double noncentral_f_pdf(double df1, double df2, double np, double f) {
    return guarded([&] { return bm::pdf(bm::non_central_f_distribution<double>(df1, df2, np), f); });
}
double noncentral_f_quantile(double df1, double df2, double np, double p) {
    return guarded(
        [&] { return bm::quantile(bm::non_central_f_distribution<double>(df1, df2, np), p); });
}
double noncentral_f_tail_quantile(double df1, double df2, double np, double p) {
    return guarded([&] {
        return bm::quantile(bm::complement(bm::non_central_f_distribution<double>(df1, df2, np), p));
    });
}
