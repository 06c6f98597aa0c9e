#include "engine/stats/kalman_filter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int KALMAN_MATRICES = 9;
enum { M_F, M_2, M_Q, M_A, M_H, M_XI, M_7, M_R, M_P };
constexpr int RC_BAD_FORM = 9828;

// A dense row-major copy of one argument matrix.
struct Mat {
    std::string name;
    int kind = MAT_DENSE;
    int rows = 0, cols = 0;
    std::vector<double> v;
    double &at(int i, int j) { return v[static_cast<size_t>(i) * cols + j]; }
    double at(int i, int j) const { return v[static_cast<size_t>(i) * cols + j]; }
};

Mat make(int rows, int cols) {
    Mat m;
    m.rows = rows;
    m.cols = cols;
    m.v.assign(static_cast<size_t>(rows) * cols, 0.0);
    return m;
}

// C = A B, A' B or A B' (sums in long double, each element rounded once).
enum class Form { plain, first_t, second_t };
Mat product(const Mat &a, const Mat &b, Form f) {
    const int r = f == Form::first_t ? a.cols : a.rows;
    const int inner = f == Form::first_t ? a.rows : a.cols;
    const int c = f == Form::second_t ? b.rows : b.cols;
    Mat out = make(r, c);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) {
            long double s = 0;
            for (int k = 0; k < inner; ++k) {
                const double x = f == Form::first_t ? a.at(k, i) : a.at(i, k);
                const double y = f == Form::second_t ? b.at(j, k) : b.at(k, j);
                s += static_cast<long double>(x) * y;
            }
            out.at(i, j) = static_cast<double>(s);
        }
    return out;
}

void add_into(Mat *a, const Mat &b) {
    for (size_t i = 0; i < a->v.size(); ++i) a->v[i] += b.v[i];
}

void symmetrize(Mat *a) {
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < i; ++j) {
            const double m = (a->at(i, j) + a->at(j, i)) / 2;
            a->at(i, j) = a->at(j, i) = m;
        }
}

int wants_scalar(const char *which) {
    out_class = OUT_ERROR;
    out_text(which);
    out_newline();
    return 503;
}

int check_product(const char *n1, const char *n2, int form, const Mat &a, const Mat &b) {
    bool ok;
    const char *fmt;
    switch (form) {
    case 0: ok = a.cols == b.rows; fmt = "(%s)(%s)"; break;
    case 1: ok = a.rows == b.rows; fmt = "(%s')(%s)"; break;
    case 2: ok = a.cols == b.cols; fmt = "(%s)(%s')"; break;
    default: return RC_BAD_FORM;
    }
    if (ok) return 0;
    char buf[2 * NAME_SIZE + 16];
    std::snprintf(buf, sizeof buf, fmt, n1, n2);
    out_class = OUT_ERROR;
    out_text(buf);
    out_newline();
    const bool s1 = a.rows == 1 && a.cols == 1, s2 = b.rows == 1 && b.cols == 1;
    if (!s1 && !s2) return error(503);
    return wants_scalar(s1 ? "matrix 1 wants to be a scalar" : "matrix 2 wants to be a scalar");
}

int check_sum(int r1, int c1, int r2, int c2, const char *n1, const char *n2) {
    if (r1 == r2 && c1 == c2) return 0;
    out_class = OUT_ERROR;
    out_text((std::string(n1) + " + " + n2).c_str());
    out_newline();
    return 503;
}

int read_var(int *var_out) {
    const std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return error(198);
    if (int rc = name_check(name.c_str(), true)) return rc;
    const int v = var_lookup(name.c_str(), VL_EXISTING, varabbrev ? 0 : 1);
    if (v <= 0) return 110;
    *var_out = v;
    return 0;
}

int read_matrix(Mat *m) {
    m->name = tok_get(&cmd_tok, tok_delims);
    if (m->name.empty()) return error(198);
    MatrixView view;
    if (int rc = matrix_find_checked(m->name.c_str(), &view)) return rc;
    m->kind = view.kind;
    m->rows = view.rows;
    m->cols = view.cols;
    try {
        m->v.assign(static_cast<size_t>(view.rows) * view.cols, 0.0);
    } catch (const std::bad_alloc &) {
        return error(950);
    }
    matrix_view_to_dense(&view, m->v.data());
    return 0;
}

struct Exog {
    TsOp op{};
    bool has_op = false;
    int var = 0;  // 0: the constant
};

int exogenous_columns(const Mat &a, std::vector<Exog> *out) {
    Stripe s;
    stripe_get(a.name.c_str(), matrix_colstripe_type(MATNS_PLAIN), &s);
    out->assign(static_cast<size_t>(a.cols), Exog{});
    for (int i = 0; i < a.cols && i < static_cast<int>(s.size()); ++i) {
        const std::string &nm = s[static_cast<size_t>(i)].name;
        if (nm == "_cons") continue;
        char text[TSOP_PREFIX_MAX + NAME_SIZE + 2];
        std::snprintf(text, sizeof text, "%s", nm.c_str());
        Exog &e = (*out)[static_cast<size_t>(i)];
        if (int rc = tsop_var_lookup(&e.op, &e.var, text)) return rc;
        e.has_op = !tsop_empty(&e.op);
    }
    return 0;
}

struct Options {
    bool stateonly = false, p0 = false;
    double primeiter = 0;
};

}  // namespace

