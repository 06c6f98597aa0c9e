// Binding a parsed factor-variable term list to the terms of a matrix
// stripe (usually the coefficient names): every factor variable the list
// names must be a factor term of the stripe, and takes over the term's
// level table (levels, means, sums of weights) with the levels the list
// named marked selected; a continuous member of an interaction must be a
// plain term and takes over its mean. The special factor "_eqns" has the
// stripe's equations as its levels.
//
// The list itself is not changed: the binding is kept beside it, one
// record per factor record of the list and one per continuous member of
// each term. Names of the list's variables are read while the list's
// name scope (if any) is alive.
//
// Failures: 111 with a "not found in list of covariates" paragraph; 175
// for a base level the term lacks, and (without a message) for an equation
// number outside the stripe; 198 for refused terms and a required base
// level that is missing; the time-series refusal (101) for an operator on
// "_eqns". A failure leaves what was bound so far bound.
//
// Needs: the stripe terms, the sample information of the stripe, the term
// lists of varlists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/ms_balance.h"
#include "engine/matrix/ms_terms.h"

// The stripe as a binding sees it: its terms, the sums of weights and
// means of its elements (when known) and its number of equations.
struct MsBindStripe {
    MsTerms T;
    MsSampleWeights w;
    int equations = 0;
};

struct MsBoundFactor {
    bool bound = false;
    bool whole = false;              // every level of the term selected
    std::vector<double> levels;      // ascending
    std::vector<double> means;
    std::vector<double> sumw;
    std::vector<uint8_t> left_out;   // 1 left out, 0 selected
    int base = -1;                   // position of the base level, -1 none
};

struct MsBoundMember {
    bool bound = false;
    double value = 0;                // the term's mean
};

struct MsBinding {
    std::vector<MsBoundFactor> factors;             // one per FvToc::factors
    std::vector<std::vector<MsBoundMember>> conts;  // per term, per continuous member
};

// Results of ms_bind_find_level, which the margins readers share.
enum MsBindFind : int { MS_BIND_FOUND = 0, MS_BIND_NO_TERM = 1, MS_BIND_NO_LEVEL = 2, MS_BIND_AMBIGUOUS = 3 };

// The factor term op.name (exactly, or by unique prefix of the name) and,
// unless level is NaN, the position of that level value in it.
int ms_bind_find_level(const MsTerms &T, const std::string &op, const std::string &name, bool prefix,
                       double level, int *term, int *pos);

// The stripe (pool name, kind) with its sample information.
MsBindStripe ms_bind_stripe(const char *name, int kind, const Stripe &s);

// balanced may be null; else it is set to 1 first and to 0 when a bound
// factor's nonzero sums of weights differ between its levels.
int matstripe_bind_varlist(const MsBindStripe &s, const FvToc &toc, MsBinding *b, bool allow_continuous,
                           bool need_base, int *balanced);
int matstripe_bind_factor(const MsBindStripe &s, const FvToc &toc, int factor, MsBinding *b, bool need_base,
                          int *balanced);
int matstripe_bind_eqns(const MsBindStripe &s, const FvToc &toc, int factor, MsBinding *b);

// The columns a bound list stands for, as names separated by blanks:
// plain terms as written, the selected levels of each factor (its base
// level marked "b", and listed even when not selected with need_base), and
// the cells of interactions over the selected levels of their factors.
std::string ms_bind_columns_text(const FvToc &toc, const MsBinding &b, bool need_base);
