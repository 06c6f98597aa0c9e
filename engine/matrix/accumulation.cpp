#include "engine/matrix/accumulation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/int_text.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/group_accum.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/expr/math_kernels.h"
#include "engine/output/format_width.h"
#include "engine/output/number_format.h"
#include "engine/interp/var_lookup.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int ACCUM_LABEL_WIDTH = 12;
constexpr int ACCUM_TABLE_RULE = 52;

// The message of 2000 alone does not make the code a failure.
int accum_no_obs() {
    error(2000);
    return 2000;
}

// Row of observation obs: x[0..k-1], *w its weight (1 unweighted). 1 when
// the observation is in the sample, 0 when not, negative rc on a weight
// error.
int accum_fetch(ParseRecord *rec, int obs, double *x, double *w) {
    if (rec->has_if && !ifpgm_true(rec, obs)) return 0;
    for (int j = 0; j < rec->nvars; ++j) {
        x[j] = dsa_get_num(dsa_current, rec->vl_vr[j], obs);
        if (!(x[j] < system_missing)) return 0;
    }
    *w = 1;
    if (rec->has_weight) {
        const int rc = weight_value_check(rec, w, obs);
        if (rc < 0) return 0;
        if (rc > 0) return -rc;
    }
    return 1;
}

void accum_means_table(ParseRecord *rec, const AccumOpts *o, const double *m, int ld,
                       const std::vector<double> &mn, const std::vector<double> &mx) {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_newline();
    char buf[FMT_RESULT_MAX + 1];
    out_tagl("    Variable {c |}");
    std::snprintf(buf, sizeof buf, "%13s%13s%13s%13s", "Mean", "Std. Dev.", "Min", "Max");
    out_text(buf);
    out_newline();
    std::snprintf(buf, sizeof buf, "{hline 13}{c +}{hline %d}", ACCUM_TABLE_RULE);
    out_tagl(buf);
    out_newline();
    const double N = m[0];
    for (int i = 1; i <= rec->nvars; ++i) {
        const int var = rec->vl_vr[i - 1];
        const double mean = m[i] / N;
        double v = o->deviations ? m[static_cast<size_t>(i) * ld + i] / (N - 1)
                                 : m[static_cast<size_t>(i) * ld + i] / (N - 1) - mean * mean * N / (N - 1);
        const double sd = v < 0 ? system_missing : safe_sqrt(v);
        char fmt[FMT_SLOT_SIZE] = "%9.0g";
        if (o->use_formats) fmt_with_width("%9.0g", dsa_var_format(dsa_current, var), fmt);
        out_class = OUT_TEXT;
        const char *ab = abbrev_varname(dsa_var_name(dsa_current, var), ACCUM_LABEL_WIDTH);
        std::snprintf(buf, sizeof buf, "%12s ", ab);
        out_text(buf);
        out_tagl("{c |} ");
        out_class = OUT_RESULT;
        const double cells[4] = {mean, sd, mn[static_cast<size_t>(i)], mx[static_cast<size_t>(i)]};
        for (int c = 0; c < 4; ++c) {
            out_spaces(c == 0 ? 3 : 4);
            out_text(format_number_to(buf, fmt, cells[c]));
        }
        out_newline();
        if (out_break) break;
    }
}

}  // namespace

void accum_opts_init(AccumOpts *o) { *o = AccumOpts{}; }

int accum_row_in_sample(ParseRecord *rec, int obs) {
    std::vector<double> x(static_cast<size_t>(rec->nvars) + 1);
    double w = 1;
    return accum_fetch(rec, obs, x.data(), &w);
}

