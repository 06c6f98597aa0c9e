#include "engine/expr/matrix_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_frame.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/rng_functions.h"
#include "engine/expr/str_value.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int VERSION_MISSING_SCALAR_OK = 800;
constexpr int SUBSCRIPT_LAST = 32767;   // "to the last row or column"
constexpr long MAT_VALUE_ELEMENTS_MAX = 1L << 25;

struct MatVal {
    int rows = 0, cols = 0;
    std::vector<double> d;
    Stripe rn, cn;    // an empty name is filled with r# / c# when stored
    bool absent = false;
    std::string absent_name;

    double &at(int i, int j) { return d[static_cast<size_t>(i) * cols + j]; }
    double at(int i, int j) const { return d[static_cast<size_t>(i) * cols + j]; }
    void shape(int r, int c) {
        rows = r;
        cols = c;
        d.assign(static_cast<size_t>(r) * c, 0.0);
        rn.assign(static_cast<size_t>(r), StripeElem{});
        cn.assign(static_cast<size_t>(c), StripeElem{});
    }
};

std::vector<MatVal> mstack;
int mat_rc = 0;


// Records the first failure with its message; the evaluator stops.
void fail(ExprFrame &f, int rc) {
    if (mat_rc == 0) mat_rc = rc;
    f.fail(ExprStatus::bad_code);
}

bool need(ExprFrame &f, size_t k) {
    if (mstack.size() >= k) return true;
    f.fail(ExprStatus::bad_code);
    return false;
}

bool present(ExprFrame &f, const MatVal &m) {
    if (!m.absent) return true;
    fail(f, err_matrix_not_found(m.absent_name.c_str()));
    return false;
}

// Dimensions are int16 in a stored matrix; the element count is bounded so
// that a typing slip cannot ask for gigabytes.
bool fits(ExprFrame &f, long r, long c) {
    if (r <= MAT_DIM_MAX && c <= MAT_DIM_MAX && r * c <= MAT_VALUE_ELEMENTS_MAX) return true;
    fail(f, error(908));
    return false;
}

MatVal read_matrix(const char *name, int kind, int rowstripe, int colstripe) {
    MatVal m;
    const int saved = matrix_namespace;
    matrix_namespace = kind;
    MatrixView v;
    if (!matrix_find(name, &v)) {
        matrix_namespace = saved;
        m.absent = true;
        m.absent_name = name;
        return m;
    }
    m.shape(v.rows, v.cols);
    if (!m.d.empty()) matrix_view_to_dense(&v, m.d.data());
    matrix_namespace = saved;
    Stripe s;
    if (rowstripe > 0 && stripe_get(name, rowstripe, &s) == 0 && static_cast<int>(s.size()) == m.rows) m.rn = s;
    if (colstripe > 0 && stripe_get(name, colstripe, &s) == 0 && static_cast<int>(s.size()) == m.cols) m.cn = s;
    return m;
}

// e(b), e(V), e(Cns) and get(_b) and its kin read the estimation namespace.
MatVal read_estimation(const char *name) {
    MatVal m = read_matrix(name, MATNS_ESTIMATION, 0, 0);
    if (m.absent) return m;
    Stripe coef;
    stripe_get("colnames", STRIPE_COEF_KIND, &coef);
    if (std::strcmp(name, "_b") == 0) {
        if (m.rows == 1) m.rn[0].name = "y1";
        if (static_cast<int>(coef.size()) == m.cols) m.cn = coef;
    } else if (std::strcmp(name, "VCE") == 0) {
        if (static_cast<int>(coef.size()) == m.cols) m.rn = m.cn = coef;
    } else if (std::strcmp(name, "Cns") == 0) {
        if (static_cast<int>(coef.size()) + 1 == m.cols) {
            m.cn = coef;
            m.cn.push_back(StripeElem{"", "_r"});
        }
    }
    return m;
}

