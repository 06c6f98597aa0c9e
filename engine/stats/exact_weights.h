// The frequency factors of the exact enumeration: the number of ways
// C(w, y) that y successes arise among w tied observations (exact logistic
// regression), or the Poisson factor e^y / y! of the exposure e (exact
// Poisson regression); how they are formed step by step within one node's
// expansion, the limits with their messages, and the scaling of the
// output. Logistic frequencies are carried scaled by 2^-1022 (the root's
// frequency) so that long products stay representable; the output undoes
// the scaling by rounding when every frequency stayed at most 1, else
// r(scale) tells the caller the factor.
//
// Needs: num_lngamma, safe_ln, safe_exp, round_to_unit, the output
// primitives.
#pragma once

struct ExactRun;
struct ExactNode;

constexpr int EXACT_FACTOR_TABLE_MAX = 100;

// The factor table: 0 or 459 (a Poisson event total too large).
int exact_weights_init(ExactRun *run, double largest_weight, double total_events);
double exact_root_frequency(const ExactRun *run);

// The factors of the outcome values of one observation within one node's
// expansion.
struct ExactFactors {
    int m = 0;            // the largest outcome value
    double factor = 1;    // logistic: C(m, y) of the current y
    double E = 0, I = 0, H = 0;
    double exposure = 0;  // Poisson
    double A = 1;         // Poisson: exposure^y
    double events = 0;    // Poisson: the group's event target (messages)
};
void exact_factors_start(const ExactRun *run, ExactFactors *f, double weight, int m, double exposure,
                         double events);
// target += the factor of y times source. 0 or 459.
int exact_frequency_update(ExactRun *run, ExactFactors *f, int y, ExactNode *target, double source);
// After outcome y < m: the factor of y + 1. 0 or 459.
int exact_factors_next(ExactRun *run, ExactFactors *f, int y);

// The output frequency of a node, and whether r(scale) is to be posted.
double exact_output_frequency(const ExactRun *run, double frequency);
bool exact_output_scaled(const ExactRun *run);
double exact_output_scale(const ExactRun *run);
