// Questions about whole stripes that estimation and margins ask: how the
// elements group into terms (consecutive elements of one equation and one
// term form a run), how many elements of a run are omitted, how many levels
// its term has, where each element sits as (equation, term), whether two
// elements are the same, and which names a stripe holds.
//
// Elements are read through the stripe-element parser; a stored name that
// does not parse counts as a plain name. An element is omitted when it
// carries "o" or is the base level of a factor.
//
// Needs: the stripe store and the stripe-element parser.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stripe_spec.h"

// The elements of a stripe as parsed parts, equation included.
std::vector<MatStripeSpec> stripe_specs(const Stripe &s);
bool stripe_spec_omitted(const MatStripeSpec &spec);

// Each writes one entry per run into out and returns the number of runs.
int matstripe_term_size(const Stripe &s, std::vector<double> *out);
int matstripe_term_omit(const Stripe &s, std::vector<double> *out);
int matstripe_term_levels(const Stripe &s, std::vector<double> *out);
// (equation number, term number within the equation), both from 1.
void matstripe_term_index(const Stripe &s, std::vector<std::pair<int, int>> *out);

// 0 when element i of a and element j of b are the same (equations alone
// with eq_only); -1 when they are the same but only j is omitted; another
// non-zero value otherwise, also for indexes outside the stripes.
int matstripe_element_compare(const Stripe &a, int i, const Stripe &b, int j, bool eq_only);

// The names of the stripe's terms other than "_cons", each once in order of
// first appearance, then extra when given: 0, or 9999 for an extra name over
// STRIPE_NAME_MAX bytes.
int matstripe_name_list(const Stripe &s, const char *extra, std::vector<std::string> *out);

// Marks element e omitted, rewriting its name ("x" -> "o.x", "2.a" ->
// "2o.a"); the previous flag.
bool stripe_elem_mark_omitted(StripeElem *e);

// The factor variables of the stripe, each once, in the order they first
// appear (alone or in an interaction).
std::vector<std::string> stripe_factor_names(const Stripe &s);
// Posts e(asbalanced) and e(asobserved): the factor variables whose
// characteristic _fv_design says so. 0 or 950.
int matstripe_post_fv_design(const Stripe &s);
// Keeps a copy of the value label of every factor variable that has one
// (pool kind STRIPE_KEPT_LABEL_KIND, under the variable's name), so that
// displays of the results can label levels later: 0 or 950.
constexpr int STRIPE_KEPT_LABEL_KIND = 60;
int matstripe_keep_fv_labels(const Stripe &s);