std::string literal_text(ExprFrame &f, int index) {
    if (index < 0 || index >= f.prog->nstr || f.prog->str[index] == nullptr) return std::string();
    const StrValue *v = f.prog->str[index];
    return std::string(reinterpret_cast<const char *>(strval_data(v)), static_cast<size_t>(strval_len(v)));
}

MatVal from_scalar(double x) {
    MatVal m;
    m.shape(1, 1);
    m.d[0] = x;
    return m;
}

void add_into(ExprFrame &f, MatVal &a, const MatVal &b) {
    if (a.rows != b.rows || a.cols != b.cols) return fail(f, error(503));
    for (size_t i = 0; i < a.d.size(); ++i) a.d[i] = a.d[i] + b.d[i];
}

MatVal multiply(ExprFrame &f, const MatVal &a, const MatVal &b) {
    MatVal r;
    if (a.cols != b.rows) {
        fail(f, error(503));
        return r;
    }
    r.shape(a.rows, b.cols);
    r.rn = a.rn;
    r.cn = b.cn;
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < b.cols; ++j) {
            double s = 0;
            for (int k = 0; k < a.cols; ++k) s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

MatVal transpose(const MatVal &a) {
    MatVal r;
    r.shape(a.cols, a.rows);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j) r.at(j, i) = a.at(i, j);
    r.rn = a.cn;
    r.cn = a.rn;
    return r;
}

bool is_empty(const MatVal &m) { return m.absent || m.rows == 0 || m.cols == 0; }

MatVal join(ExprFrame &f, const MatVal &a, const MatVal &b, bool columns) {
    if (is_empty(a)) return b.absent ? MatVal{} : b;
    if (is_empty(b)) return a;
    MatVal r;
    if (columns ? a.rows != b.rows : a.cols != b.cols) {
        fail(f, error(503));
        return r;
    }
    if (columns) {
        if (!fits(f, a.rows, static_cast<long>(a.cols) + b.cols)) return r;
        r.shape(a.rows, a.cols + b.cols);
        for (int i = 0; i < a.rows; ++i) {
            for (int j = 0; j < a.cols; ++j) r.at(i, j) = a.at(i, j);
            for (int j = 0; j < b.cols; ++j) r.at(i, a.cols + j) = b.at(i, j);
        }
        r.rn = a.rn;
        r.cn = a.cn;
        r.cn.insert(r.cn.end(), b.cn.begin(), b.cn.end());
    } else {
        if (!fits(f, static_cast<long>(a.rows) + b.rows, a.cols)) return r;
        r.shape(a.rows + b.rows, a.cols);
        std::copy(a.d.begin(), a.d.end(), r.d.begin());
        std::copy(b.d.begin(), b.d.end(), r.d.begin() + static_cast<long>(a.d.size()));
        r.cn = a.cn;
        r.rn = a.rn;
        r.rn.insert(r.rn.end(), b.rn.begin(), b.rn.end());
    }
    return r;
}

MatVal kronecker(ExprFrame &f, const MatVal &a, const MatVal &b) {
    MatVal r;
    if (!fits(f, static_cast<long>(a.rows) * b.rows, static_cast<long>(a.cols) * b.cols)) return r;
    r.shape(a.rows * b.rows, a.cols * b.cols);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j)
            for (int k = 0; k < b.rows; ++k)
                for (int l = 0; l < b.cols; ++l) r.at(i * b.rows + k, j * b.cols + l) = a.at(i, j) * b.at(k, l);
    // Rows and columns are named equation by name: a's name as the equation.
    auto named = [](const Stripe &s, size_t i, char prefix) {
        return s[i].name.empty() ? prefix + std::to_string(i + 1) : s[i].name;
    };
    for (int i = 0; i < a.rows; ++i)
        for (int k = 0; k < b.rows; ++k)
            r.rn[static_cast<size_t>(i * b.rows + k)] = {named(a.rn, static_cast<size_t>(i), 'r'),
                                                          named(b.rn, static_cast<size_t>(k), 'r')};
    for (int j = 0; j < a.cols; ++j)
        for (int l = 0; l < b.cols; ++l)
            r.cn[static_cast<size_t>(j * b.cols + l)] = {named(a.cn, static_cast<size_t>(j), 'c'),
                                                          named(b.cn, static_cast<size_t>(l), 'c')};
    return r;
}

