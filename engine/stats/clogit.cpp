#include "engine/stats/clogit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/estimation_header.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/clogit_lik.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ml_maximize.h"
#include "engine/stats/ml_post.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"

namespace {

struct Clogit {
    const EstSample *s = nullptr;
    const ClogitData *d = nullptr;
};

int clogit_eval(MaximizeOpts *o, const double *b, double *f, double *g, double *H, int mode) {
    const Clogit *m = static_cast<const Clogit *>(o->model);
    double ll = 0;
    if (int rc = clogit_loglik(*m->s, *m->d, b, mode ? 2 : 0, &ll, g, H, nullptr)) return rc;
    if (mode)
        for (int j = 0; j < o->k; ++j) g[j] = -g[j];
    *f = std::isfinite(ll) ? -ll : system_missing;
    return 0;
}

// Whether column j (or the offset, j < 0) takes more than one value within
// some kept group.
bool varies_within(const EstSample &s, const ClogitData &d, int j) {
    const size_t kx = static_cast<size_t>(s.k);
    for (size_t g = 0; g + 1 < d.start.size(); ++g) {
        const size_t a = static_cast<size_t>(d.start[g]), e = static_cast<size_t>(d.start[g + 1]);
        auto val = [&](size_t r) {
            const size_t i = static_cast<size_t>(d.row[r]);
            return j < 0 ? s.offset[i] : s.x[i * kx + static_cast<size_t>(j)];
        };
        for (size_t r = a + 1; r < e; ++r)
            if (val(r) != val(a)) return true;
    }
    return false;
}

int display(bool odds, const CoefTableOpts *disp) {
    if (est_kind != EST_KIND_CLOGIT) return error(301);
    esthdr_show_posted("Conditional (fixed-effects) logistic regression");
    return coeftab_show(odds, true, odds ? "Odds Ratio" : "Coef.", nullptr, disp);
}

}  // namespace

int clogit_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    if (int rc = est_parse_byable(rec, WEIGHT_FW | WEIGHT_IW, false)) return rc;
    const bool odds = opt_switch(&cmd_tok, rec, "or", 2, 0) == 1;
    const bool show = opt_switch(&cmd_tok, rec, "display", 7, 1) == 1;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (!rec->has_varlist) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        if (est_kind != EST_KIND_CLOGIT) return error(301);
        return show ? display(odds, &disp) : 0;
    }
    int32_t gvar = 0;
    opt_varlist(&cmd_tok, rec, "group", 2, &gvar, 1);
    if (gvar <= 0) opt_varlist(&cmd_tok, rec, "strata", 2, &gvar, 1);
    const bool warn = opt_switch(&cmd_tok, rec, "warn", 4, 1) == 1;
    MaximizeOpts o;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &o, 3)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (gvar <= 0) return err_required("group");
    weight_assume_note(rec, WEIGHT_FW);

    EstSample s;
    if (int rc = est_sample_build(rec, 1, false, 0, &s, o.offset_var)) return by_ignore_noobs_rc(rc);
    if (int rc = clogit_sample_groups(&s, gvar)) return by_ignore_noobs_rc(rc);
    if (s.obs.size() < 2) {
        out_class = OUT_TEXT;
        out_text("insufficient observations");
        out_newline();
        return by_ignore_noobs_rc(2000);
    }
    ClogitData d;
    if (int rc = clogit_prepare(s, gvar, false, warn, &d)) return by_ignore_noobs_rc(rc);
    // Regressors (and an offset) constant within every kept group carry no
    // information.
    for (int j = s.k - 1; j >= 0; --j)
        if (!varies_within(s, d, j)) {
            s.omitted[static_cast<size_t>(j)] = 1;
            if (warn) {
                const std::string t = "note: " + s.names[static_cast<size_t>(j)] +
                                      " omitted because of no within-group variance.";
                out_class = OUT_TEXT;
                out_text(t.c_str());
                out_newline();
            }
        }
    if (o.offset_var > 0 && !varies_within(s, d, -1)) {
        if (warn) {
            const std::string t = std::string("note: offset ") + tsop_var_name(nullptr, o.offset_var) +
                                  " omitted because of no within-group variance.";
            out_class = OUT_TEXT;
            out_text(t.c_str());
            out_newline();
        }
        s.offset.clear();
        o.offset_var = 0;
    }
    est_sample_drop_marked(&s);
    est_sample_collinear(&s, true);
    d.k = s.k;
    // Only the kept groups remain in the estimation sample.
    EstSample kept = s;
    kept.obs.clear();
    for (int32_t r : d.row) kept.obs.push_back(s.obs[static_cast<size_t>(r)]);
    std::sort(kept.obs.begin(), kept.obs.end());
    kept.n_eff = d.n_kept;

    Clogit m;
    m.s = &s;
    m.d = &d;
    o.k = s.k;
    o.model = &m;
    const size_t K = static_cast<size_t>(s.k);
    std::vector<double> b(K, 0.0), g(K, 0.0), H(K * K, 0.0);
    o.ll_0 = d.ll_free;
    if (!s.offset.empty()) {
        double f = 0;
        if (int rc = clogit_eval(&o, b.data(), &f, g.data(), H.data(), 0)) return rc;
        o.ll_0 = -f;
    }
    if (o.log) out_newline();
    if (K > 0) {
        if (int rc = maximize_loglik(&o, clogit_eval, b.data(), g.data(), H.data())) {
            est_clear_all();
            return rc == 430 ? error(430) : rc;
        }
    } else {
        o.maximum = o.ll_0;
        o.state = ML_STATE_COEF;
    }
    if (o.state == ML_STATE_NOT_CONCAVE)
        for (size_t j = 0; j < K; ++j) H[j * K + j] = 0;
    if (int rc = est_post(kept, b, H, "clogit", EST_KIND_CLOGIT, rec)) return rc;
    const double chi2 = o.maximum < system_missing ? 2 * (o.maximum - o.ll_0) : system_missing;
    struct {
        const char *name;
        double v;
    } const scalars[] = {{"ll", o.maximum},
                         {"ll_0", o.ll_0},
                         {"df_m", static_cast<double>(K)},
                         {"chi2", chi2},
                         {"r2_p", o.ll_0 != 0 && o.maximum < system_missing ? 1 - o.maximum / o.ll_0 : system_missing},
                         {"N_group", d.groups}};
    for (const auto &t : scalars)
        if (int rc = est_put_scalar(t.name, t.v)) return rc;
    if (int rc = ml_post_fit(o, static_cast<double>(K))) return rc;
    if (o.offset_var > 0)
        if (int rc = est_put_macro("offset", tsop_var_name(nullptr, o.offset_var))) return rc;
    const char *macros[][2] = {{"group", tsop_var_name(nullptr, gvar)},
                               {"chi2type", "LR"},
                               {"crittype", o.criterion},
                               {"title", "Conditional (fixed-effects) logistic regression"},
                               {"predict", "clogit_p"},
                               {"properties", "b V"}};
    for (const auto &mc : macros)
        if (int rc = est_put_macro(mc[0], mc[1])) return rc;
    if (show)
        if (int rc = display(odds, &disp)) return rc;
    return ml_fit_rc(o);
}
