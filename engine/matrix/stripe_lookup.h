// Finding rows and columns of a matrix by text: an element (eq:L.x,
// 1b.a#c.x, an abbreviation of one) or an equation (by name, as #n, or by a
// numeric name). Texts are read with the stripe-element parser at today's
// rules; elements are compared part by part, never as raw text, so "L.x"
// and "l.x" or "1.a#c.x" and "c.x#1.a" find the same element.
//
// Matching modes, for names and equation names (operator texts always
// compare exactly; a pattern without one matches only candidates without):
//   STRIPE_MATCH_EXACT   an absent field matches only an absent one
//   STRIPE_MATCH_ABBREV  an absent pattern field matches anything; else the
//                        candidate begins with the pattern
//   STRIPE_MATCH_PARTIAL an absent pattern field matches anything; else equal
// Abbreviation search returns an element that matches in full at once, else
// the single abbreviated match; two or more are ambiguous.
//
// Equations of a stripe are its runs of equal equation names; a stripe
// without equation names has one unnamed equation. Lookups never change
// the stripe; messages are printed only when not quiet.
//
// Needs: the stripe-element parser, the stripe store's element type, the
// error routines and number parsing.
#pragma once
#include <vector>

#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stripe_spec.h"

constexpr int STRIPE_MATCH_EXACT = 0;
constexpr int STRIPE_MATCH_ABBREV = 1;
constexpr int STRIPE_MATCH_PARTIAL = 2;
constexpr int STRIPE_FIND_NONE = -1;
constexpr int STRIPE_FIND_AMBIGUOUS = -2;

// 0 when candidate text cand matches pattern text pat under mode (NULL or
// "" is absent); else a byte-wise ordering value.
int stripe_text_compare(const char *cand, const char *pat, int mode);
// 0 when specification cand matches pattern pat (equations skipped on
// request), else non-zero.
int matstripe_spec_compare(const MatStripeSpec &cand, const MatStripeSpec &pat, int mode, bool skip_eq);

// Index among the first n elements (-1 all) of the element matching pat,
// STRIPE_FIND_NONE or STRIPE_FIND_AMBIGUOUS.
int matstripe_find_like(const Stripe &s, int n, const MatStripeSpec &pat, int mode);
// 0 with *index (0 for an empty text); 111 not found or ambiguous; the
// parser's code for a bad text.
int matstripe_find_element(const Stripe &s, int n, const char *text, int mode, bool quiet, int *index);

// 0-based equation index of name ("" the first unnamed, "_" an unnamed
// one), or -1.
int matstripe_find_equation(const Stripe &s, const char *name);
// 1-based equation number of name, #n or a numeric name: 0; 198 bad #n;
// 303 not found.
int matstripe_equation_index(const Stripe &s, const char *text, bool quiet, int *k);
// Elements [first, end) of equation k (1-based): 0; 111 no such equation.
int matstripe_equation_span(const Stripe &s, int k, bool quiet, int *first, int *end);
int matstripe_equation_range(const Stripe &s, const char *text, bool quiet, int *first, int *end);
// An element text: its exact match, end = -1. An equation text ("eq:"): the
// equation's elements. 0, 111, 198 or 303.
int matstripe_locate(const Stripe &s, const char *text, bool quiet, int *first, int *end);

// First plain "_cons" in [from, to): its index, -1 none, -1000 bad range.
int matstripe_find_cons(const Stripe &s, int from, int to);
// 1 when a == b, or both exist and lie in one equation.
int matstripe_same_equation(const Stripe &s, int a, int b);
// 1 for plain, error-term and latent specifications.
int matstripe_spec_is_simple(const MatStripeSpec &spec);
