// Matrix listings: the built-in listing of one matrix (a header with name
// and size, up to three heading lines of equations, operator parts and
// names, then the rows in blocks of as many columns as fit the line), and
// the matrices section of the result listings.
//
// Needs: the matrix store and stripes, number formats, the linesize
// setting, the output primitives.
#pragma once
#include <string>

#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"

struct MatrixListOptions {
    std::string title;
    std::string format = "%10.0g";
    bool header = true;
    bool names = true;
    bool blank = true;
    bool half = true;
    bool dotz = true;
};

// Lists the dense copy d (rows x cols) under the header text shown.
int matrix_list_values(const char *shown, int rows, int cols, const double *d, const Stripe &rn,
                       const Stripe &cn, bool symmetric, const MatrixListOptions &opt);
// The "matrices:" section of return list (store 3, kind 22) and ereturn
// list (store 5, kind 27) for one stamp.
int result_list_matrices(int store, int kind, int stamp);
