// The header above the coefficient table of the maximum-likelihood
// estimators: the title or a convergence note with the number of
// observations, then the model test (chi2 or F from e()), its p-value, the
// log likelihood and the pseudo R2, aligned so that the right-hand block
// starts at column 50 and ends at column 77.
//
// Needs: e() lookups of stored_results.h, the chi2 tail, the output
// primitives and number formats.
#pragma once
#include <cstdint>
#include <string>

// Iteration status of an estimator.
constexpr uint8_t EST_STATUS_CONVERGED_COEF = 1;
constexpr uint8_t EST_STATUS_CONVERGED_LL = 2;
constexpr uint8_t EST_STATUS_ITER_LIMIT = 3;
constexpr uint8_t EST_STATUS_QUESTIONABLE = 4;

// What the header reads of an estimator's iteration state.
struct EstHeaderState {
    double log_likelihood;
    double coef_tolerance;   // achieved
    double ll_tolerance;     // achieved
    int32_t nobs;
    int32_t iterations;
    uint8_t coef_tol_note;
    uint8_t ll_tol_note;
    uint8_t status;
    std::string criterion;   // "log likelihood", "log pseudolikelihood", ...
};

void esthdr_nobs_line(const EstHeaderState &st, const char *title);
void esthdr_model_test(const EstHeaderState &st);

// The header of a maximum-likelihood estimator that posted e(ll), e(N),
// e(ic), e(ml_state) and e(crittype): the title line, then the model test.
void esthdr_show_posted(const char *title);
