#include "engine/stats/lowess_smooth.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

// Delta sits just beyond the farthest window member so it keeps a weight.
constexpr double LOWESS_DELTA_SCALE = 1.0001;
// Below this scale the running mean weighs the window equally.
constexpr double LOWESS_DELTA_MIN = 1e-30;
// Cancels in every ratio; kept so sums match the tricube kernel's scale.
constexpr double TRICUBE_NORM = 0.864197530864197;

double tricube(double u) {
    const double a = std::fabs(u);
    if (a >= 1) return 0;
    const double t = 1 - a * a * a;
    return TRICUBE_NORM * t * t * t;
}

int numeric_check(int v) {
    const StorageType t = cur_tables.typ[v - 1];
    if (vartype_is_numeric(t)) return 0;
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_text((std::string("'") + dsa_var_name(dsa_current, v) + "' found where numeric variable expected").c_str());
    out_newline();
    return 7;
}

}  // namespace

int lowess_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars < 2) return error(102);
    if (rec->nvars > 2) return error(103);
    const int yv = rec->vl_vr[0], xv = rec->vl_vr[1];
    if (int rc = numeric_check(yv)) return rc;
    if (int rc = numeric_check(xv)) return rc;

    const int first = rec->in_first, last = std::min<int>(rec->in_last, cur_N);
    std::vector<int> obs;
    int poll = 0;
    for (int i = first; i <= last; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!std_ifpgm_true(i)) continue;
        if (num_is_missing_or_nan(dsa_get_num(dsa_current, yv, i)) ||
            num_is_missing_or_nan(dsa_get_num(dsa_current, xv, i)))
            continue;
        obs.push_back(i);
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    if (obs.size() < 2) {
        // error() alone reports these codes without failing.
        const int rc = obs.empty() ? 2000 : 2001;
        if (!by_ignore_noobs_rc(rc)) return 0;
        error(rc);
        return rc;
    }

    int32_t outv[2] = {0, 0};
    const int nout = opt_varlist(&cmd_tok, rec, "lowess", 3, outv, 2);
    if (nout != 1 || !vartype_is_numeric(cur_tables.typ[outv[0] - 1])) return err_invalid("lowess()");
    double f = 0;
    const int nf = opt_numlist(&cmd_tok, rec, "bwidth", 2, &f, 1, false);
    if (nf != 1 || !(f > 0) || num_is_missing(f)) return err_invalid("bwidth()");
    const bool weighted = opt_switch(&cmd_tok, rec, "weight", 1, 1) != 0;
    const bool mean = opt_switch(&cmd_tok, rec, "mean", 1, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int res = outv[0];

    // Everything outside the sample reads ".", whatever it held before.
    size_t next = 0;
    for (int i = 1; i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (next < obs.size() && obs[next] == i) {
            ++next;
            continue;
        }
        dsa_set_num(dsa_current, res, i, system_missing);
    }

    // obs is in data order, so a stable sort orders ties by observation.
    const int N = static_cast<int>(obs.size());
    std::vector<double> x(static_cast<size_t>(N)), y(static_cast<size_t>(N));
    std::stable_sort(obs.begin(), obs.end(), [&](int a, int b) {
        return dsa_get_num(dsa_current, xv, a) < dsa_get_num(dsa_current, xv, b);
    });
    for (int m = 0; m < N; ++m) {
        x[static_cast<size_t>(m)] = dsa_get_num(dsa_current, xv, obs[static_cast<size_t>(m)]);
        y[static_cast<size_t>(m)] = dsa_get_num(dsa_current, yv, obs[static_cast<size_t>(m)]);
    }
    const int k = static_cast<int>(std::trunc((f * N - 0.5) / 2));

    for (int m = 0; m < N; ++m) {
        if (break_poll(&poll) && out_break) return out_break;
        const int G = std::max(0, m - k), E = std::min(N - 1, m + k);
        const double xm = x[static_cast<size_t>(m)];
        const double delta = LOWESS_DELTA_SCALE * std::max(xm - x[static_cast<size_t>(G)], x[static_cast<size_t>(E)] - xm);
        double value;
        if (mean) {
            if (G == E) {
                value = y[static_cast<size_t>(G)];
            } else {
                const bool tri = weighted && delta >= LOWESS_DELTA_MIN;
                double sw = 0, swy = 0;
                for (int i = G; i <= E; ++i) {
                    const double w = tri ? tricube((x[static_cast<size_t>(i)] - xm) / delta) : 1.0;
                    sw += w;
                    swy += w * y[static_cast<size_t>(i)];
                }
                value = swy / sw;
            }
        } else if (G == E) {
            value = system_missing;
        } else {
            double s0 = 0, s1 = 0, s2 = 0, t0 = 0, t1 = 0;
            for (int i = G; i <= E; ++i) {
                const double d = x[static_cast<size_t>(i)] - xm;
                const double w = weighted ? tricube(d / delta) : 1.0;
                const double yi = y[static_cast<size_t>(i)];
                s0 += w;
                s1 += w * d;
                s2 += w * d * d;
                t0 += w * yi;
                t1 += w * d * yi;
            }
            value = (t0 * s2 - t1 * s1) / (s0 * s2 - s1 * s1);
        }
        if (num_is_missing_or_nan(value)) value = system_missing;
        dsa_set_num(dsa_current, res, obs[static_cast<size_t>(m)], value);
    }
    return 0;
}
