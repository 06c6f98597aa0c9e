// The quantile-regression solver: coefficients b minimising
// sum of w_i rho_q(y_i - x_i b), rho_q(u) = q u for u >= 0, (q - 1) u below,
// by a simplex on the linear-programming form. A basic solution fits k
// observations (the basis) exactly; each iteration takes the steepest
// improving edge (one basis observation leaves its zero residual) and the
// exact line search along it over the residuals' breakpoints, which picks
// the observation that enters the basis. Every iteration logs the
// objective; trace also shows the coefficients.
//
// Needs: the output primitives and number formats, Break polling.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr double QREG_ACCURACY_DEFAULT = 1e-10;
// The start retries raise the accuracy tenfold up to this.
constexpr double QREG_ACCURACY_MAX = 1e-5;
constexpr int QREG_START_TRIES = 5;

// Convergence codes.
constexpr int QREG_CONV_STOPPED = 0;
constexpr int QREG_CONV_OPTIMAL = 1;
constexpr int QREG_CONV_LIMIT = 3;

struct QregProblem {
    const double *x = nullptr;   // n rows of k columns
    const double *y = nullptr;
    const double *w = nullptr;   // null: all 1
    const int32_t *obs = nullptr;   // observation number of each row (for the basis list)
    size_t n = 0;
    int k = 0;
    double q = 0.5;
    double accuracy = QREG_ACCURACY_DEFAULT;
    int iterate = 0;
    bool trace = false;
    bool log = true;
};

struct QregResult {
    std::vector<double> b;       // k
    std::vector<double> g;       // k: sum over non-basis rows of w psi(sign) x
    std::vector<double> r;       // n residuals
    std::vector<int32_t> basis;  // rows, in basis position order
    double sum_adev = 0;
    double accuracy = 0;         // the accuracy used
    int convcode = QREG_CONV_STOPPED;
    int ic = 1;                  // the last iteration logged
};

// 0; 2001 when fewer than k independent rows exist; 491 after its message
// when no start fits its basis within the accuracy; the Break code.
int qreg_solve(const QregProblem &p, QregResult *res);
