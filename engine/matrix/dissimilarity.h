// Dissimilarities between the observations of the dataset or between its
// variables, under twenty-four measures: the measure vocabulary (shared
// with the cluster commands), the kernels, and the subcommand
//
//   matrix dissimilarity D = [varlist] [if] [in] [, variables observations
//       names(var) allbinary proportions dissim(standard|oneminus)
//       s2d(standard|oneminus) measure]
//
// which stores D as a packed symmetric plain matrix named obs# (or by the
// names() variable, or by the variables). D is replaced only on success.
//
// Needs: the parse record and options, the dataset, the matrix store.
#pragma once

#include <vector>

// Measure codes.
enum DissimMeasure {
    DISSIM_KULCZYNSKI = 1, DISSIM_ANDERBERG, DISSIM_HAMANN, DISSIM_MATCHING, DISSIM_JACCARD,
    DISSIM_RUSSELL, DISSIM_DICE, DISSIM_ANTIDICE, DISSIM_ROGERS, DISSIM_SNEATH, DISSIM_OCHIAI,
    DISSIM_YULE, DISSIM_GOWER2, DISSIM_PEARSON, DISSIM_CORRELATION, DISSIM_ANGLE,
    DISSIM_MINKOWSKI, DISSIM_MINKOWSKI_POWER, DISSIM_L1, DISSIM_L2, DISSIM_L2SQUARED,
    DISSIM_LINF, DISSIM_CANBERRA, DISSIM_GOWER
};

enum class DissimConversion { none, standard, oneminus };

// Reads at most one measure option of cmd_parse (consuming it): code 20
// when none unless required (198). check_two: nvars below two refuses the
// similarity measures and Gower with their message. 0 or 198.
int dissim_measure_parse(int *code, double *power, bool required, bool check_two, int nvars,
                         bool *is_dissimilarity);

// The data as the kernels see it: n objects (observations, or variables in
// variables mode) by m attributes, row-major; missing values are at or
// above system missing.
struct DissimData {
    int n = 0, m = 0;
    std::vector<double> v;
    double x(int i, int k) const { return v[static_cast<size_t>(i) * m + k]; }
};

// Fills the n x n row-major result (symmetric on return). by_observations
// matters to Gower only. 0, 198 (Minkowski power below 1) or the Break
// code.
int dissim_compute(std::vector<double> *out, const DissimData &data, int code, double power,
                   bool by_observations, bool proportions, DissimConversion conversion);

// Gower's mixed-data dissimilarity into the upper triangle of out (n x n,
// zero-filled). A variable whose present values are all 0 or 1 is binary;
// each attribute's range is taken over the objects, so the range vector
// has one entry per attribute. 0 or the Break code.
int dissim_gower(std::vector<double> *out, const DissimData &data, bool by_observations);

// One pair's measure for every code but Gower: x and y hold the m attribute
// values of the two objects; prop_x and prop_y take the binary measures'
// values of that side as proportions rather than presence. A missing value
// on either side gives missing (it is not a number to measure with). The
// Minkowski power must be at least 1 (the caller checks).
double dissim_pair(const double *x, const double *y, int m, int code, double power, bool prop_x, bool prop_y);

int matrix_dissimilarity_cmd();