int accum_crossprod(ParseRecord *rec, const AccumOpts *o, double *m, int ld) {
    const int k = rec->nvars;
    if (k > matsize - o->reserved - 1) return error(908);
    auto M = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * ld + j]; };
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= k; ++j) M(i, j) = 0;
    const bool aw = rec->has_weight && rec->weight_kind == WEIGHT_AW;
    const bool iw = rec->has_weight && rec->weight_kind == WEIGHT_IW;
    const bool count_obs = !rec->has_weight || aw;
    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    std::vector<double> x(static_cast<size_t>(k) + 1), mean(static_cast<size_t>(k) + 1, 0.0);
    // Minima and maxima are kept in double precision so that the table
    // shows the stored values.
    std::vector<double> mn(static_cast<size_t>(k) + 1, system_missing), mx(static_cast<size_t>(k) + 1, -system_missing);
    BreakPoller poll;

    // aweights are used relative to their mean over the sample.
    double wscale = 1;
    if (aw) {
        CompSum sw;
        long n = 0;
        for (int i = first; i <= last; ++i) {
            if (poll.step()) return out_break;
            double w;
            const int in = accum_fetch(rec, i, x.data(), &w);
            if (in < 0) return -in;
            if (in) {
                sw.add(w);
                ++n;
            }
        }
        if (int rc = cond_eval_take()) return error(rc);
        const double sum = sw.value();
        if (!o->no_sumwgt_line && out_quiet_level < QUIET_QUIETLY) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "(sum of wgt is %12.4e)\n", sum);
            const OutputStateGuard saved;
            out_class = OUT_TEXT;
            out_text(buf);
        }
        if (sum == 0) return accum_no_obs();
        wscale = static_cast<double>(n) / sum;
    }

    // First pass: total weight and column sums, compensated.
    CompSum total;
    std::vector<CompSum> colsum(static_cast<size_t>(k) + 1);
    long nobs = 0;
    for (int i = first; i <= last; ++i) {
        if (poll.step()) return out_break;
        double w;
        const int in = accum_fetch(rec, i, x.data() + 1, &w);
        if (in < 0) return -in;
        if (!in) continue;
        w *= wscale;
        ++nobs;
        total.add(count_obs ? 1.0 : w);
        for (int j = 1; j <= k; ++j) {
            colsum[static_cast<size_t>(j)].add(w * x[static_cast<size_t>(j)]);
            if (o->means_table) {
                if (x[static_cast<size_t>(j)] < mn[static_cast<size_t>(j)]) mn[static_cast<size_t>(j)] = x[static_cast<size_t>(j)];
                if (x[static_cast<size_t>(j)] > mx[static_cast<size_t>(j)]) mx[static_cast<size_t>(j)] = x[static_cast<size_t>(j)];
            }
        }
    }
    if (int rc = cond_eval_take()) return error(rc);
    M(0, 0) = total.value();
    for (int j = 1; j <= k; ++j) M(j, 0) = colsum[static_cast<size_t>(j)].value();
    if (iw ? !(M(0, 0) > 0) : !(M(0, 0) > 1)) return accum_no_obs();
    if (o->deviations)
        for (int j = 1; j <= k; ++j) mean[static_cast<size_t>(j)] = M(j, 0) / M(0, 0);

    // Second pass: the lower triangle of the cross-products.
    // Inner loops poll at the coarse rate.
    poll.coarse = true;
    for (int i = first; i <= last; ++i) {
        if (poll.step()) return out_break;
        double w;
        const int in = accum_fetch(rec, i, x.data() + 1, &w);
        if (in <= 0) continue;
        w *= wscale;
        for (int a = 1; a <= k; ++a) {
            x[static_cast<size_t>(a)] -= mean[static_cast<size_t>(a)];
            const double wx = w * x[static_cast<size_t>(a)];
            if (wx == 0) continue;
            double *row = &M(a, 0);
            for (int b = 1; b <= a; ++b) row[b] += wx * x[static_cast<size_t>(b)];
        }
    }
    if (int rc = cond_eval_take()) return error(rc);
    for (int i = 1; i <= k; ++i)
        for (int j = 0; j < i; ++j) M(j, i) = M(i, j);

    if ((o->show_obs || o->means_table) && out_quiet_level < QUIET_QUIETLY) {
        const OutputState saved = out_state_save();
        out_class = OUT_TEXT;
        char buf[64], num[40];
        if (iw) {
            std::string t = format_number_to(num, "%12.0g", M(0, 0));
            t.erase(0, t.find_first_not_of(' '));
            std::snprintf(buf, sizeof buf, "(obs=%s)\n", t.c_str());
        } else {
            if (M(0, 0) > 2147483647.0) return error(1400);
            std::snprintf(buf, sizeof buf, "(obs=%s)\n", int_text_commas(num, 0, static_cast<int>(M(0, 0))));
        }
        out_text(buf);
        out_state_restore(saved);
        if (o->means_table && !iw) accum_means_table(rec, o, m, ld, mn, mx);
    }
    (void)nobs;
    return out_break;
}

void fast2sum_err_add(double *err, double sum_new, double sum_old, double x) {
    int e_old = 0, e_x = 0;
    std::frexp(sum_old, &e_old);
    std::frexp(x, &e_x);
    // Fast2Sum needs the addend of larger magnitude first.
    if (e_old < e_x) *err += (x - sum_new) + sum_old;
    else *err += x + (sum_old - sum_new);
}

