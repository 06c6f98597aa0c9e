#include "engine/matrix/lapack_bridge.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"

extern "C" {
void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
void dgesvd_(const char *jobu, const char *jobvt, const int *m, const int *n, double *a,
             const int *lda, double *s, double *u, const int *ldu, double *vt, const int *ldvt,
             double *work, const int *lwork, int *info, size_t, size_t);
void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info, size_t);
void dpotri_(const char *uplo, const int *n, double *a, const int *lda, int *info, size_t);
void dgeev_(const char *jobvl, const char *jobvr, const int *n, double *a, const int *lda,
            double *wr, double *wi, double *vl, const int *ldvl, double *vr, const int *ldvr,
            double *work, const int *lwork, int *info, size_t, size_t);

// Replaces the library's xerbla_, which would stop the process: the
// complaint is printed and the failing routine returns with info < 0.
void xerbla_(const char *srname, const int *info, size_t len);
}

namespace {

// Set by xerbla_ during the current call.
bool parameter_error = false;

std::vector<double> to_column_major(int m, int n, const double *a) {
    std::vector<double> c(static_cast<size_t>(m) * n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) c[static_cast<size_t>(j) * m + i] = a[static_cast<size_t>(i) * n + j];
    return c;
}

// Maps LAPACK's info after a call: a negative info is an argument error
// that xerbla_ has already reported.
int parameter_rc(int info) {
    if (info < 0 || parameter_error) return LAPACK_RC_PARAMETER;
    return 0;
}

}  // namespace

int lapack_rc = 0;

void lapack_print(const char *msg) {
    if (msg == nullptr) return;
    out_class = OUT_ERROR;
    out_text("lapack: ");
    const char *p = msg;
    for (const char *nl; (nl = std::strchr(p, '\n')) != nullptr; p = nl + 1) {
        out_text(std::string(p, static_cast<size_t>(nl - p)).c_str());
        out_newline();
    }
    if (*p) out_text(p);
}

int lapack_warn(int code, const char *msg) {
    if (msg != nullptr) lapack_print(msg);
    lapack_rc = code;
    return code;
}

extern "C" void xerbla_(const char *srname, const int *info, size_t len) {
    parameter_error = true;
    std::string name(srname, len);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    lapack_print(("parameter " + std::to_string(*info) + " to routine " + name + " had an illegal value\n").c_str());
}

int lapack_det(int n, const double *a, double *det) {
    parameter_error = false;
    *det = 1.0;
    if (n == 0) return 0;
    std::vector<double> c = to_column_major(n, n, a);
    std::vector<int> piv(static_cast<size_t>(n));
    int info = 0;
    dgetrf_(&n, &n, c.data(), &n, piv.data(), &info);
    if (int rc = parameter_rc(info)) return rc;
    if (info > 0) {
        *det = 0.0;
        return 0;
    }
    double d = 1.0;
    for (int i = 0; i < n; ++i) {
        d *= c[static_cast<size_t>(i) * n + i];
        if (piv[static_cast<size_t>(i)] != i + 1) d = -d;
    }
    *det = d;
    return 0;
}

int lapack_svd(int m, int n, const double *a, std::vector<double> *u, std::vector<double> *w,
               std::vector<double> *v) {
    parameter_error = false;
    std::vector<double> c = to_column_major(m, n, a);
    std::vector<double> s(static_cast<size_t>(n)), uc(static_cast<size_t>(m) * n), vt(static_cast<size_t>(n) * n);
    int info = 0, lwork = -1;
    const int ldu = m > 0 ? m : 1, ldvt = n > 0 ? n : 1, lda = ldu;
    double query = 0;
    dgesvd_("S", "A", &m, &n, c.data(), &lda, s.data(), uc.data(), &ldu, vt.data(), &ldvt, &query, &lwork, &info, 1, 1);
    if (int rc = parameter_rc(info)) return rc;
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<size_t>(lwork > 1 ? lwork : 1));
    dgesvd_("S", "A", &m, &n, c.data(), &lda, s.data(), uc.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork, &info, 1, 1);
    if (int rc = parameter_rc(info)) return rc;
    if (info > 0) return error(430);
    u->assign(static_cast<size_t>(m) * n, 0.0);
    v->assign(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) (*u)[static_cast<size_t>(i) * n + j] = uc[static_cast<size_t>(j) * m + i];
    // vt is V' in column-major order, which is V in row-major order.
    *v = vt;
    *w = s;
    return 0;
}

namespace {

// The Cholesky factor of the n x n row-major a into c: row-major lower
// triangle read as column-major is the upper one. 0, the parameter code, or
// 506 when a is not positive definite.
int cholesky_upper(int n, const double *a, std::vector<double> *c) {
    parameter_error = false;
    c->assign(a, a + static_cast<size_t>(n) * n);
    int info = 0;
    const int lda = n > 0 ? n : 1;
    if (n > 0) dpotrf_("U", &n, c->data(), &lda, &info, 1);
    if (int rc = parameter_rc(info)) return rc;
    return info > 0 ? error(506) : 0;
}

}  // namespace

int lapack_cholesky(int n, const double *a, std::vector<double> *l) {
    std::vector<double> c;
    if (int rc = cholesky_upper(n, a, &c)) return rc;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) c[static_cast<size_t>(i) * n + j] = 0.0;
    *l = std::move(c);
    return 0;
}

int lapack_spd_inverse(int n, const double *a, std::vector<double> *out) {
    std::vector<double> c;
    if (int rc = cholesky_upper(n, a, &c)) return rc;
    int info = 0;
    const int lda = n > 0 ? n : 1;
    if (n > 0) dpotri_("U", &n, c.data(), &lda, &info, 1);
    if (int rc = parameter_rc(info)) return rc;
    if (info > 0) return error(506);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) c[static_cast<size_t>(i) * n + j] = c[static_cast<size_t>(j) * n + i];
    *out = std::move(c);
    return 0;
}

int lapack_eigenvalues(int n, const double *a, std::vector<double> *re, std::vector<double> *im) {
    parameter_error = false;
    std::vector<double> c = to_column_major(n, n, a);
    re->assign(static_cast<size_t>(n), 0.0);
    im->assign(static_cast<size_t>(n), 0.0);
    if (n == 0) return 0;
    int info = 0, lwork = -1, one = 1;
    double query = 0, dummy = 0;
    dgeev_("N", "N", &n, c.data(), &n, re->data(), im->data(), &dummy, &one, &dummy, &one, &query, &lwork, &info, 1, 1);
    if (int rc = parameter_rc(info)) return rc;
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<size_t>(lwork > 1 ? lwork : 1));
    dgeev_("N", "N", &n, c.data(), &n, re->data(), im->data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &info, 1, 1);
    if (info < 0 || parameter_error) return err_line("error in calling eigenvalue routine", LAPACK_RC_EIGEN);
    if (info > 0) return err_line("error in eigenvalue computation", LAPACK_RC_EIGEN);
    return 0;
}
