#include "engine/matrix/accumulation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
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
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {


struct CompSum {
    double sum = 0, err = 0;
    void add(double x) {
        const double old = sum;
        sum = old + x;
        fast2sum_err_add(&err, sum, old, x);
    }
    double value() const { return sum + err; }
};

}  // namespace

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
    for (size_t o = 0; o < obs.size(); ++o) {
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
            xtx[static_cast<size_t>(nv) * k + j] = deviations ? 0.0 : sums[static_cast<size_t>(j)].value();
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
    return 0;
}
