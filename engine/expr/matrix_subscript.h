// matrix B = A[rows, cols]: a submatrix of a plain matrix by row and column
// ranges, with A's names for the rows and columns taken. A range is an
// index, first..last, "." (all, or as an index the last), or a quoted
// row or column name ("name", "eq:name", or "eq:" for a whole equation).
// Indices start at 1; 0 or a reversed range is 198, an index at or above
// matsize 908, an index beyond A 503.
//
// Needs: the command tokenizer, the matrix store and stripes, matsize.
#pragma once

#include <string>

// Called by the matrix command after "matrix dst =": when the rest of the
// line has the form A[...] with nothing after it, runs the subscript and
// sets *handled; otherwise leaves the tokenizer alone. 0 or the code.
int matrix_subscript_try(const std::string &dst, bool *handled);
