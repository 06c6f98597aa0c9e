// _predict: predictions after regress, logit and probit.
//
//   _predict [type] newvar [if] [in] [, xb pr stdp residuals hat
//            cooksd rstandard rstudent stdr stdf nooffset nolabel
//            constant(varname) rules asif]
//
// xb and stdp are defined wherever the regressors are; pr (the default
// after logit and probit) is the predicted probability; residuals (after
// regress) y - xb. The leverage (hat), Cook's distance and the standardized
// and studentized residuals are computed in the estimation sample from the
// unscaled (X'WX)^-1 with the mean squared error where their formulas
// put it, so a robust variance does not change them; they are refused
// after a weighted regression (stdp and hat excepted, 135) and after
// absorb(), whose group means they would leave out (198).
//
// After logit and probit, an observation whose value of a perfect
// predictor that the fit dropped (e(rules)) differs from the rule's gets
// no prediction; with rules it gets the outcome the rule decides, with
// asif the model's prediction.
//
// The new-variable set-up, estimation-matrix reading and missing-count note
// below are shared with the predictions after the ancillary-parameter models.
//
// Needs: the current estimation results, coefficient terms, the dataset
// store, the normal distribution.
#pragma once
#include <string>
#include <vector>

#include "engine/data/storage_type.h"

struct ParseRecord;

int predict_cmd(int mode);

// Name of the estimation-namespace matrix that keeps (X'WX)^-1 of a
// regression.
constexpr char PREDICT_XTX_INVERSE[] = "XtXi";

// Reads "[type] newvar" from the command line (type float unless a numeric
// type is named), checks the name is valid and new, and parses the rest as
// [if] [in] [, options] into rec. 0 or the error's return code.
int predict_parse_newvar(ParseRecord *rec, StorageType *type, std::string *name);

// Copies the estimation matrix name into out (row-major); false when absent.
bool predict_read_ematrix(const char *name, std::vector<double> *out, int *rows, int *cols);

// Adds the new variable and returns its index in *nv: 0 or var_add's code.
int predict_add_var(const std::string &name, StorageType type, int *nv);

// Prints "(n missing values generated)" when nmiss > 0.
void predict_note_missing(int nmiss);
