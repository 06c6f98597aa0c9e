// Row and column names ("stripes") of matrices. A stripe is a pool object
// of the stripe kind that pairs with its matrix's kind (plain 10/11, r()
// 23/24, e() 28/29, a return level L+256/L+320, the coefficient names of the
// estimation results 49), named like its matrix; its user word is the
// element count and its payload the elements in order, each as its equation
// text and its name text, both NUL-terminated, and, in a stripe whose pool
// tag2 is STRIPE_TAG2_PREFIXED, the prefix text of its equation as a third. Being plain pool objects,
// stripes move with their matrices when a whole kind is retyped (holds, a
// program's return).
//
// The name text of an element keeps any operator part in front of the
// variable name ("L.x", "1.grp", "1.grp#c.x"); `stripe_elem_parts` splits it
// for listings.
//
// Needs: the pool, the matrix store's kind arithmetic, the name checks.
#pragma once
#include <string>
#include <vector>

constexpr int STRIPE_COEF_KIND = 49;         // "colnames" and "_bn"
constexpr int STRIPE_EQ_MAX = 128;           // bytes of an equation name
constexpr int STRIPE_NAME_MAX = 128;         // bytes of an element name

constexpr int STRIPE_PREFIX_MAX = 305;        // bytes of an equation's prefix
constexpr int STRIPE_TAG2_PREFIXED = 3;

struct StripeElem {
    std::string eq;
    std::string name;
    std::string prefix;   // shared by the elements of one equation
};
using Stripe = std::vector<StripeElem>;

// 0 with the elements, 1 when there is no stripe (out emptied).
int stripe_get(const char *name, int kind, Stripe *out);
// Replaces the stripe: 0 or 950 (old stripe kept).
int stripe_put(const char *name, int kind, const Stripe &s);
void stripe_drop(const char *name, int kind);
// Moves (src, src_kind) to (dst, dst_kind), replacing what was there; a
// missing source drops the destination.
void stripe_move(const char *dst, int dst_kind, const char *src, int src_kind);
int stripe_copy(const char *dst, int dst_kind, const char *src, int src_kind);
// n elements named prefix1 .. prefixn without equations.
Stripe stripe_default(const char *prefix, int n);
// Default names r1.. and c1.. for the matrix name of matrix kind: 0 or 950.
int matrix_default_stripes(const char *name, int matrix_kind);

bool stripe_has_eqnames(const Stripe &s);
// Equation, operator part (without its trailing dot) and plain name.
void stripe_elem_parts(const StripeElem &e, std::string *eq, std::string *op, std::string *name);
// "eq:name", or the name alone.
std::string stripe_elem_text(const StripeElem &e, bool with_eq);
bool stripe_elem_equal(const StripeElem &a, const StripeElem &b);
// Number of equations (runs of equal equation names; 1 for a stripe without
// equations, 0 for an empty stripe).
int stripe_equation_count(const Stripe &s);