bool square(ExprFrame &f, const MatVal &a) {
    if (a.rows == a.cols) return true;
    fail(f, error(503));
    return false;
}

// The input checks of the numerical functions, in their order: square,
// symmetric (within the store's tolerance) where the function needs it, no
// missing value (the lower triangle where only that is read), with the
// function's name before the message.
bool numeric_checks(ExprFrame &f, const MatVal &a, const char *fname, bool symmetric) {
    if (!square(f, a)) return false;
    MatrixView v;
    v.data = reinterpret_cast<unsigned char *>(const_cast<double *>(a.d.data()));
    v.kind = MAT_DENSE;
    v.rows = a.rows;
    v.cols = a.cols;
    if (symmetric && !matrix_view_is_symmetric(&v)) {
        fail(f, error(505));
        return false;
    }
    if (int rc = matrix_check_nomissing(&v, symmetric, fname)) {
        fail(f, rc);
        return false;
    }
    return true;
}

int singular() {
    out_class = OUT_ERROR;
    out_text("matrix is singular");
    out_newline();
    return 504;
}

void invert(ExprFrame &f, MatVal &a, bool symmetric) {
    if (!numeric_checks(f, a, symmetric ? "invsym()" : "inv()", symmetric)) return;
    for (double x : a.d)
        if (num_is_missing_or_nan(x)) return fail(f, error(504));
    const int n = a.rows;
    std::vector<double> out(a.d.size());
    if (symmetric) {
        out = a.d;
        if (int rc = sweep_invert_ld(out.data(), n > 0 ? n : 1, 0, n - 1, nullptr, -1)) return fail(f, rc == 909 ? error(909) : rc);
    } else if (n > 0) {
        if (int rc = lu_invert(a.d.data(), n, n, out.data())) return fail(f, rc == 504 ? singular() : error(rc));
    }
    a.d = out;
    std::swap(a.rn, a.cn);
}

// A pivot must stand clear of rounding noise relative to its diagonal
// element, or the matrix is not taken as positive definite.
constexpr double CHOLESKY_PIVOT_TOL = 1.176836407e-16;

void cholesky(ExprFrame &f, MatVal &a) {
    if (!numeric_checks(f, a, "cholesky()", true)) return;
    const int n = a.rows;
    MatVal l = a;
    std::fill(l.d.begin(), l.d.end(), 0.0);
    for (int j = 0; j < n; ++j) {
        double s = a.at(j, j);
        for (int k = 0; k < j; ++k) s -= l.at(j, k) * l.at(j, k);
        if (!(s > 0) || !(s > a.at(j, j) * CHOLESKY_PIVOT_TOL * (j + 1))) return fail(f, error(506));
        l.at(j, j) = std::sqrt(s);
        for (int i = j + 1; i < n; ++i) {
            double t = a.at(i, j);
            for (int k = 0; k < j; ++k) t -= l.at(i, k) * l.at(j, k);
            l.at(i, j) = t / l.at(j, j);
        }
    }
    a.d = l.d;
}

int index_of(double x) { return num_is_missing_or_nan(x) ? -1 : static_cast<int>(x); }

