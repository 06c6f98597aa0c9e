// A matrix named for the Tolva built-ins: a name looked up under one pool
// kind (plain, r() or e() matrices), where e(V), e(b) and e(Cns) fall back
// to the estimation objects of built-in results and record how such a
// matrix must be read.
//
// Needs: the matrix store, the estimation state of the stored results.
#pragma once

#include "engine/matrix/matrix_store.h"

// How the matrix is read.
enum MatrixRefForm : int {
    MREF_PLAIN = 1,
    MREF_VCE = 2,
    MREF_VCE_SCALED = 3,
    MREF_COEF = 4,
    MREF_COEF_ONE_ROW = 5,
    MREF_CNS = 6,
};

struct ResultMatrixRef {
    int form = MREF_PLAIN;
    int asked_kind = 0;
    char name[132] = {};
    int kind = 0;
    double scale = 1.0;
    MatrixView view;      // empty: not found
    int rows = 0, cols = 0;
};

// Kind -2 looks up the plain matrix named "8".
void matrix_ref_init(ResultMatrixRef *ref, const char *name, int kind);
