#include "engine/stats/fft_cmd.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int GENERATE_TEXT_SIZE = 260;
constexpr double TWO_PI = 6.283185307179586;

int fail(int rc, const char *message) {
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    out_text(message);
    return rc;
}

bool is_string(int v) { return !vartype_is_numeric(static_cast<StorageType>(cur_tables.typ[v - 1])); }

// The first contiguous run of observations in range that meet the if
// condition; 459 when the condition holds again after the run ends.
int find_sample(const ParseRecord *rec, int *first, int *last) {
    *first = 0;
    *last = -1;
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        const bool in = std_ifpgm_true(i);
        if (in && *first == 0) {
            *first = *last = i;
        } else if (in && *last == i - 1) {
            *last = i;
        } else if (in) {
            return fail(459, "contiguous sample required\n");
        }
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    return 0;
}

}  // namespace

int fft_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars < 1) return error(102);
    if (rec->nvars > 2) return error(103);
    const int xvar = rec->vl_vr[0];
    const int yvar = rec->nvars == 2 ? rec->vl_vr[1] : 0;
    if (is_string(xvar) || (yvar && is_string(yvar))) return error(109);
    const double sign = opt_switch(&cmd_tok, rec, "idft", 4, 0) ? 1.0 : -1.0;
    const int nopt = opt_long(&cmd_tok, rec, "n", 1, -1);
    char gen[GENERATE_TEXT_SIZE];
    gen[0] = 0;
    opt_text(&cmd_tok, rec, "generate", 3, gen, sizeof gen);
    std::vector<std::string> names;
    {
        std::istringstream words(gen);
        std::string w;
        while (words >> w) names.push_back(w);
    }
    if (names.empty()) return err_required("generate()");
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (names.size() < 2) return name_check("", true);
    if (names.size() > 2) return error(198);
    for (const std::string &nm : names)
        if (int rc = name_check(nm.c_str(), true)) return rc;
    if (int rc = ts_settings_load()) return rc;

    int first, last;
    if (int rc = find_sample(rec, &first, &last)) return rc;
    const int n = last - first + 1;
    if (n < 2) return error(n == 1 ? 2001 : 2000);
    const DsaStore *ds = dsa_current;
    if (ts_panel_var) {
        const double panel = dsa_get_num(ds, ts_panel_var, first);
        for (int i = first + 1; i <= last; ++i)
            if (dsa_get_num(ds, ts_panel_var, i) != panel) return fail(459, "sample includes multiple panels\n");
    }
    const double step = dsa_get_num(ds, ts_time_var, first + 1) - dsa_get_num(ds, ts_time_var, first);
    for (int i = first + 2; i <= last; ++i)
        if (dsa_get_num(ds, ts_time_var, i) - dsa_get_num(ds, ts_time_var, i - 1) != step)
            return fail(459, "time series may not have gaps\n");
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
        x[static_cast<size_t>(k)] = dsa_get_num(ds, xvar, first + k);
        if (yvar) y[static_cast<size_t>(k)] = dsa_get_num(ds, yvar, first + k);
        if (num_is_missing(x[static_cast<size_t>(k)]) || num_is_missing(y[static_cast<size_t>(k)]))
            return fail(459, "missing values encountered\n");
    }
    if (nopt != -1 && nopt < 1) return fail(198, "n() invalid\n");
    const int M = nopt == -1 || nopt > n ? n : nopt;

    if (int rc = var_add(names[0].c_str(), ST_DOUBLE)) return rc;
    const int re = cur_K;
    if (int rc = var_add(names[1].c_str(), ST_DOUBLE)) {
        // Both results or neither.
        dsa_drop_var(dsa_current, re, true);
        return rc;
    }
    const int im = cur_K;
    scratch_var_floor = cur_K;
    ds_changed_bump();
    ds_vars_noted(cur_K);
    // A new variable's cells are not cleared, so observations in the sample
    // beyond the frequencies asked for are made missing as well.
    for (int i = 1; i <= cur_N; ++i) {
        dsa_set_num(dsa_current, re, i, system_missing);
        dsa_set_num(dsa_current, im, i, system_missing);
    }

    // Tables and the even/odd parts: P_k = x_k + x_{n-k}, P_{n-k} =
    // x_k - x_{n-k} (k = 1..h), and the same R of y.
    const int h = n / 2;
    std::vector<double> C(static_cast<size_t>(n)), S(static_cast<size_t>(n)), P(static_cast<size_t>(n)),
        R(static_cast<size_t>(n));
    C[0] = 1;
    S[0] = 0;
    for (int j = 1; j <= h; ++j) {
        const double theta = j * (TWO_PI / n);
        C[j] = safe_cos(theta);
        S[j] = sign * safe_sin(theta);
        if (n - j != j) {
            C[n - j] = C[j];
            S[n - j] = -S[j];
        }
    }
    P[0] = x[0];
    R[0] = y[0];
    for (int k = 1; k <= h; ++k) {
        if (n - k == k) {
            P[k] = 2 * x[k];
            R[k] = 2 * y[k];
            continue;
        }
        P[k] = x[k] + x[n - k];
        P[n - k] = x[k] - x[n - k];
        R[k] = y[k] + y[n - k];
        R[n - k] = y[k] - y[n - k];
    }
    const bool real = yvar == 0;
    const int direct = real && M > h + 1 ? h + 1 : M;
    const bool even = n % 2 == 0;
    int poll = 0;
    std::vector<double> ReX(static_cast<size_t>(M)), ImX(static_cast<size_t>(M));
    for (int m = 0; m < direct; ++m) {
        double sr = x[0], si = y[0];
        for (int k = 1; k <= h; ++k) {
            if (break_poll_coarse(&poll) && out_break) return out_break;
            const int j = static_cast<int>((static_cast<int64_t>(k) * m) % n);
            // For even n the middle element pairs with itself: its odd
            // part is 0 and its even part counts twice (undone below).
            const double odd_x = n - k == k ? 0.0 : P[n - k];
            const double odd_y = n - k == k ? 0.0 : R[n - k];
            sr += P[k] * C[j] - odd_y * S[j];
            si += odd_x * S[j] + R[k] * C[j];
        }
        if (even) {
            const int j = static_cast<int>((static_cast<int64_t>(h) * m) % n);
            sr -= x[h] * C[j];
            si -= y[h] * C[j];
        }
        ReX[m] = sr;
        ImX[m] = si;
    }
    for (int m = direct; m < M; ++m) {
        ReX[m] = ReX[n - m];
        ImX[m] = -ImX[n - m];
    }
    for (int m = 0; m < M; ++m) {
        dsa_set_num(dsa_current, re, first + m, ReX[m]);
        dsa_set_num(dsa_current, im, first + m, ImX[m]);
    }
    return out_break;
}