// A[r1..r2, c1..c2] with 1-based indices; SUBSCRIPT_LAST means the last.
void submatrix(ExprFrame &f, MatVal &a, double r1, double r2, double c1, double c2) {
    int i1 = index_of(r1), i2 = index_of(r2), j1 = index_of(c1), j2 = index_of(c2);
    if (i2 >= SUBSCRIPT_LAST) i2 = a.rows;
    if (j2 >= SUBSCRIPT_LAST) j2 = a.cols;
    if (i1 >= SUBSCRIPT_LAST) i1 = a.rows;
    if (j1 >= SUBSCRIPT_LAST) j1 = a.cols;
    if (i1 < 1 || j1 < 1 || i2 < i1 || j2 < j1 || i2 > a.rows || j2 > a.cols) return fail(f, error(503));
    MatVal r;
    r.shape(i2 - i1 + 1, j2 - j1 + 1);
    for (int i = 0; i < r.rows; ++i) {
        for (int j = 0; j < r.cols; ++j) r.at(i, j) = a.at(i1 - 1 + i, j1 - 1 + j);
        r.rn[static_cast<size_t>(i)] = a.rn[static_cast<size_t>(i1 - 1 + i)];
    }
    for (int j = 0; j < r.cols; ++j) r.cn[static_cast<size_t>(j)] = a.cn[static_cast<size_t>(j1 - 1 + j)];
    a = std::move(r);
}

// The positions of a row or column name: "eq:name", "name" or "eq:".
bool name_range(const Stripe &s, const std::string &text, int *first, int *last) {
    *first = *last = 0;
    const size_t colon = text.find(':');
    for (size_t i = 0; i < s.size(); ++i) {
        bool hit;
        if (colon == std::string::npos) hit = s[i].name == text;
        else if (colon + 1 == text.size()) hit = s[i].eq == text.substr(0, colon);
        else hit = s[i].eq == text.substr(0, colon) && s[i].name == text.substr(colon + 1);
        if (!hit) continue;
        if (*first == 0) *first = static_cast<int>(i) + 1;
        *last = static_cast<int>(i) + 1;
    }
    return *first > 0;
}

MatVal &top() { return mstack.back(); }

MatVal pop() {
    MatVal m = std::move(mstack.back());
    mstack.pop_back();
    return m;
}

void binary(ExprFrame &f, int op) {
    if (!need(f, 2)) return;
    MatVal b = pop();
    MatVal &a = top();
    if (op == EXOP_MAT_COLJOIN || op == EXOP_MAT_ROWJOIN) {
        a = join(f, a, b, op == EXOP_MAT_COLJOIN);
        return;
    }
    if (!present(f, a) || !present(f, b)) return;
    switch (op) {
    case EXOP_MAT_ADD: add_into(f, a, b); break;
    case EXOP_MAT_MUL: a = multiply(f, a, b); break;
    case EXOP_MAT_KRON: a = kronecker(f, a, b); break;
    case EXOP_FN_hadamard:
        if (a.rows != b.rows || a.cols != b.cols) return fail(f, error(503));
        for (size_t i = 0; i < a.d.size(); ++i) a.d[i] *= b.d[i];
        break;
    default: break;
    }
}

void unary(ExprFrame &f, int op) {
    if (!need(f, 1) || !present(f, top())) return;
    MatVal &a = top();
    switch (op) {
    case EXOP_MAT_NEG:
        for (double &x : a.d) x = -x;
        break;
    case EXOP_MAT_TRANSPOSE: a = transpose(a); break;
    case EXOP_FN_syminv: invert(f, a, true); break;
    case EXOP_FN_inv: invert(f, a, false); break;
    case EXOP_FN_cholesky: cholesky(f, a); break;
    case EXOP_FN_diag: {
        if (a.rows != 1 && a.cols != 1) return fail(f, error(503));
        const bool row = a.rows == 1;
        const int n = row ? a.cols : a.rows;
        MatVal r;
        r.shape(n, n);
        for (int i = 0; i < n; ++i) r.at(i, i) = a.d[static_cast<size_t>(i)];
        r.rn = r.cn = row ? a.cn : a.rn;
        a = std::move(r);
        break;
    }
    case EXOP_FN_vecdiag: {
        if (!square(f, a)) return;
        MatVal r;
        r.shape(1, a.rows);
        for (int i = 0; i < a.rows; ++i) r.at(0, i) = a.at(i, i);
        r.cn = a.cn;
        a = std::move(r);
        break;
    }
    case EXOP_FN_corr: {
        if (!numeric_checks(f, a, "corr()", true)) return;
        for (int i = 0; i < a.rows; ++i)
            if (!(a.at(i, i) > 0)) {
                out_class = OUT_ERROR;
                out_text("corr(): matrix has zero or negative values on diagonal");
                out_newline();
                return fail(f, 504);
            }
        MatVal r = a;
        for (int i = 0; i < a.rows; ++i)
            for (int j = 0; j < a.cols; ++j) r.at(i, j) = a.at(i, j) / std::sqrt(a.at(i, i) * a.at(j, j));
        a.d = r.d;
        break;
    }
    case EXOP_FN_vec: {
        MatVal r;
        r.shape(a.rows * a.cols, 1);
        for (int j = 0; j < a.cols; ++j)
            for (int i = 0; i < a.rows; ++i) {
                r.at(j * a.rows + i, 0) = a.at(i, j);
                r.rn[static_cast<size_t>(j * a.rows + i)] = {a.cn[static_cast<size_t>(j)].name, a.rn[static_cast<size_t>(i)].name};
            }
        r.cn = a.cn.empty() ? Stripe(1) : Stripe{a.cn[0]};
        a = std::move(r);
        break;
    }
    default: break;
    }
}

}  // namespace

