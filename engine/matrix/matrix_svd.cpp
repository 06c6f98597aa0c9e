#include "engine/matrix/matrix_svd.h"

#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/lapack_bridge.h"
#include "engine/matrix/matrix_ops.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/settings.h"

int matrix_svd_cmd() {
    std::string u, w, v;
    if (int rc = matop_read_target(&u)) return rc;
    if (int rc = matop_read_target(&w)) return rc;
    if (int rc = matop_read_target(&v)) return rc;
    std::string a;
    DenseMatrix A;
    if (int rc = matop_read_source(&a, &A)) return rc;
    const int m = A.rows, n = A.cols;
    if (m < n || m == 0) return error(503);
    if (n >= matsize) return error(908);
    {
        MatrixView view;
        matrix_find(a.c_str(), &view);
        if (int rc = matrix_check_nomissing(&view, false, "matrix svd")) return rc;
    }
    DenseMatrix U, W, V;
    if (int rc = lapack_svd(m, n, A.d.data(), &U.d, &W.d, &V.d)) return rc;
    U.rows = m;
    U.cols = n;
    W.rows = 1;
    W.cols = n;
    V.rows = V.cols = n;
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int i = 0; i < m; ++i) s += U.at(i, j);
        if (s >= 0) continue;
        for (int i = 0; i < m; ++i) U.at(i, j) = -U.at(i, j);
        for (int i = 0; i < n; ++i) V.at(i, j) = -V.at(i, j);
    }
    U.rn = A.rn;
    U.cn = A.cn;
    W.rn = stripe_default("r", 1);
    W.cn = A.cn;
    V.rn = V.cn = A.cn;
    if (int rc = matop_store_scratch("<mat1>", U)) return rc;
    if (int rc = matop_store_scratch("<mat2>", W)) return rc;
    if (int rc = matop_store_scratch("<mat3>", V)) return rc;
    matop_commit({{u, "<mat1>"}, {w, "<mat2>"}, {v, "<mat3>"}});
    return out_break;
}
