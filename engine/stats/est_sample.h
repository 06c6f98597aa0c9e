// The estimation sample of the built-in single-equation estimators and the
// bookkeeping they share:
//
// - est_sample_build reads the parsed varlist (dependent variable first,
//   time-series operators allowed), the if and in clauses, the weight and a
//   cluster variable into dense arrays: the observations where any of them
//   is missing leave the sample (a string cluster variable groups by its
//   text, the empty text missing); weights follow the engine's rules (401 for
//   a noninteger frequency weight, 402 for a negative one), aweights and
//   pweights are scaled to sum to the number of observations;
// - est_sample_collinear finds regressors that are linear combinations of
//   the constant and the earlier ones and notes each one;
// - est_post replaces the current estimation results: the marker "(e)"
//   written through the dataset's typed store, "_b" and "VCE" in the
//   estimation namespace with the coefficient names, and e(N).
//
// Needs: the parse record, the dataset store, the sweep kernel, the matrix
// store and stripes, e() results.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ParseRecord;

// Estimation kinds set by the estimators here (what replay, predict and test
// read back).
constexpr int EST_KIND_REGRESS = 1;
constexpr int EST_KIND_PROBIT = 3;
constexpr int EST_KIND_LOGIT = 4;
constexpr int EST_KIND_REGRESS_ROBUST = 20;
constexpr int EST_KIND_IVREGRESS = 26;

// "(e)": the hidden e(sample) variable.
constexpr char EST_SAMPLE_VAR[] = "(e)";

struct EstSample {
    std::vector<int32_t> obs;        // observation numbers, increasing
    std::vector<double> y;
    std::vector<double> x;           // obs rows of k columns, constant last
    std::vector<double> w;           // empty without weights
    std::vector<double> offset;      // empty without an offset
    std::vector<int32_t> group;      // cluster of each row (0-based); empty without
    int32_t n_groups = 0;
    int k = 0;                       // columns including the constant
    bool has_cons = true;
    int weight_kind = 0;             // WEIGHT_* bit, 0 without weights
    int64_t fw_total = 0;            // sum of frequency weights
    double n_eff = 0;                // N: rows, or the sum of frequency weights
    std::vector<std::string> names;  // coefficient names, "_cons" last
    std::vector<uint8_t> omitted;    // per column: dropped as collinear
    std::string depvar;
};

// Reads the line of a by-able likelihood estimator into rec: [varlist] [if]
// [in] [weight] [, options], time-series operators allowed, factor
// variables with fv, weights of weight_mask. Under by each group reads the
// same options afresh, and a line without a variable list (a replay) is
// refused with 190. 0 or the parse's code.
int est_parse_byable(ParseRecord *rec, int weight_mask, bool fv);

// The varlist of rec (y first, then the regressors), columns from index
// first_x; cluster_var and offset_var 0 for none. A factor-variable list
// is expanded into its columns over the sample; its base and omitted
// columns stay as zeros with their omitted mark set and their stripe names
// ("1b.grp", "o.x"). 0, 2000 (no observations, reported),
// 401/402, or the Break code.
int est_sample_build(ParseRecord *rec, int first_x, bool has_cons, int cluster_var, EstSample *s,
                     int offset_var = 0);

// The weighted X'X (k x k) of the sample.
void est_sample_xtx(const EstSample &s, std::vector<double> *xtx);

// "note: name omitted because of collinearity".
void est_note_collinear(const char *name);

// Marks collinear columns in s->omitted and prints a note for each. With
// drop, the columns leave x, names and k (the estimators that refit without
// them); else they stay marked. Returns the number found.
int est_sample_collinear(EstSample *s, bool drop);

// Removes the columns marked in s->omitted from x, names and k.
void est_sample_drop_marked(EstSample *s);

// b and V of the fitted columns of s laid out over the names of layout (a
// superset in the same order), zeros elsewhere.
void est_expand_to(const std::vector<std::string> &layout, const EstSample &s, const std::vector<double> &b,
                   const std::vector<double> &V, std::vector<double> *bo, std::vector<double> *Vo);

// Clears the current results and posts b (1 x k), V (k x k), the
// coefficient names, the sample marker, e(N), e(depvar), e(cmd), the weight
// macros and the kind. 0 or 950 (results cleared).
int est_post(const EstSample &s, const std::vector<double> &b, const std::vector<double> &V,
             const char *cmd, int kind, ParseRecord *rec);

// e() posting that clears the results on failure: 0 or 950.
// Adds the e(sample) marker, a byte variable that outlives the command:
// 0 with its variable number in *marker, or the failure code.
int est_marker_add(int *marker);
int est_put_scalar(const char *name, double x);
int est_put_macro(const char *name, const char *text);