bool matrix_fn_has(int op) {
    switch (op) {
    case EXOP_MAT_BY_STR: case EXOP_MAT_BY_NAME: case EXOP_FN_I: case EXOP_FN_J:
    case EXOP_FN_matuniform: case EXOP_MAT_NEG: case EXOP_MAT_ADD_SCALAR: case EXOP_MAT_ADD:
    case EXOP_MAT_FROM_SCALAR: case EXOP_MAT_MUL: case EXOP_MAT_DIV_SCALAR: case EXOP_MAT_MUL_SCALAR:
    case EXOP_MAT_TRANSPOSE: case EXOP_MAT_COLJOIN: case EXOP_MAT_ROWJOIN: case EXOP_MAT_KRON:
    case EXOP_FN_syminv: case EXOP_FN_corr: case EXOP_FN_diag: case EXOP_FN_vecdiag:
    case EXOP_FN_cholesky: case EXOP_FN_inv: case EXOP_MAT_SWEEP: case EXOP_MAT_GET:
    case EXOP_SUBSCRIPT_SINGLE: case EXOP_SUBSCRIPT_NAME_RANGE: case EXOP_SUBSCRIPT_NAME_INDEX:
    case EXOP_SUBMATRIX: case EXOP_MAT_E: case EXOP_MAT_R: case EXOP_MAT_RETURN:
    case EXOP_FN_hadamard: case EXOP_FN_vec:
        return true;
    default:
        return false;
    }
}

