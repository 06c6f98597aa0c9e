// matrix input name = (numbers , ... \ numbers ...): a matrix typed as rows
// of numbers. Rows end at "\", the input at ")"; commas are optional; every
// row must have as many numbers as the first (503). The matrix replaces
// any plain matrix of that name only after all rows were read, with the
// default names r1.. and c1...
//
// Needs: the command tokenizer, the matrix store and stripes, matsize.
#pragma once

int matrix_input();
