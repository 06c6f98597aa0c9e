#include "engine/expr/num_elementary.h"

#include <cmath>

double dbl_abs(double x) { return x < 0 ? -x : x; }

double dbl_sign_transfer(double a, double b) {
    double m = dbl_abs(a);
    return b < 0 ? -m : m;
}

double dbl_min(double a, double b) { return a < b ? a : b; }

double dbl_max(double a, double b) { return a < b ? b : a; }

int32_t dbl_to_int(double x) { return static_cast<int32_t>(x); }

double dbl_trunc(double x) { return static_cast<double>(static_cast<int32_t>(x)); }

int32_t int_mod(int32_t a, int32_t b) { return a - b * (a / b); }

double poly_horner(const double *c, const int32_t *n, const double *x) {
    double r = c[*n - 1];
    for (int32_t i = *n - 2; i >= 0; --i) r = r * *x + c[i];
    return r;
}

double normal_quantile_start(const double *p) {
    // Odeh and Evans (AS 70), ascending powers of y.
    static constexpr double num[5] = {-0.322232431088, -1.0, -0.342242088547, -0.0204231210245,
                                      -0.453642210148e-4};
    static constexpr double den[5] = {0.0993484626060, 0.588581570495, 0.531103462366,
                                      0.103537752850, 0.38560700634e-2};
    static constexpr int32_t terms = 5;
    double sign = *p <= 0.5 ? -1 : 1;
    double z = *p <= 0.5 ? *p : 1 - *p;
    double y = std::sqrt(-2 * std::log(z));
    return sign * (y + poly_horner(num, &terms, &y) / poly_horner(den, &terms, &y));
}
