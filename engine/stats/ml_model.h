// The model that a command-language likelihood evaluator describes in the
// ML_* global macros, as the ml sum commands and mleval read it:
//
//   ML_n       number of equations            ML_samp  byte marker of the sample
//   ML_w       weight variable (optional)     ML_x#    variables of equation #
//   ML_xc#     defined: equation # has no constant
//
// An undefined ML_n or ML_samp is 304 and an unusable one 305, both "ml
// model not found"; an ML_samp that is not a byte variable prints the
// type-mismatch message first. Equation # has the columns of ML_x# (factor
// variables and interactions expanded, levels over the sample) and then
// `_cons` unless ML_xc# is defined; an equation without columns is 102,
// one with matsize columns or more 908.
//
// Needs: the macro store, variable lookup, the factor-variable term lists,
// the dataset cells.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/matrix/fv_termlist.h"

struct ParseRecord;

constexpr int ML_EQUATION_MAX = 999;   // largest equation number a command takes

struct MlEquation {
    FvToc toc;            // the columns of ML_x#
    bool has_cons = true;
    int k() const { return static_cast<int>(toc.columns.size()) + (has_cons ? 1 : 0); }
    // Column j at obs: missing ("." or above) where a member is missing.
    double value(int j, int obs) const;
    std::string name(int j) const;
};

// The key of an equation's global: stem and number ("ML_x", 2 -> ML_x2).
std::string ml_global_key(const char *stem, int e);
// A global holding a decimal integer (blanks around it allowed): true
// with its value; false when undefined or not an integer.
bool ml_global_int(const char *key, long *out);
// The existing variable a global names (abbreviated by the varabbrev
// setting): its number, 0 when the global is undefined, or a negated code.
int ml_global_var(const std::string &key);
// ML_n: 0, 304 or 305 (message written).
int ml_read_neq(int *neq);
// "equation # out of range" and 198 unless 1 <= e <= min(neq, 999).
int ml_check_equation(int e, int neq);
// ML_samp: its variable number, or a negated code (message written).
int ml_read_sample_var();
// ML_w: its variable number, 0 undefined, or a negated code.
int ml_read_weight_var();
// Observations with a nonzero marker and, when rec has an if condition,
// where it holds. 0 or the condition's failure code.
int ml_sample(int samp_var, ParseRecord *rec, std::vector<int> *obs);
// Loads equation e with its levels over the observations obs. 0, 102,
// 908 or the variable-list parser's code.
int ml_load_equation(int e, const std::vector<int> &obs, MlEquation *eq);
// The equation's column names (no equation names).
void ml_equation_stripe(const MlEquation &eq, std::vector<std::string> *names);

// Stores rows x cols of the row-major array a (leading dimension ld) as a
// plain matrix with the given names (symmetric when sym), replacing a
// matrix or scalar of that name. 0 or 950 (nothing left stored).
int ml_store_matrix(const char *name, const double *a, int ld, int rows, int cols, bool sym,
                    const std::vector<std::string> &row_names, const std::vector<std::string> &col_names);
