// Coefficient terms named in expressions: a plain (possibly operated)
// variable L.x, a factor level 2.grp or an interaction cell 2.grp#1.sex#c.age,
// as one record; its value at an observation and its internal name (the
// marked form used to find the term among the names of a matrix stripe).
//
// Texts are read with the stripe-element parser, so a coefficient is named
// exactly as it appears among the names of a matrix. Error terms (e.x) are
// refused with 1000; latent variables leave an empty record (kind plain, no
// variable) and succeed.
//
// Needs: the dataset store, variable lookup, the time-series operators, the
// stripe-element parser and stripe lookup.
#pragma once
#include <cstdint>

#include "engine/matrix/matrix_stripes.h"

constexpr int COEF_MAX_MEMBERS = 8;
constexpr int COEF_OP_SIZE = 20;
constexpr int COEF_KIND_PLAIN = 0;
constexpr int COEF_KIND_FACTOR = 1;
constexpr int COEF_KIND_INTERACTION = 3;

struct CoefFactor {
    char op[COEF_OP_SIZE];
    int16_t varno;
    int32_t level;
};

struct CoefCont {
    char op[COEF_OP_SIZE];
    int16_t varno;
};

struct CoefTerm {
    int32_t kind;
    int32_t n_factors;
    int32_t n_conts;
    CoefFactor factors[COEF_MAX_MEMBERS];
    CoefCont conts[COEF_MAX_MEMBERS];
    uint8_t base[COEF_MAX_MEMBERS];
    uint8_t omitted;
    uint8_t f_omitted[COEF_MAX_MEMBERS];
    uint8_t c_omitted[COEF_MAX_MEMBERS];
};

// names: a table of count 129-byte variable names, or NULL for the
// dataset's variables. 0, 111 (unknown name), 198 (bad text), or the
// lookup's code.
int coef_term_parse(CoefTerm *t, const char *text, bool quiet, const char *names, int count);
double coef_term_value(const CoefTerm *t, int obs);
// Index of the record's element in stripe s under the lookup mode
// (stripe_lookup.h); -1 after the "not found" message of a regressor, or
// for an empty record.
int coef_term_find(const CoefTerm *t, const Stripe &s, int mode, const char *names);
// The internal name into out (size bytes); 1000 when it does not fit.
int coef_term_name(const CoefTerm *t, char *out, int size, const char *names);