int accum_cmd() {
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return error(198);
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool constant = opt_switch(&cmd_tok, rec, "constant", 4, 1) != 0;
    const bool deviations = opt_switch(&cmd_tok, rec, "deviations", 3, 0) != 0;
    int32_t absorb_var = 0;
    const bool absorb = opt_varlist(&cmd_tok, rec, "absorb", 1, &absorb_var, 1) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    const int nv = rec->nvars;
    const int k = nv + (constant ? 1 : 0);
    if (k > matsize) return error(908);
    std::vector<int> vars(rec->vl_vr, rec->vl_vr + nv);
    for (int v : vars)
        if (cur_tables.typ != nullptr && (cur_tables.typ[v - 1] <= ST_STR_MAX || cur_tables.typ[v - 1] == ST_STRL))
            return error(109);

    // The sample: in range, if true, every value and the weight present.
    std::vector<int> obs;
    std::vector<double> w;
    std::vector<double> x(static_cast<size_t>(nv));
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll)) {
            if (out_break) return out_break;
        }
        if (!std_ifpgm_true(i)) continue;
        bool ok = true;
        for (int j = 0; j < nv && ok; ++j) ok = !num_is_missing_or_nan(dsa_get_num(dsa_current, vars[static_cast<size_t>(j)], i));
        double wi = 1;
        if (ok && rec->has_weight) {
            wi = expr_eval_double(rec, rec->wepgm, i);
            ok = !num_is_missing_or_nan(wi);
        }
        if (!ok) continue;
        obs.push_back(i);
        w.push_back(wi);
    }
    if (int rc = cond_eval_take()) return error(rc);
    CompSum total;
    for (double wi : w) total.add(wi);
    double N = total.value();
    if (rec->has_weight && rec->weight_kind == WEIGHT_AW) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(sum of wgt is %12.4e)\n", N);
        out_class = OUT_TEXT;
        out_text(buf);
        if (N != 0)
            for (double &wi : w) wi *= static_cast<double>(obs.size()) / N;
        N = static_cast<double>(obs.size());
    }
    rresult_clear();
    if (obs.empty()) return error(2000);

    // Column sums (compensated), then the cross products over the lower
    // triangle; the constant is column nv.
    std::vector<CompSum> sums(static_cast<size_t>(nv));
    for (size_t o = 0; o < obs.size(); ++o)
        for (int j = 0; j < nv; ++j) sums[static_cast<size_t>(j)].add(w[o] * dsa_get_num(dsa_current, vars[static_cast<size_t>(j)], obs[o]));
    std::vector<double> mean(static_cast<size_t>(nv), 0.0);
    if (deviations && N != 0)
        for (int j = 0; j < nv; ++j) mean[static_cast<size_t>(j)] = sums[static_cast<size_t>(j)].value() / N;
    std::vector<double> xtx(static_cast<size_t>(k) * k, 0.0);
    int groups = 0;
    if (absorb) {
        // Within-group cross products replace the plain (or deviation) ones;
        // the constant row still holds the column sums.
        if (int rc = group_order_sample(obs.data(), w.data(), obs.size(), absorb_var)) return error(rc);
        if (int rc = accum_group_within(obs.data(), w.data(), obs.size(), vars.data(), nv, absorb_var,
                                        xtx.data(), k, &groups)) {
            return rc == 909 ? error(rc) : rc;
        }
    }
    for (size_t o = 0; o < obs.size() && !absorb; ++o) {
        for (int j = 0; j < nv; ++j)
            x[static_cast<size_t>(j)] = dsa_get_num(dsa_current, vars[static_cast<size_t>(j)], obs[o]) - mean[static_cast<size_t>(j)];
        for (int i = 0; i < nv; ++i) {
            const double xi = x[static_cast<size_t>(i)] * w[o];
            if (xi == 0) continue;
            for (int j = 0; j <= i; ++j) xtx[static_cast<size_t>(i) * k + j] += xi * x[static_cast<size_t>(j)];
        }
    }
    if (constant) {
        for (int j = 0; j < nv; ++j)
            xtx[static_cast<size_t>(nv) * k + j] = deviations && !absorb ? 0.0 : sums[static_cast<size_t>(j)].value();
        xtx[static_cast<size_t>(nv) * k + nv] = N;
    }
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j) xtx[static_cast<size_t>(i) * k + j] = xtx[static_cast<size_t>(j) * k + i];

    char buf[64];
    std::snprintf(buf, sizeof buf, "(obs=%s)\n", int_text_commas(buf + 32, 0, static_cast<int>(N)));
    out_class = OUT_TEXT;
    out_text(buf);
    Stripe names(static_cast<size_t>(k));
    for (int j = 0; j < nv; ++j)
        names[static_cast<size_t>(j)].name = cur_tables.nam + static_cast<size_t>(vars[static_cast<size_t>(j)] - 1) * DSA_NAME_SIZE;
    if (constant) names[static_cast<size_t>(nv)].name = "_cons";
    matrix_drop_name(name.c_str());
    matrix_namespace = MATNS_PLAIN;
    if (matrix_store(name.c_str(), MAT_SYMMETRIC, xtx.data(), k, 0, k - 1, 0, k - 1) == nullptr) return 950;
    if (stripe_put(name.c_str(), 10, names) || stripe_put(name.c_str(), 11, names)) {
        matrix_drop_name(name.c_str());
        return 950;
    }
    rresult_set_scalar("N", N, STAMP_VISIBLE);
    if (absorb) rresult_set_scalar("k_absorb", groups, STAMP_VISIBLE);
    return 0;
}
