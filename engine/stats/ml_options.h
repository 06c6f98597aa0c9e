// The options-and-results record of the built-in iterative estimators and
// the parser of the options that steer the maximiser: iterate(#),
// tolerance(#), ltolerance(#), nrtolerance(#), nonrtolerance, trace,
// [no]log, offset(varname) and crittype(text).
//
// Needs: the option readers, the maxiter setting.
#pragma once
#include <cstdint>

struct ParseRecord;
struct Tokenizer;

constexpr int ML_ITERATE_MAX = 16000;
constexpr double ML_TOLERANCE_DEFAULT = 1e-4;
constexpr double ML_NRTOLERANCE_DEFAULT = 1e-5;
constexpr double ML_TOLERANCE_MAX = 0.1;
constexpr int ML_CRITERION_SIZE = 33;

// Convergence states.
constexpr uint8_t ML_STATE_COEF = 1;
constexpr uint8_t ML_STATE_LL = 2;
constexpr uint8_t ML_STATE_LIMIT = 3;
constexpr uint8_t ML_STATE_NOT_CONCAVE = 4;

struct MaximizeOpts {
    double maximum = 0;            // out: the final log likelihood
    double ll_0 = 0;
    double tolerance = ML_TOLERANCE_DEFAULT;
    double ltolerance = 0;
    double nrtolerance = ML_NRTOLERANCE_DEFAULT;   // negative: no gradient test
    int offset_var = 0;
    int k = 0;                     // parameters
    int max_iter = ML_ITERATE_MAX;
    int iterations = 0;            // out
    bool trace = false;
    bool log = true;
    bool stop_at_zero = false;
    bool tolerance_given = false, ltolerance_given = false;
    uint8_t state = 0;             // out
    bool crittype_given = false;
    char criterion[ML_CRITERION_SIZE] = "log likelihood";
    void *model = nullptr;         // the estimator's working data
};

// 0 or 198 after the message. ab_offset 0: no offset() option.
int maximize_opts_parse(Tokenizer *t, ParseRecord *rec, MaximizeOpts *o, int ab_offset);
// Under a robust variance the criterion becomes a pseudolikelihood unless
// crittype() named it.
void crit_name_pseudo(MaximizeOpts *o, bool robust);
