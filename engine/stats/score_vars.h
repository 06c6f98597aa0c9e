// Score variables of the single-equation estimators: the score(newvar)
// option read and checked before the fit, and the variable made after it,
// "." outside the estimation sample and the unweighted score inside, kept
// in the dataset and named in e(scorevars).
//
// Needs: the option readers, name checks, the dataset store, e() results.
#pragma once
#include <string>
#include <vector>

#include "engine/stats/est_sample.h"

struct Tokenizer;
struct ParseRecord;

// score(name) with the given minimum abbreviation. name is left empty when
// the option is absent. 0; 198 for a name that is not one word, the name
// check's code, or 110 when the variable exists.
int score_var_option(Tokenizer *t, ParseRecord *rec, int minabbrev, std::string *name);

// Adds the double variable name with scores[i] at s.obs[i], divided by the
// row's weight when weighted_scores (the sandwich works on weighted
// scores; the user sees unweighted ones), and posts e(scorevars). 0, the
// variable creation's code or 950.
int score_var_store(const std::string &name, const EstSample &s, const std::vector<double> &scores,
                    bool weighted_scores);
