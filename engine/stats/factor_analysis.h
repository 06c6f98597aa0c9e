// Factor analysis, the internal command behind the factor command:
//
//   factor_cmd8 varlist [weight] [if] [in] [, pf | pcf | ipf | ml | pc
//       factors(#) mineigen(#) citerate(#) protect(#) random covariance
//       noconstant means noformat notableout maximize-options]
//   factor_cmd8            (replay)
//
// forms the correlation matrix of the variables (for pc optionally the
// covariance or uncentred moment matrix), extracts factors by principal
// components, principal-component factors, principal factors (default),
// iterated principal factors or maximum likelihood, prints the eigenvalue
// and loadings tables, and leaves the results for rotation and scoring:
// the matrices "Co", "Mean", "SD", "Psi", "Psibest", "Ld" and "Ev" of the
// estimation namespace, the variable names in the pool object "Nam" and
// the fit's FactorRecord in the pool object "factor". r(N), r(k_f) and
// r(lambda1)..r(lambda13) are posted (ml adds its tests, factor_ml.h).
//
// Needs: the cross-product accumulator, the symmetric eigen routine, the
// sweep inverse, the matrix store, the pool and the r() results.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int EST_KIND_FACTOR = 7;

// Extraction methods (the record's method field).
constexpr int FACTOR_PC = 0;
constexpr int FACTOR_PCF = 1;
constexpr int FACTOR_PF = 2;
constexpr int FACTOR_ML = 3;
constexpr int FACTOR_IPF = 4;

// One entry of the "Nam" object.
constexpr int FACTOR_NAME_BYTES = 129;

// Saved in the pool as "factor" in the estimation namespace's kind.
struct FactorRecord {
    double mineigen = 0;
    double best = 0;            // lowest ML discrepancy seen
    double ll_0 = 0;            // ML: log likelihood of independence
    double N = 0;               // observations, or the frequency-weight total
    int32_t p = 0;              // variables analysed
    int32_t k = 0;              // factors retained
    int32_t k_rotated = 0;      // columns of the rotated loadings "L"
    int32_t method = FACTOR_PF;
    int32_t reserved = 0;
    int32_t score_cols = 0;     // columns of the scoring coefficients "B"
    int32_t rotated = 0;        // scoring works from "L" instead of "Ld"
    int32_t evaluations = 0;
    int32_t citerate = -1;      // -1: iterate until converged
    int32_t protect = 0;        // -1 random starts, n >= 1 restarts
    uint8_t covariance = 0;
    uint8_t aweights = 0;
    uint8_t format = 1;
    uint8_t constant = 1;
    uint8_t means = 0;
    uint8_t heywood = 0;        // a uniqueness was held at a bound
    uint8_t factors_defaulted = 0;
    uint8_t padding = 0;
};

// The record of the last fit, or null when there is none.
const FactorRecord *factor_record_fetch();
// Stores rec as the current record: 0 or 950.
int factor_record_store(const FactorRecord &rec);

// The variables' names as stored in "Nam" (empty when absent).
std::vector<std::string> factor_names_fetch();

// A p x c dense copy of an estimation-namespace matrix of the factor
// results; false when it is missing.
bool factor_matrix_fetch(const char *name, std::vector<double> *out, int *rows, int *cols);
// Stores a dense rows x cols array in the estimation namespace: 0 or 950.
int factor_matrix_put(const char *name, const std::vector<double> &a, int rows, int cols);

int factor_cmd(int mode);
