#include "engine/stats/rmcoll_outcomes.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/expr/num_normal.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// A cumulative proportion at 1 has no finite logit: its cut point is this.
constexpr double CUT_AT_ONE = 99;

struct Table {
    std::vector<double> value, freq;   // ascending values
    double total = 0;
};

// 0 or 2001 (fewer than 2 observations).
int tabulate(const EstSample &s, Table *t) {
    const size_t n = s.obs.size();
    if (n < 2) return error(2001);
    for (size_t i = 0; i < n; ++i) {
        const double v = s.y[i], w = s.w.empty() ? 1.0 : s.w[i];
        size_t at = 0;
        while (at < t->value.size() && t->value[at] < v) ++at;
        if (at == t->value.size() || t->value[at] != v) {
            t->value.insert(t->value.begin() + static_cast<long>(at), v);
            t->freq.insert(t->freq.begin() + static_cast<long>(at), 0.0);
        }
        t->freq[at] += w;
        t->total += w;
    }
    return 0;
}

double log_likelihood_0(const Table &t) {
    double ll = 0;
    for (double f : t.freq)
        if (f > 0) ll += f * std::log(f / t.total);
    return ll;
}

// A 1 x n r() matrix; eq_stub names the columns eq_stub1:_cons ... (plain
// c1, c2 ... when null).
int put_row(const char *name, const std::vector<double> &v, const char *eq_stub) {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_R;
    Stripe rows(1), cols(v.size());
    rows[0].name = "r1";
    for (size_t j = 0; j < v.size(); ++j) {
        if (eq_stub) {
            cols[j].eq = eq_stub + std::to_string(j + 1);
            cols[j].name = "_cons";
        } else {
            cols[j].name = "c" + std::to_string(j + 1);
        }
    }
    const bool ok = matrix_put_dense(name, v.data(), 1, static_cast<int>(v.size())) != nullptr &&
                    stripe_put(name, matrix_rowstripe_type(MATNS_R), rows) == 0 &&
                    stripe_put(name, matrix_colstripe_type(MATNS_R), cols) == 0;
    matrix_namespace = saved;
    return ok ? 0 : error(950);
}

}  // namespace

int rmcoll_mlogit_table(const EstSample &s, double base, bool has_cons, int n_columns) {
    Table t;
    if (int rc = tabulate(s, &t)) return rc;
    const size_t k = t.value.size();
    if (k < 2) return error(148);
    size_t ib = 0;
    if (num_is_missing(base)) {
        for (size_t j = 1; j < k; ++j)
            if (t.freq[j] > t.freq[ib]) ib = j;
    } else {
        ib = k;
        for (size_t j = 0; j < k; ++j)
            if (t.value[j] == base) ib = j;
        if (ib == k) return err_not_found("basecategory");
    }
    if (static_cast<double>(k - 1) * n_columns >= matsize) return error(908);
    std::vector<double> b0;
    for (size_t j = 0; j < k; ++j)
        if (j != ib) b0.push_back(has_cons ? std::log(t.freq[j] / t.freq[ib]) : 0.0);
    rresult_set_scalar("k_out", static_cast<double>(k), 0);
    rresult_set_scalar("baseout", t.value[ib], 0);
    rresult_set_scalar("ibaseout", static_cast<double>(ib + 1), 0);
    rresult_set_scalar("ll_0", has_cons ? log_likelihood_0(t) : 0.0, 0);
    if (int rc = put_row("out", t.value, nullptr)) return rc;
    return put_row("b0", b0, "eq");
}

int rmcoll_ologit_table(const EstSample &s, bool probit) {
    Table t;
    if (int rc = tabulate(s, &t)) return rc;
    const size_t k = t.value.size();
    if (static_cast<double>(k) + s.k > matsize) return error(908);
    if (k < 2) {
        out_class = OUT_ERROR;
        out_text("too few categories in variable ");
        out_tagl("{bf}");
        out_text(s.depvar.c_str());
        out_tagl("{sf}");
        out_newline();
        return 148;
    }
    std::vector<double> cut;
    double cum = 0;
    for (size_t j = 0; j + 1 < k; ++j) {
        cum += t.freq[j];
        const double P = cum / t.total;
        cut.push_back(probit ? inv_normal_cdf(P) : P < 1 ? std::log(P / (1 - P)) : CUT_AT_ONE);
    }
    rresult_set_scalar("k_cat", static_cast<double>(k), 0);
    rresult_set_scalar("ll_0", log_likelihood_0(t), 0);
    if (int rc = put_row("cat", t.value, nullptr)) return rc;
    return put_row("b0", cut, "cut");
}