int kalman1_cmd(int) {
    if (int rc = ts_settings_load()) return rc;
    matrix_namespace = MATNS_PLAIN;
    int yhat_v = 0, mse_v = 0, llf_v = 0, y_v = 0;
    if (int rc = read_var(&yhat_v)) return rc;
    if (int rc = read_var(&mse_v)) return rc;
    if (int rc = read_var(&llf_v)) return rc;
    if (int rc = tok_expect_char(&cmd_tok, ':')) return rc;
    if (int rc = read_var(&y_v)) return rc;
    Mat m[KALMAN_MATRICES];
    for (Mat &x : m)
        if (int rc = read_matrix(&x)) return rc;

    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    Options o;
    o.stateonly = opt_switch(&cmd_tok, rec, "stateonly", 1, 0) != 0;
    o.p0 = opt_switch(&cmd_tok, rec, "p0", 1, 0) != 0;
    opt_numlist(&cmd_tok, rec, "primeiter", 5, &o.primeiter, 1, false);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    Mat &F = m[M_F], &Q = m[M_Q], &A = m[M_A], &H = m[M_H], &Xi = m[M_XI], &R = m[M_R], &P = m[M_P];
    if (int rc = check_product("H", "Xi", 1, H, Xi)) return rc;
    if (int rc = check_product("P", "H", 0, P, H)) return rc;
    if (int rc = check_product("P", "H", 1, H, P)) return rc;
    if (int rc = check_product("F", "P", 0, F, P)) return rc;
    if (int rc = check_product("F", "Xi", 0, F, Xi)) return rc;
    if (int rc = check_sum(R.rows, R.cols, H.cols, H.cols, "H", "R")) return rc;
    if (int rc = check_sum(Q.rows, Q.cols, F.cols, F.cols, "H", "R")) return rc;
    // The products above leave F square only when P is; the state update
    // needs P r x r and Xi r x 1.
    if (P.rows != P.cols || F.rows != F.cols || Xi.cols != 1 || P.rows != F.rows) return error(503);
    if (A.rows != 1) return error(503);
    if (A.cols > matsize) return error(908);
    std::vector<Exog> exog;
    if (int rc = exogenous_columns(A, &exog)) return rc;
    const int n = H.cols;
    if (n < 1) return error(503);

    // The filter replaces Xi and P by fresh products; what to store them as
    // is kept aside.
    const std::string xi_name = Xi.name, p_name = P.name;
    const int xi_kind = Xi.kind, p_kind = P.kind;
    const int tvar = ts_time_var;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    const double ln2pi = safe_ln(2 * 3.141592653589793);
    bool first = true;
    double prev = 0;
    int poll = 0;
    for (int s = rec->in_first; s <= last; ++s) {
        if (break_poll(&poll) && out_break) return out_break;
        if (rec->has_if && !ifpgm_true(rec, s)) continue;
        const double t = dsa_get_num(dsa_current, tvar, s);
        if (first) {
            prev = (o.p0 ? t : t - 1) - o.primeiter;
            first = false;
        }
        double before = prev;
        bool moved = false;
        while (prev < t) {
            if (moved && prev == before) return err_line("invalid values for time variable", 451);
            Xi = product(F, Xi, Form::plain);
            Mat fp = product(F, P, Form::plain);
            P = product(fp, F, Form::second_t);
            add_into(&P, Q);
            if (break_poll(&poll) && out_break) return out_break;
            before = prev;
            moved = true;
            prev += 1;
        }
        prev = t;

        double ax = 0;
        for (int i = 0; i < A.cols; ++i) {
            const Exog &e = exog[static_cast<size_t>(i)];
            if (e.var == 0) {
                ax += A.at(0, i);
                continue;
            }
            const double x = tsop_value(e.has_op ? &e.op : nullptr, e.var, s);
            if (x >= system_missing) {
                ax = system_missing;
                break;
            }
            ax += x * A.at(0, i);
        }
        const Mat hx = product(H, Xi, Form::first_t);
        const double yhat = ax < system_missing ? ax + hx.at(0, 0) : system_missing;
        Mat O = product(product(H, P, Form::first_t), H, Form::plain);
        add_into(&O, R);
        dsa_set_num(dsa_current, yhat_v, s, yhat);
        dsa_set_num(dsa_current, mse_v, s, O.at(0, 0));
        const double y = dsa_get_num(dsa_current, y_v, s);
        if (yhat >= system_missing || y >= system_missing) {
            dsa_set_num(dsa_current, llf_v, s, 0);
            continue;
        }
        const double e = y - yhat;
        const double o11 = O.at(0, 0);
        const double lno = safe_ln(o11);
        const double llf = lno >= system_missing ? system_missing : -(lno + ln2pi + e * e / o11) / 2;
        dsa_set_num(dsa_current, llf_v, s, llf);
        if (o.stateonly) continue;
        symmetrize(&O);
        if (int rc = sweep_invert_ld(O.v.data(), n, 0, n - 1, nullptr, -1)) return rc;
        const Mat K = product(product(P, H, Form::plain), O, Form::plain);
        for (int i = 0; i < Xi.rows; ++i) Xi.at(i, 0) += e * K.at(i, 0);
        const Mat khp = product(product(K, H, Form::second_t), P, Form::plain);
        for (size_t i = 0; i < P.v.size(); ++i) P.v[i] -= khp.v[i];
    }
    if (int rc = cond_eval_take()) return error(rc);

    matrix_namespace = MATNS_PLAIN;
    bool ok = matrix_store(xi_name.c_str(), xi_kind, Xi.v.data(), Xi.cols, 0, Xi.rows - 1, 0, Xi.cols - 1) != nullptr;
    ok = matrix_store(p_name.c_str(), p_kind, P.v.data(), P.cols, 0, P.rows - 1, 0, P.cols - 1) != nullptr && ok;
    return ok ? 0 : 950;
}
