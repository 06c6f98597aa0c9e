// The coefficient table of the single-equation estimators over plain
// variable lists: a 78-column table with a 12-column label, the
// coefficient, its standard error, the t or z statistic, its two-sided
// p-value and the confidence interval at the requested level (or
// exponentiated coefficients under an eform title, or the standardized
// coefficients in place of the interval). A coefficient with a
// zero variance that was dropped as collinear shows "(omitted)".
//
// Needs: the output primitives, number formats, the t and normal tails.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CoefTable {
    const std::vector<std::string> *names = nullptr;
    const double *b = nullptr;
    const double *V = nullptr;           // k x k, row-major
    const uint8_t *omitted = nullptr;    // per coefficient, or null
    int k = 0;
    double df = -1;                      // residual df; negative: normal (z)
    double level = 95;
    const char *depvar = "";
    const char *title = "Coef.";
    const char *vcetype = "";            // shown above "Std. Err."
    bool eform = false;                  // exponentiate; "_cons" not shown
    const double *beta = nullptr;        // standardized coefficients in place of the interval
};

// 0 or the Break state.
int coef_table_plain(const CoefTable &t);
