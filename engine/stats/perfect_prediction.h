// The perfect-prediction rules of the binary-outcome models: a regressor
// that, away from one value, meets only one outcome is dropped together
// with the observations away from that value (with a note), and a regressor
// that separates the outcomes completely ends the fit. The search repeats
// until a pass over the regressors applies no rule.
//
// Needs: the estimation sample (y already 0/1, constant last), the output
// primitives, number formats.
//
// Each decision is kept as a rule and posted as e(rules), one row per rule
// named by its variable: type (1 the regressor away from value predicts
// the outcome, 2 the outcome is the regressor above value, 3 below it, 4 a
// collinear regressor dropped), value, outcome (1 success, 0 failure, -1
// for types 2 and 3) and the number of observations dropped. Without rules
// e(rules) is one row of zeros. predict reads the rules back to leave out,
// or decide, the observations that the fit did not use.
#pragma once

#include <string>
#include <vector>

#include "engine/stats/est_sample.h"

struct PerfectRule {
    std::string name;    // the regressor
    double value = 0;
    int type = 0;        // PERFECT_RULE_*
    int outcome = 0;     // 1 success, 0 failure, -1 for above and below
    int dropped = 0;     // observations taken out of the sample
};

constexpr int PERFECT_RULE_AWAY = 1;
constexpr int PERFECT_RULE_ABOVE = 2;
constexpr int PERFECT_RULE_BELOW = 3;
constexpr int PERFECT_RULE_COLLINEAR = 4;

// 0; 2000 after the note that a regressor predicts the data perfectly or
// that the outcome does not vary; 102 when no regressor and no constant
// remain. The rules applied are appended to rules when given.
int perfect_prediction_rules(EstSample *s, std::vector<PerfectRule> *rules = nullptr);

// The note of one rule, as the fit prints it (collinear ones as the
// omission note).
void perfect_rule_note(const PerfectRule &r);

// e(rules) from rules, or r(rules) when eresult is false. 0 or 950 (e()
// results cleared).
int perfect_rules_post(const std::vector<PerfectRule> &rules, bool eresult = true);

// The rules of e(rules) (none when absent or a row of zeros).
void perfect_rules_read(std::vector<PerfectRule> *rules);

// "outcome does not vary; remember: ..." and 2000.
int outcome_does_not_vary();