void matrix_fn_step(ExprFrame &f, int op, int &p) {
    if (mstack.size() >= static_cast<size_t>(EXPR_EVAL_MAT_STACK) &&
        (op == EXOP_MAT_BY_STR || op == EXOP_MAT_BY_NAME || op == EXOP_MAT_E || op == EXOP_MAT_R ||
         op == EXOP_MAT_RETURN || op == EXOP_FN_I || op == EXOP_FN_J || op == EXOP_FN_matuniform ||
         op == EXOP_MAT_FROM_SCALAR || op == EXOP_MAT_ADD_SCALAR))
        return fail(f, error(130));
    switch (op) {
    case EXOP_MAT_BY_STR: {
        if (!f.need_str(1)) return;
        StrValue *v = f.pop_str();
        std::string name(reinterpret_cast<const char *>(strval_data(v)), static_cast<size_t>(strval_len(v)));
        strtemp_free(v);
        if (name.size() > POOL_NAME_MAX) name.resize(POOL_NAME_MAX);
        mstack.push_back(read_matrix(name.c_str(), MATNS_PLAIN, 10, 11));
        return;
    }
    case EXOP_MAT_BY_NAME: case EXOP_MAT_E: case EXOP_MAT_R: case EXOP_MAT_RETURN: {
        int index = 0;
        if (!f.operand(p, &index)) return;
        const std::string name = literal_text(f, index);
        const int kind = op == EXOP_MAT_BY_NAME ? MATNS_PLAIN
                         : op == EXOP_MAT_E    ? MATNS_E
                         : op == EXOP_MAT_R    ? MATNS_R
                                               : matrix_store_type('R');
        mstack.push_back(read_matrix(name.c_str(), kind, matrix_rowstripe_type(kind), matrix_colstripe_type(kind)));
        if (op != EXOP_MAT_BY_NAME && mstack.back().absent)
            mstack.back().absent_name = (op == EXOP_MAT_E ? "e(" : op == EXOP_MAT_R ? "r(" : "return(") + name + ")";
        return;
    }
    case EXOP_MAT_GET: {
        if (!need(f, 1)) return;
        MatVal m = read_estimation(top().absent ? top().absent_name.c_str() : "");
        // An absent one stays absent: the functions of matrices answer "."
        // for it, and every other use reports it not found.
        if (m.absent) m.absent_name = top().absent_name;
        top() = std::move(m);
        return;
    }
    case EXOP_FN_I: {
        double n = f.pop_num();
        if (num_is_missing_or_nan(n) || n < 1) return fail(f, error(198));
        const int k = static_cast<int>(n);
        if (!fits(f, k, k)) return;
        MatVal m;
        m.shape(k, k);
        for (int i = 0; i < k; ++i) m.at(i, i) = 1.0;
        mstack.push_back(std::move(m));
        return;
    }
    case EXOP_FN_J: case EXOP_FN_matuniform: {
        double r = f.pop_num(), c = f.pop_num();
        double z = op == EXOP_FN_J ? f.pop_num() : 0.0;
        if (num_is_missing_or_nan(r) || num_is_missing_or_nan(c) || r < 1 || c < 1) return fail(f, error(198));
        if (!fits(f, static_cast<long>(r), static_cast<long>(c))) return;
        MatVal m;
        m.shape(static_cast<int>(r), static_cast<int>(c));
        for (double &x : m.d) x = op == EXOP_FN_J ? z : rng_uniform01(0);
        mstack.push_back(std::move(m));
        return;
    }
    case EXOP_MAT_FROM_SCALAR:
        mstack.push_back(from_scalar(f.pop_num()));
        return;
    case EXOP_MAT_ADD_SCALAR:
        mstack.push_back(from_scalar(f.pop_num()));
        binary(f, EXOP_MAT_ADD);
        return;
    case EXOP_MAT_DIV_SCALAR: case EXOP_MAT_MUL_SCALAR: {
        double x = f.pop_num();
        if (op == EXOP_MAT_DIV_SCALAR) {
            if (x == 0 || num_is_missing_or_nan(x)) return fail(f, error(504));
            x = 1.0 / x;
        }
        if (!need(f, 1) || !present(f, top())) return;
        for (double &v : top().d) v = num_is_missing_or_nan(v) ? v : v * x;
        return;
    }
    case EXOP_MAT_SWEEP: {
        double k = f.pop_num();
        if (!need(f, 1) || !present(f, top()) || !square(f, top())) return;
        MatVal &a = top();
        const int n = a.rows;
        if (num_is_missing_or_nan(k) || k < 1 || k > n) return fail(f, error(503));
        const int piv = static_cast<int>(k) - 1;
        const double d = a.at(piv, piv);
        if (!numeric_checks(f, a, "sweep()", false)) return;
        if (d == 0) {
            out_class = OUT_ERROR;
            out_text("sweep(): ");
            return fail(f, error(508));
        }
        MatVal r = a;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (i == piv && j == piv) r.at(i, j) = 1.0 / d;
                else if (i == piv) r.at(i, j) = a.at(i, j) / d;
                else if (j == piv) r.at(i, j) = -a.at(i, j) / d;
                else r.at(i, j) = a.at(i, j) - a.at(i, piv) * a.at(piv, j) / d;
            }
        a.d = r.d;
        std::swap(a.rn[static_cast<size_t>(piv)], a.cn[static_cast<size_t>(piv)]);
        return;
    }
    case EXOP_SUBSCRIPT_SINGLE:
        if (f.need(1)) f.push(f.top());
        return;
    case EXOP_SUBSCRIPT_NAME_RANGE: case EXOP_SUBSCRIPT_NAME_INDEX: {
        int which = 1;
        if (!f.operand(p, &which)) return;
        if (!f.need_str(1) || !need(f, 1)) return;
        StrValue *v = f.pop_str();
        std::string text(reinterpret_cast<const char *>(strval_data(v)), static_cast<size_t>(strval_len(v)));
        strtemp_free(v);
        MatVal a = pop();
        if (!present(f, a)) return;
        int first = 0, last = 0;
        if (!name_range(which == 1 ? a.rn : a.cn, text, &first, &last)) return fail(f, error(111));
        if (op == EXOP_SUBSCRIPT_NAME_INDEX) {
            if (first != last) return fail(f, error(198));
            f.push(first);
        } else {
            f.push(last);
            f.push(first);
        }
        return;
    }
    case EXOP_SUBMATRIX: {
        double r1 = f.pop_num(), r2 = f.pop_num(), c1 = f.pop_num(), c2 = f.pop_num();
        if (!need(f, 1) || !present(f, top())) return;
        submatrix(f, top(), r1, r2, c1, c2);
        return;
    }
    case EXOP_MAT_ADD: case EXOP_MAT_MUL: case EXOP_MAT_COLJOIN: case EXOP_MAT_ROWJOIN:
    case EXOP_MAT_KRON: case EXOP_FN_hadamard:
        binary(f, op);
        return;
    default:
        unary(f, op);
        return;
    }
}

