// Stripe information commands: which elements are omitted, and the
// equations of a stripe.
//
// _ms_omit_info: which elements of a stripe are omitted.
//
//   _ms_omit_info name [, row noconstant code]
//
// name is a plain matrix, r(x), e(x), or e(b)/e(V) for the coefficient
// names; row reads the row names instead of the column names. r(omit) is a
// row vector with one entry per element (a plain _cons gets none under
// noconstant): 1 omitted, 0 not; with code, a factor level or an
// interaction cell that is a base gives 2, and one without observations
// in the sample kept by _ms_build_info gives 3. r(k_omit) counts the omitted
// elements; r(omit) is posted only when it has an entry.
//
// _ms_eq_info [, row matrix(name)]: r(k_eq) equations (1 without
// equation names), r(k#) the elements and r(eq#) the name ("_" when empty)
// of each; the matrix defaults to the coefficient names.
//
// Needs: the stripe store and the stripe-element parser, r() results.
#pragma once

constexpr int MS_NAME_WORD_MAX = 132;   // matrix-name word, bytes

#include <cstddef>
#include <string>
#include "engine/matrix/matrix_stripes.h"

// The stripe a matrix-name word stands for (b, r(x), e(x); e(b), e(_b),
// e(V) and e(VCE) the coefficient names, which have no row form): 0, 198,
// or 111 after "matrix not found".
int ms_resolve_stripe(const std::string &word, bool row, Stripe *out);

// The command line's next word, up to one of delims, as a matrix name: 0,
// 100 when absent (or only a comma), 198 when longer than max bytes.
int ms_read_name_word(const char *delims, size_t max, std::string *out);

// The command line up to its first comma becomes *spec (blanks before it
// skipped); the rest is read by the standard parse record as options only,
// left in cmd_parse for the caller's option readers.
int ms_spec_then_options(std::string *spec);

// The rest of the command line as options only, read into cmd_parse.
int ms_parse_options_only();

int ms_omit_info_cmd(int mode);
int ms_eq_info_cmd(int mode);
