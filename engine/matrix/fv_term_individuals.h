// The individuals side of _fv_term_info: a variable list checked against
// the covariates named by a matrix's column stripe (the coefficient stripe
// when no matrix is named). With tsrestripe, operated covariates in that
// stripe are renamed to temporary variables holding their values; with
// fvrestripe, a factor's elements become indicator variables of each of
// its levels, so the stripe names only plain variables.
//
// Needs: the term list and its temporary variables (fvrevar_term), the
// stripe store and the stripe-element parser.
#pragma once
#include <string>
#include <vector>

#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stripe_spec.h"

struct ParseRecord;

struct FvIndividuals {
    std::string matrix;                 // "" for the coefficient stripe
    Stripe stripe;
    std::vector<MatStripeSpec> specs;
    bool tsrestripe = false;
    bool fvrestripe = false;
};

// One posted indicator of fvrestripe: its variable and its level's mean.
struct FvRestriped {
    std::string name;
    double mean;
};

// Loads the stripe: 0, 301 without a coefficient stripe, 111 "matrix not
// found" for a named matrix that does not exist.
int fvind_load(FvIndividuals *ind);
// Writes the (renamed) stripe back: 0 or 950.
int fvind_store(const FvIndividuals &ind);

// A variable term (tsrestripe): the covariate must be in the stripe (322);
// an operated one gets a temporary variable whose name *colname takes.
int fvind_variable(FvIndividuals *ind, const FvToc &toc, const ParseRecord *rec, int col, std::string *colname);
// A factor term without fvrestripe: as above for the factor.
int fvind_factor(FvIndividuals *ind, const FvToc &toc, const ParseRecord *rec, int term, std::string *colname);
// A factor term with fvrestripe: the indicators of the term's own levels,
// in level order, with their means (means holds the term's column means).
int fvind_factor_restripe(FvIndividuals *ind, FvToc *toc, const ParseRecord *rec, int term,
                          const std::vector<double> &means, std::vector<FvRestriped> *out);

// The stripe's plain, e. and factor-level terms as text: 0 or 1000.
int fvind_terms_text(const Stripe &s, std::string *out);
