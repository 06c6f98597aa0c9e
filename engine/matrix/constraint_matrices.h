// Constraint matrices of posted estimation results: `matrix makeCns` puts a
// checked user matrix (or, from a list of constraint numbers, the defined
// constraints) into the estimation namespace as "Cns", which users see as
// e(Cns); `matrix dispCns` reports it. A constraint matrix has one row per
// constraint and one column per coefficient plus the right-hand side.
//
// Needs: the matrix store, r() and e() results, the integer-list reader,
// the command tokenizer and option readers.
#pragma once

int make_cns_cmd();
int disp_cns_cmd();
// Copies plain matrix source into the estimation namespace as target after
// the constraint checks: 0, 111, 301, 503, 504, 908 or 950.
int cns_copy_checked(const char *source, const char *target);
