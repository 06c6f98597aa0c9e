#include "engine/expr/matrix_queries.h"

#include <cmath>
#include <string>

#include "engine/expr/expr_frame.h"
#include "engine/expr/matrix_values.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/str_value.h"
#include "engine/matrix/lapack_bridge.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int VERSION_EQUAL_PAIRS_SKIPPED = 800;

double at(const MatrixOperand &m, int i, int j) { return m.d[static_cast<size_t>(i) * m.cols + j]; }

bool square(const MatrixOperand &m) { return !m.absent && m.rows == m.cols; }

double trace_of(const MatrixOperand &m) {
    if (!square(m)) return system_missing;
    double s = 0.0;
    for (int i = 0; i < m.rows; ++i) {
        if (num_is_missing_or_nan(at(m, i, i))) return system_missing;
        s += at(m, i, i);
    }
    return s;
}

double det(const MatrixOperand &m) {
    if (!square(m)) return system_missing;
    for (double x : m.d)
        if (num_is_missing_or_nan(x)) return system_missing;
    double d = system_missing;
    if (lapack_det(m.rows, m.d.data(), &d) != 0) return system_missing;
    return d;
}

// by_first: the denominator is the first matrix's element plus one.
double mreldif(const MatrixOperand &a, const MatrixOperand &b, bool by_first) {
    if (a.absent || b.absent || a.rows != b.rows || a.cols != b.cols) return system_missing;
    double worst = 0.0;
    for (size_t k = 0; k < a.d.size(); ++k) {
        const double x = a.d[k], y = b.d[k];
        if (version_in_force >= VERSION_EQUAL_PAIRS_SKIPPED && x == y) continue;
        if (num_is_missing_or_nan(x) || num_is_missing_or_nan(y)) return system_missing;
        const double r = std::fabs(x - y) / (std::fabs(by_first ? x : y) + 1.0);
        if (r > worst) worst = r;
    }
    return worst;
}

double element(const MatrixOperand &m, double i, double j) {
    if (m.absent || num_is_missing_or_nan(i) || num_is_missing_or_nan(j)) return system_missing;
    const double r = std::floor(i), c = std::floor(j);
    if (r < 1 || c < 1 || r > m.rows || c > m.cols) return system_missing;
    return at(m, static_cast<int>(r) - 1, static_cast<int>(c) - 1);
}

double diag0cnt(const MatrixOperand &m) {
    if (!square(m)) return system_missing;
    int n = 0;
    for (int i = 0; i < m.rows; ++i) n += at(m, i, i) == 0.0;
    return n;
}

double matmissing(const MatrixOperand &m) {
    if (m.absent) return system_missing;
    for (double x : m.d)
        if (num_is_missing_or_nan(x)) return 1;
    return 0;
}

// Exact comparison: a matrix that is symmetric only to rounding is not.
double issymmetric(const MatrixOperand &m) {
    if (m.absent) return system_missing;
    if (m.rows != m.cols) return 0;
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < i; ++j) {
            const double x = at(m, i, j), y = at(m, j, i);
            if (x != y) return 0;
        }
    return 1;
}

// "eq:name", "name" or "eq:" selects the first element it matches.
double stripe_index(const Stripe &s, const std::string &text) {
    const size_t colon = text.find(':');
    for (size_t i = 0; i < s.size(); ++i) {
        bool hit;
        if (colon == std::string::npos) hit = s[i].name == text;
        else if (colon + 1 == text.size()) hit = s[i].eq == text.substr(0, colon);
        else hit = s[i].eq == text.substr(0, colon) && s[i].name == text.substr(colon + 1);
        if (hit) return static_cast<double>(i + 1);
    }
    return system_missing;
}

}  // namespace

bool matrix_query_fn_has(int op) {
    switch (op) {
    case EXOP_FN_trace: case EXOP_FN_det: case EXOP_MREL_DIF: case EXOP_FN_rowsof:
    case EXOP_FN_colsof: case EXOP_ROWNUMB: case EXOP_COLNUMB: case EXOP_FN_diag0cnt:
    case EXOP_EL: case EXOP_FN_matmissing: case EXOP_FN_issym:
        return true;
    default:
        return false;
    }
}

void matrix_query_fn_step(ExprFrame &f, int op, int &) {
    MatrixOperand m;
    if (!matrix_value_pop(f, &m)) return;
    switch (op) {
    case EXOP_FN_trace: f.push(trace_of(m)); return;
    case EXOP_FN_det: f.push(det(m)); return;
    case EXOP_FN_rowsof: f.push(m.absent ? system_missing : m.rows); return;
    case EXOP_FN_colsof: f.push(m.absent ? system_missing : m.cols); return;
    case EXOP_FN_diag0cnt: f.push(diag0cnt(m)); return;
    case EXOP_FN_matmissing: f.push(matmissing(m)); return;
    case EXOP_FN_issym: f.push(issymmetric(m)); return;
    case EXOP_MREL_DIF: {
        MatrixOperand b;
        if (!matrix_value_pop(f, &b)) return;
        f.push(mreldif(m, b, f.prog->has_matrix_ops != 0));
        return;
    }
    case EXOP_EL: {
        const double i = f.pop_num(), j = f.pop_num();
        f.push(element(m, i, j));
        return;
    }
    case EXOP_ROWNUMB: case EXOP_COLNUMB: {
        if (!f.need_str(1)) return;
        StrValue *v = f.pop_str();
        const std::string text(reinterpret_cast<const char *>(strval_data(v)), static_cast<size_t>(strval_len(v)));
        strtemp_free(v);
        if (m.absent) {
            f.push(system_missing);
            return;
        }
        f.push(stripe_index(op == EXOP_ROWNUMB ? m.rn : m.cn, text));
        return;
    }
    default:
        f.fail(ExprStatus::bad_code);
        return;
    }
}
