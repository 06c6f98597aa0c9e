// The terms of a matrix stripe as the margins commands see them: plain
// variables (with their time-series operators), error and latent
// variables, factor variables with their levels and base level, and
// interactions (or products) with their cells. A factor or continuous
// member of an interaction is a term of its own too. Terms come in the
// order the elements first name them; each element points at its term and
// at its level (factor) or cell (interaction).
//
// Needs: the stripe store's elements and the stripe-element parser.
#pragma once
#include <string>
#include <vector>

#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stripe_spec.h"

enum MsTermKind : int { MS_TERM_PLAIN = 0, MS_TERM_ERROR = 1, MS_TERM_FACTOR = 2, MS_TERM_LATENT = 3,
                        MS_TERM_INTERACTION = 4 };
constexpr int MS_FIND_NONE = -1;
constexpr int MS_FIND_AMBIGUOUS = -2;

struct MsTerm {
    int kind = MS_TERM_PLAIN;
    std::string op;                       // time-series operator text
    std::string name;                     // interactions: their canonical text
    std::vector<int> levels;              // factor: ascending level values
    int base = -1;                        // factor: index of the base level, -1 none
    std::vector<int> factors;             // interaction: its factor terms
    std::vector<int> conts;               // interaction: its continuous terms
    std::vector<std::vector<int>> cells;  // interaction: per cell the level index of each factor
};

struct MsTerms {
    std::vector<MsTerm> terms;
    std::vector<MatStripeSpec> specs;     // one per element
    std::vector<int> elem_term;           // -1: the element has no term
    std::vector<int> elem_pos;            // level or cell index within the term
    bool has_factors() const;
};

MsTerms ms_terms_build(const Stripe &s);
// The term of kind with operator text op named name, found exactly or,
// with prefix, as the unique term whose name begins with name:
// MS_FIND_NONE or MS_FIND_AMBIGUOUS otherwise.
int ms_terms_find(const MsTerms &t, int kind, const std::string &op, const std::string &name, bool prefix);
// Index of level value v of a factor term, -1 when absent.
int ms_term_level_index(const MsTerm &term, double v);
// "op." and name, or the name alone.
std::string ms_term_text(const MsTerm &term);
