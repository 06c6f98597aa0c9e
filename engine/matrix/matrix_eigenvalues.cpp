#include "engine/matrix/matrix_eigenvalues.h"

#include <algorithm>
#include <cstring>
#include <numeric>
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

int matrix_eigenvalues_cmd() {
    std::string re_name, im_name;
    if (int rc = matop_read_target(&re_name)) return rc;
    if (int rc = matop_read_target(&im_name)) return rc;
    std::string a;
    DenseMatrix A;
    if (int rc = matop_read_source(&a, &A)) return rc;
    if (A.rows != A.cols || A.rows == 0) return error(503);
    const int n = A.rows;
    if (n > matsize) return error(908);
    {
        MatrixView view;
        matrix_find(a.c_str(), &view);
        if (int rc = matrix_check_nomissing(&view, false, "matrix eigenvalues")) return rc;
    }
    std::vector<double> re, im;
    if (int rc = lapack_eigenvalues(n, A.d.data(), &re, &im)) return rc;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        if (re[static_cast<size_t>(x)] != re[static_cast<size_t>(y)]) return re[static_cast<size_t>(x)] > re[static_cast<size_t>(y)];
        return im[static_cast<size_t>(x)] > im[static_cast<size_t>(y)];
    });
    DenseMatrix R, I;
    R.rows = I.rows = 1;
    R.cols = I.cols = n;
    for (int k : order) {
        // + 0.0 turns a -0 into 0 so listings do not show "-0".
        R.d.push_back(re[static_cast<size_t>(k)] + 0.0);
        I.d.push_back(im[static_cast<size_t>(k)] + 0.0);
    }
    R.rn = Stripe{StripeElem{"", "real", ""}};
    I.rn = Stripe{StripeElem{"", "complex", ""}};
    R.cn = I.cn = A.cn;
    if (int rc = matop_store_scratch("<mat1>", R)) return rc;
    if (int rc = matop_store_scratch("<mat2>", I)) return rc;
    matop_commit({{re_name, "<mat1>"}, {im_name, "<mat2>"}});
    return out_break;
}
