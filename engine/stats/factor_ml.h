// Maximum-likelihood factor analysis and its likelihood-ratio tests.
//
// Given the p x p correlation matrix and starting uniquenesses, finds the
// uniquenesses ψ that minimise the discrepancy
//   F = Σ_{j>=k} (θ_j - ln θ_j - 1),  θ the eigenvalues of Ψ^-½ R Ψ^-½,
// by Newton steps on the expected Hessian, each step scaled so that every
// ψ_i stays in [0, 1] (a ψ_i held at a bound is a Heywood case). The
// loadings are Ψ^½ W_k diag(√max(θ_j - 1, 0)). The number of factors is
// cut to the identification bound, and again when a run with defaulted
// factors does not converge in 25 iterations. protect(#) restarts from
// random points and keeps the best maximum; random starts at one.
//
// The maximum (-F N/2) and the convergence state are kept in the pool
// object "facml" for replay. r(ll), r(ll_0), r(chi2_0), r(df_0), r(chi2_1),
// r(df_1) (and r(protect_multiple)) are posted.
//
// Needs: the Newton maximiser, the symmetric eigen routine, the sweep
// inverse, the random-number generators, chi2_tail.
#pragma once
#include <vector>

struct FactorRecord;
struct MaximizeOpts;

constexpr int FACTOR_ML_LIMITED_ITER = 25;
constexpr int FACTOR_ML_PROTECT_ITER = 1000;

// f_bound: min(p, observations of the range - 1). On return rec->k (and k
// rotated) is the number of factors fitted, psi the uniquenesses, ld the
// p x k loadings and ev the k factor variances followed by missing values.
// 0, a positive failure code, or the Break code.
int factor_ml_fit(FactorRecord *rec, MaximizeOpts *mo, const std::vector<double> &co, int f_bound,
                  std::vector<double> *psi, std::vector<double> *ld, std::vector<double> *ev, int *differing);

// After the eigenvalue table: ll_0, the tests and the r() results.
int factor_ml_report(FactorRecord *rec, const MaximizeOpts &mo, const std::vector<double> &co, bool notable,
                     int differing);

// The tests of the saved results, for replay.
int factor_ml_replay_tests(const FactorRecord &rec);
