#include "engine/data/pctile_cmd.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/sort_cmd.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/num_round.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int PCTILE_POINTS_MAX = 1000;
constexpr int NQUANTILES_MIN = 2;
constexpr int NQUANTILES_MAX = 1001;
constexpr double INTEGER_RELDIF = 1e-15;   // y counts as an integer within this
constexpr double WEIGHT_TOLERANCE = 1e-7;  // relative to s * W

// Reads ordered value j (1..N) through the index variable.
struct Ordered {
    DsaStore *s;
    int var, idx, N;
    double operator()(int j) const {
        if (j < 1) j = 1;
        if (j > N) j = N;
        return dsa_get_num(s, var, dsa_get_i32(s, idx, j));
    }
};

int poll_step(int &poll)
{
    if (!break_poll(&poll)) return 0;
    return out_break;
}

// Adds x to a compensated sum (Fast2Sum on operands ordered by magnitude).
void fast2sum_add(double &sum, double &err, double x)
{
    const double t = sum + x;
    err += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
}

// The weight of obs: 0 usable (w set), -1 zero or missing, else the code.
int obs_weight(ParseRecord *rec, double *w, int obs)
{
    const double x = expr_eval_double(rec, rec->wepgm, obs);
    if (rec->wepgm->run_failed) return rec->wepgm->run_failed;
    if (x >= MissingValue::DOUBLE_DOT || x == 0) return -1;
    if (x < 0 && rec->weight_kind != WEIGHT_IW) return error(402);
    if (rec->weight_kind == WEIGHT_FW && x != std::floor(x)) return error(401);
    *w = x;
    return 0;
}

}  // namespace

int pctile_kernel(ParseRecord *rec, int var, int idx, int N, bool altdef, double s, double W, int k,
                  double *p)
{
    const Ordered x{dsa_current, var, idx, N};
    if (rec->has_weight) {
        const double d = WEIGHT_TOLERANCE * s * W;
        double C = 0, C0 = 0;
        int j = 1, poll = 0;
        for (int i = 0; i < k; ++i) {
            const double T = p[i] * W;
            while (s * C < T && j <= N) {
                if (poll_step(poll)) return out_break;
                double w = 0;
                int wr = obs_weight(rec, &w, dsa_get_i32(dsa_current, idx, j));
                if (wr > 0) return wr;
                C0 = C;
                C += wr ? 0 : w;
                ++j;
            }
            const int m = j - 1 < 1 ? 1 : j - 1;
            double r = x(m);
            if (s * C < T + d) {
                if (T - d < s * C0 && s * C != T) r = x(m);
                else if (m < N) r = (x(m) + x(m + 1)) / 2;
            } else if (T - d < s * C0 && m > 1) {
                r = (x(m - 1) + x(m)) / 2;
            }
            p[i] = r;
        }
        return 0;
    }
    for (int i = 0; i < k; ++i) {
        if (!altdef) {
            const double P = N * p[i];
            const double y = P / s;
            const double r = round_to_unit(y, 1);
            if (expr_reldif(r * s, P, 0) < INTEGER_RELDIF) {
                const int at = static_cast<int>(r);
                p[i] = at < 1 ? x(1) : at < N ? (x(at) + x(at + 1)) / 2 : x(N);
            } else {
                p[i] = x(static_cast<int>(y) + 1);
            }
            continue;
        }
        const double P = (N + 1) * p[i];
        const double y = P / s;
        const double r = round_to_unit(y, 1);
        if (s * r == P) {
            p[i] = x(static_cast<int>(r));
            continue;
        }
        const int t = static_cast<int>(y);
        const double f = y - t;
        p[i] = t < 1 ? x(1) : t < N ? x(t) * (1 - f) + f * x(t + 1) : x(N);
    }
    return 0;
}

int pctile_cmd(int)
{
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc) return rc;
    if (rec->nvars > 1) return error(103);
    std::vector<double> p(PCTILE_POINTS_MAX);
    int k = opt_numlist(&cmd_tok, rec, "percentiles", 1, p.data(), PCTILE_POINTS_MAX, false);
    double s = 100;
    int nq = 0;
    if (k == 0) {
        nq = opt_int(&cmd_tok, rec, "nquantiles", 1, 2);
        if ((rc = check_range_int("nquantiles", nq, NQUANTILES_MIN, NQUANTILES_MAX))) return rc;
    }
    bool altdef = false;
    if (!rec->has_weight) altdef = opt_switch(&cmd_tok, rec, "altdef", 3, 0) == 1;
    if ((rc = opt_check_leftover(&cmd_tok, rec))) return rc;
    weight_assume_note(rec, WEIGHT_AW);
    if (k > 0) {
        for (int i = 0; i < k; ++i) {
            if (!(p[i] > 0 && p[i] < 100)) {
                out_class = OUT_ERROR;
                out_apply_class();
                out_text("percentiles must be between 0 and 100");
                out_newline();
                return 198;
            }
            if (i > 0 && p[i] < p[i - 1]) {
                out_class = OUT_ERROR;
                out_apply_class();
                out_text("percentiles() must be in ascending order");
                out_newline();
                return 198;
            }
        }
        if (out_break) return out_break;
    } else {
        s = nq;
        k = nq - 1;
        for (int i = 0; i < k; ++i) p[i] = i + 1;
    }
    const int var = rec->vl_vr[0];
    const int idx = var_add_scratch(ST_LONG, 1);
    if (idx < 0) return -idx;
    DsaStore *ds = dsa_current;
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    int N = 0, poll = 0;
    double W = 0, err = 0;
    auto fail = [](int code) {
        rresult_reset();
        return code;
    };
    for (int i = first; i <= last; ++i) {
        if (poll_step(poll)) return fail(out_break);
        if (!std_ifpgm_true(i)) continue;
        const double v = dsa_get_num(ds, var, i);
        if (rec->has_weight) {
            double w = 0;
            int wr = obs_weight(rec, &w, i);
            if (wr > 0) return fail(wr);
            if (wr < 0 || v >= MissingValue::DOUBLE_DOT) continue;
            fast2sum_add(W, err, w);
        } else if (v >= MissingValue::DOUBLE_DOT) {
            continue;
        }
        dsa_set_i32(ds, idx, ++N, i);
    }
    W += err;
    rresult_reset();
    if (N == 0) return note_no_observations();
    if (rec->has_weight && rec->weight_kind == WEIGHT_FW) W = round_to_unit(W, 1);
    if ((rc = obs_sort_by_var(rec, var, idx, 1, N))) return fail(rc);
    if ((rc = pctile_kernel(rec, var, idx, N, altdef, s, W, k, p.data()))) return fail(rc);
    for (int i = 0; i < k; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "r%d", i + 1);
        if (i + 1 < LEGACY_RESULT_SLOTS) legacy_result_slots[i + 1] = p[i];
        if ((rc = rresult_set_scalar(name, p[i], -1))) return fail(rc);
    }
    return 0;
}