bool matrix_value_pop(ExprFrame &f, MatrixOperand *out) {
    if (!need(f, 1)) return false;
    MatVal m = pop();
    out->absent = m.absent;
    out->name = m.absent_name;
    out->rows = m.rows;
    out->cols = m.cols;
    out->d = std::move(m.d);
    out->rn = std::move(m.rn);
    out->cn = std::move(m.cn);
    return true;
}

int expr_eval_into_matrix(ExprProgram *prog, const char *name) {
    mstack.clear();
    mat_rc = 0;
    double x = system_missing;
    int rc = expr_run(prog, 1, &x, nullptr);
    MatVal m;
    if (rc == 0 && prog->result_type == EXPR_RESULT_MATRIX) {
        if (mstack.empty()) rc = EXPR_RC_BAD_CODE;
        else m = std::move(mstack.front());
    } else if (rc == 0) {
        if (num_is_missing_or_nan(x) && version_in_force < VERSION_MISSING_SCALAR_OK) rc = error(504);
        m = from_scalar(x);
    }
    mstack.clear();
    if (mat_rc != 0) return mat_rc;
    if (rc == EXPR_RC_NO_MEMORY) return error(909);
    if (rc != 0) return rc == EXPR_RC_BAD_CODE ? error(198) : rc;
    if (m.absent) return err_matrix_not_found(m.absent_name.c_str());
    for (size_t i = 0; i < m.rn.size(); ++i)
        if (m.rn[i].name.empty() && m.rn[i].eq.empty()) m.rn[i].name = "r" + std::to_string(i + 1);
    for (size_t j = 0; j < m.cn.size(); ++j)
        if (m.cn[j].name.empty() && m.cn[j].eq.empty()) m.cn[j].name = "c" + std::to_string(j + 1);
    matrix_drop_name(name);
    matrix_namespace = MATNS_PLAIN;
    if (matrix_put_dense(name, m.d.data(), m.rows, m.cols) == nullptr) return 950;
    if (stripe_put(name, 10, m.rn) || stripe_put(name, 11, m.cn)) {
        matrix_drop_name(name);
        return 950;
    }
    return 0;
}
