// The row label of one element of a matrix stripe as a table of terms shows
// it: the variable name, time-series operators, a factor level (its number
// or value-label text, or its contrast under a coding operator), the
// compact one-line form of small factors, and whether the row starts a new
// term or needs a gap row. Interactions and the fitting of long texts are
// in fv_interaction_labels.
//
// A table prepares its stripe once (fvlab_stripe_prepare) and builds each
// row from it. Value labels come from the copies kept with the results, or
// from the dataset in live mode; they are used only with fvlabel on.
//
// Needs: the stripe-element parser, the stripe's term runs, the sample
// weights of the stripe (level frequencies), the estimation matrices,
// value labels.
#pragma once
#include <string>
#include <vector>

#include "engine/data/labels.h"
#include "engine/matrix/fv_row_label.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/ms_balance.h"
#include "engine/matrix/stripe_spec.h"

constexpr int FVLAB_COMPACT_LEVEL_MAX = 999;   // larger levels never go compact
constexpr int FVLAB_COMPACT_WIDTH_MIN = 12;
constexpr int FVLAB_VERSION_CODING = 1400;     // later versions show codings as contrasts
constexpr int FVLAB_TEXT_SIZE = 2046;          // a value-label text
constexpr int FVLAB_ROW_SCRATCH_MAX = 32000;   // longest text a wrapper cuts

// A stripe read once for labelling.
struct FvLabelStripe {
    std::vector<MatStripeSpec> specs;
    std::vector<std::pair<int, int>> where;   // (equation, term) of each element
    std::vector<double> freq;                 // per element; missing when unknown
    bool coef = false;                        // the posted coefficient names
};

// A factor of a term: its levels over the term's elements.
struct FvFactorInfo {
    std::string op;
    std::string name;
    int coding = 0;
    std::vector<int> levels;     // sorted, distinct
    std::vector<int> refs;       // per entry of levels; -1 none
    int base = -1;               // -1 none
};

void fvlab_stripe_prepare(const Stripe &s, const MsSampleWeights *w, bool coef, FvLabelStripe *out);

// Builds the label of element index (first: the first element of its
// equation). 0 or an error code.
int fvlab_build(FvRowLabel *label, const FvDisplayOpts *o, FvLabelLayout *l, const FvLabelStripe &s, int first,
                int index);

// Factor j (by position in the element) over the elements of index's term.
FvFactorInfo fvlab_factor_info(const FvLabelStripe &s, int index, size_t j);
// The value label that levels of var are shown by, NULL when none or fvlabel
// is off.
const ValueLabel *fvlab_value_label(const std::string &var, const FvLabelLayout &l);
// The text of level in vl, "" when it has none.
std::string fvlab_level_text(const ValueLabel *vl, int level);
// "linear" .. "nonic", "degree %d".
std::string fvlab_degree_name(int degree);
// Width of the level column of f (right: of its reference levels).
int fvlab_level_width(const FvFactorInfo &f, bool right);
// The contrast text of level of f, e.g. "(2 vs 1)", "(1 vs next)", "(linear)";
// *left and *right get its two parts ("" when there is no right part).
std::string fvlab_contrast_text(const FvFactorInfo &f, int level, int ref, const ValueLabel *vl, bool joint,
                                std::string *left = nullptr, std::string *right = nullptr);
