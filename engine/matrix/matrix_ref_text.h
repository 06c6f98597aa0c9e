// Matrices named by text (A, r(A), e(A), return(A)) and the extended macro
// functions that read a matrix's names (rownames, colnames, roweq, coleq,
// rowfullnames, colfullnames, rowprefix, colprefix) and the result name
// lists (r(scalars), e(macros), s(macros) and their kin).
//
// e(b), e(V) and, from version 11, e(Cns) name the estimation objects when
// no e() matrix of that name exists; their columns carry the coefficient
// names.
//
// Needs: the command tokenizer and options, the matrix store and stripes,
// the stored results.
#pragma once

// Handles the extended macro function whose first word is word (already
// read from cmd_tok): 0 or its return code with the text in out (line_max
// bytes); -1 when word names none of them.
int matrix_ext_macro_fn(const char *word, char *out);
