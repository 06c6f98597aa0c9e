// _ms_omit_info: which elements of a stripe are omitted.
//
//   _ms_omit_info name [, row noconstant code]
//
// name is a plain matrix, r(x), e(x), or e(b)/e(V) for the coefficient
// names; row reads the row names instead of the column names. r(omit) is a
// row vector with one entry per element (a plain _cons gets none under
// noconstant): 1 omitted, 0 not; with code, a factor level or an
// interaction cell that is a base gives 2. r(k_omit) counts the omitted
// elements; r(omit) is posted only when it has an entry.
//
// Needs: the stripe store and the stripe-element parser, r() results.
#pragma once

constexpr int MS_NAME_WORD_MAX = 132;   // matrix-name word, bytes

int ms_omit_info_cmd(int mode);
