#include "engine/stats/svy_variance.h"

#include <cmath>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/stats/robust_design.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

using Mat = std::vector<double>;

bool missing(double v) { return num_is_missing_or_nan(v); }

struct Sample {
    std::vector<int> obs, group;
    std::vector<double> w, raw_w;   // accumulation and raw weights
    std::vector<int> stratum, psu;  // run indices after sorting
};

struct Ctx {
    SvyDesign &d;
    Sample &s;
    int k;                 // estimates before ratios collapse
    int nvars;
    Mat dev, center, r;
    Mat M, S;
    int poll = 0;
    bool in_range(int j, int first, int last) const { return j >= first && j <= last; }
    bool is_mean(int j) const { return in_range(j, d.mean_first, d.mean_last); }
    bool is_total(int j) const { return in_range(j, d.total_first, d.total_last); }
    bool is_ratio(int j) const { return in_range(j, d.ratio_first, d.ratio_last); }
    bool has_totals() const { return d.total_last >= d.total_first; }
    int elem(int j, int g) const { return (g - 1) + d.nby * j; }
    double y(int j, int obs) const { return dsa_get_num(dsa_current, d.vars[static_cast<size_t>(j)], obs); }
    double group_w(int g) const { return d.nby == 1 ? d.n_subpop : d.group_sumw[static_cast<size_t>(g - 1)]; }
    int polled() { return break_poll(&poll) ? out_break : 0; }
};

// dev = a dev - c; M += b dev dev'.
void dev_accum(Ctx *c, Mat *dev, const Mat &center, double a, double b) {
    for (int j = 0; j < c->k; ++j) (*dev)[static_cast<size_t>(j)] = a * (*dev)[static_cast<size_t>(j)] - center[static_cast<size_t>(j)];
    rbst_lower_add(&c->M, *dev, b, c->k);
}

// Adds the linearized values of sample position i to *out (and, with the
// srs variance, its row to S).
void add_values(Ctx *c, size_t i, Mat *out) {
    const int obs = c->s.obs[i];
    const int g = c->s.group[i];
    const double w = c->s.w[i];
    SvyDesign &d = c->d;
    if (g == 0) {
        // Outside every group: only the srs totals see it.
        if (d.want_srs && c->has_totals() && !d.srs_subpop && !d.jackknife) {
            std::fill(c->r.begin(), c->r.end(), 0.0);
            for (int j = d.total_first; j <= d.total_last; ++j)
                for (int h = 1; h <= d.nby; ++h) c->r[static_cast<size_t>(c->elem(j, h))] = d.est[static_cast<size_t>(c->elem(j, h))];
            rbst_lower_add(&c->S, c->r, w, c->k);
        }
        return;
    }
    const double Wg = c->group_w(g);
    if (d.want_srs) std::fill(c->r.begin(), c->r.end(), 0.0);
    for (int j = 0; j < c->nvars; ++j) {
        const int e = c->elem(j, g);
        const size_t ue = static_cast<size_t>(e);
        const double yj = c->y(j, obs);
        if (c->is_mean(j)) {
            const double v = Wg * yj - d.est[ue];
            (*out)[ue] += w * v;
            if (d.want_srs) c->r[ue] = v;
        } else if (c->is_total(j)) {
            (*out)[ue] += w * yj;
            if (d.want_srs) {
                const double W = d.srs_subpop ? Wg : d.n_pop;
                c->r[ue] = W * yj - d.est[ue];
                if (!d.srs_subpop)
                    for (int h = 1; h <= d.nby; ++h)
                        if (h != g) c->r[static_cast<size_t>(c->elem(j, h))] = -d.est[static_cast<size_t>(c->elem(j, h))];
            }
        } else if (c->is_ratio(j) && (j - d.ratio_first) % 2 == 0) {
            const size_t den = static_cast<size_t>(c->elem(j + 1, g));
            const double v = d.est[den] * yj - d.est[ue] * c->y(j + 1, obs);
            (*out)[ue] += w * v;
            if (d.want_srs) c->r[ue] = v;
        }
    }
    if (d.want_srs) rbst_lower_add(&c->S, c->r, w, c->k);
}

void fill_center(Ctx *c) {
    std::fill(c->center.begin(), c->center.end(), 0.0);
    if (!c->has_totals()) return;
    for (int j = c->d.total_first; j <= c->d.total_last; ++j)
        for (int g = 1; g <= c->d.nby; ++g) {
            const size_t e = static_cast<size_t>(c->elem(j, g));
            c->center[e] = c->d.est[e];
        }
}

double fpc_value(const Ctx &c, size_t i) { return dsa_get_num(dsa_current, c.d.fpc_var, c.s.obs[i]); }

int kernel_simple(Ctx *c) {
    SvyDesign &d = c->d;
    const size_t n = c->s.obs.size();
    if (n < 2) return rbst_one_unit(false, "observation");
    fill_center(c);
    double prev = std::nan(""), f = 0;
    const double N = static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        if (int rc = c->polled()) return rc;
        std::fill(c->dev.begin(), c->dev.end(), 0.0);
        if (d.fpc_var) {
            if (int rc = rbst_fpc_check_same(&prev, d.fpc_var, c->s.obs[i])) return rc;
            f = fpc_value(*c, i);
        }
        add_values(c, i, &c->dev);
        dev_accum(c, &c->dev, c->center, N, 1);
    }
    double factor = 1 / ((N - 1) * N);
    int kind = 0;
    if (d.fpc_var)
        if (int rc = rbst_fpc_factor(&factor, &kind, f, N)) return rc;
    rbst_lower_scale(&c->M, factor, c->k);
    d.n_strata = 1;
    d.n_psu = static_cast<int>(n);
    return 0;
}

int kernel_clustered(Ctx *c) {
    SvyDesign &d = c->d;
    const size_t count = c->s.obs.size();
    int n = 0;
    for (size_t i = 0; i < count; ++i)
        if (i == 0 || c->s.psu[i] != c->s.psu[i - 1]) ++n;
    const double a = c->has_totals() ? n : 1;
    fill_center(c);
    double prev = std::nan(""), f = 0;
    for (size_t i = 0; i < count;) {
        std::fill(c->dev.begin(), c->dev.end(), 0.0);
        size_t j = i;
        for (; j < count && c->s.psu[j] == c->s.psu[i]; ++j) {
            if (int rc = c->polled()) return rc;
            if (d.fpc_var) {
                if (int rc = rbst_fpc_check_same(&prev, d.fpc_var, c->s.obs[j])) return rc;
                f = fpc_value(*c, j);
            }
            add_values(c, j, &c->dev);
        }
        dev_accum(c, &c->dev, c->center, a, 1);
        i = j;
    }
    if (n <= 1) return rbst_one_unit(false, "PSU");
    double factor = (c->has_totals() ? 1.0 / n : n) / (n - 1.0);
    int kind = 0;
    if (d.fpc_var)
        if (int rc = rbst_fpc_factor(&factor, &kind, f, n)) return rc;
    rbst_lower_scale(&c->M, factor, c->k);
    d.n_strata = 1;
    d.n_psu = n;
    return 0;
}

// Strata (the whole sample one stratum without a stratum variable), PSUs
// (every observation one without a PSU variable); the jackknife form has
// its own stratum factor.
int kernel_stratified(Ctx *c) {
    SvyDesign &d = c->d;
    const size_t count = c->s.obs.size();
    int fpc_kind = 0;
    d.n_strata = 0;
    d.n_psu = 0;
    for (size_t i = 0; i < count;) {
        size_t end = i;
        while (end < count && c->s.stratum[end] == c->s.stratum[i]) ++end;
        std::fill(c->center.begin(), c->center.end(), 0.0);
        int nh = 0;
        double prev = std::nan(""), f = 0;
        const bool keep_srs = d.want_srs;
        d.want_srs = false;   // the srs rows are added once, in pass 2
        for (size_t j = i; j < end; ++j) {
            if (int rc = c->polled()) return rc;
            if (j == i || c->s.psu[j] != c->s.psu[j - 1]) ++nh;
            if (d.fpc_var) {
                if (int rc = rbst_fpc_check_same(&prev, d.fpc_var, c->s.obs[j])) return rc;
                f = fpc_value(*c, j);
            }
            add_values(c, j, &c->center);
        }
        d.want_srs = keep_srs;
        if (nh < 2) return rbst_one_unit(true, "PSU");
        double fh;
        if (d.jackknife) {
            const double wh = c->s.raw_w.empty() ? 0 : c->s.raw_w[i];
            fh = c->s.raw_w.empty() ? (nh - 1.0) / (static_cast<double>(nh) * nh * nh) : wh / (static_cast<double>(nh) * nh);
        } else {
            fh = 1 / ((nh - 1.0) * nh);
        }
        if (d.fpc_var)
            if (int rc = rbst_fpc_factor(&fh, &fpc_kind, f, nh)) return rc;
        d.n_psu += nh;
        d.n_strata += 1;
        for (size_t j = i; j < end;) {
            std::fill(c->dev.begin(), c->dev.end(), 0.0);
            size_t e = j;
            for (; e < end && c->s.psu[e] == c->s.psu[j]; ++e) add_values(c, e, &c->dev);
            dev_accum(c, &c->dev, c->center, nh, fh);
            j = e;
        }
        i = end;
    }
    return 0;
}

int count_design(Ctx *c) {
    SvyDesign &d = c->d;
    const size_t count = c->s.obs.size();
    d.n_strata = 0;
    d.n_psu = 0;
    for (size_t i = 0; i < count;) {
        size_t end = i;
        int nh = 0;
        for (; end < count && c->s.stratum[end] == c->s.stratum[i]; ++end)
            if (end == i || c->s.psu[end] != c->s.psu[end - 1]) ++nh;
        if (nh < 2) return rbst_one_unit(true, "PSU");
        d.n_psu += nh;
        d.n_strata += 1;
        i = end;
    }
    return 0;
}

// Multiplies row and column l of the full matrix m by h.
void scale_rowcol(Mat *m, int k, int l, double h) {
    for (int j = 0; j < k; ++j) {
        (*m)[static_cast<size_t>(l) * k + j] *= h;
        (*m)[static_cast<size_t>(j) * k + l] *= h;
    }
}

// The srs variance on the scale of the estimates, before ratios collapse.
void finish_srs(Ctx *c) {
    SvyDesign &d = c->d;
    const int k = c->k;
    Mat &S = c->S;
    auto group_of = [&](int e) { return e % d.nby + 1; };
    auto U_of = [&](int g) { return d.srs_subpop ? c->group_w(g) : d.n_pop; };
    for (int j = d.total_first; j <= d.total_last; ++j)
        for (int g = 1; g <= d.nby; ++g) {
            const double U = U_of(g);
            scale_rowcol(&S, k, c->elem(j, g), U == 0 ? 0 : 1 / U);
        }
    if (d.srs_subpop) {
        for (int g = 1; g <= d.nby; ++g) {
            const double U = U_of(g);
            const double n = d.nby == 1 ? d.n_sub : d.group_obs[static_cast<size_t>(g - 1)];
            double f = n <= 1 ? 0 : U / (n - 1);
            if (d.fpc_var && f != 0) f = U == 0 ? 0 : f * (1 - n / U);
            for (int a = 0; a < k; ++a)
                for (int b = 0; b < k; ++b)
                    if (group_of(a) == g && group_of(b) == g) S[static_cast<size_t>(a) * k + b] *= f;
        }
    } else {
        const double N = d.count, U = d.n_pop;
        double f = N <= 1 ? 0 : (d.jackknife ? (U - 1) / U : U / (N - 1));
        if (d.fpc_var && f != 0) f = U == 0 ? 0 : f * (1 - N / U);
        for (double &x : S) x *= f;
    }
}

// Totals into means and ratios, the variance onto their scale, ratio
// pairs collapsed.
void finish(Ctx *c) {
    SvyDesign &d = c->d;
    const int k = c->k;
    rbst_mirror(&c->M, k);
    if (d.want_srs) rbst_mirror(&c->S, k);
    d.errcode = 0;
    for (int j = d.mean_first; j <= d.mean_last; ++j)
        for (int g = 1; g <= d.nby; ++g) {
            const int l = c->elem(j, g);
            const double W = c->group_w(g);
            double h = 0;
            if (W == 0) {
                d.errcode = 3;
                d.est[static_cast<size_t>(l)] = SVY_NO_ESTIMATE;
            } else {
                d.est[static_cast<size_t>(l)] /= W;
                h = d.jackknife ? 1 / W : 1 / (W * W);
            }
            scale_rowcol(&c->M, k, l, h);
            if (d.want_srs) scale_rowcol(&c->S, k, l, h);
        }
    for (int j = d.ratio_first; j + 1 <= d.ratio_last; j += 2)
        for (int g = 1; g <= d.nby; ++g) {
            const int l = c->elem(j, g), m = c->elem(j + 1, g);
            const double den = d.est[static_cast<size_t>(m)];
            double h = 0;
            if (den != 0) {
                d.est[static_cast<size_t>(l)] /= den;
                h = 1 / (den * den);
            } else {
                d.errcode = 4;
                d.est[static_cast<size_t>(l)] = SVY_NO_ESTIMATE;
            }
            scale_rowcol(&c->M, k, l, h);
            if (d.want_srs) scale_rowcol(&c->S, k, l, h);
        }
    if (d.want_srs) finish_srs(c);
    // Keep every element but the denominators'.
    std::vector<int> keep;
    for (int j = 0; j < c->nvars; ++j) {
        if (c->is_ratio(j) && (j - d.ratio_first) % 2 == 1) continue;
        for (int g = 1; g <= d.nby; ++g) keep.push_back(c->elem(j, g));
    }
    const int kn = static_cast<int>(keep.size());
    auto collapse = [&](const Mat &a) {
        Mat out(static_cast<size_t>(kn) * kn);
        for (int x = 0; x < kn; ++x)
            for (int y = 0; y < kn; ++y)
                out[static_cast<size_t>(x) * kn + y] = a[static_cast<size_t>(keep[static_cast<size_t>(x)]) * k + keep[static_cast<size_t>(y)]];
        return out;
    };
    Mat est(static_cast<size_t>(kn));
    for (int x = 0; x < kn; ++x) est[static_cast<size_t>(x)] = d.est[static_cast<size_t>(keep[static_cast<size_t>(x)])];
    d.est = est;
    d.V = collapse(c->M);
    if (d.want_srs) d.Vsrs = collapse(c->S);
    d.k = kn;
}

int mark_sample(SvyDesign *d, Sample *s, ParseRecord *rec) {
    const int nv = static_cast<int>(d->vars.size());
    d->est.assign(static_cast<size_t>(d->nby) * nv, 0.0);
    if (d->nby > 1) {
        d->group_obs.assign(static_cast<size_t>(d->nby), 0.0);
        d->group_sumw.assign(static_cast<size_t>(d->nby), 0.0);
    }
    d->n_sub = 0;
    d->n_subpop = 0;
    double sumw = 0;
    int poll = 0;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        double w = 1, raw = 1;
        if (rec->has_weight) {
            raw = expr_eval_double(rec, rec->wepgm, i);
            if (d->jackknife) {
                if (!(raw >= 0 && raw <= 1)) return err_line("invalid jackknife weight detected", 459);
            } else {
                if (raw < 0 && rec->weight_kind != WEIGHT_IW) return error(402);
                if (missing(raw)) continue;
                w = raw;
            }
        }
        if (!rbst_key_present(d->strata_var, i) || !rbst_key_present(d->psu_var, i)) continue;
        if (d->fpc_var && missing(dsa_get_num(dsa_current, d->fpc_var, i))) continue;
        int g = 1;
        if (d->by_var) {
            const double b = dsa_get_num(dsa_current, d->by_var, i);
            if (missing(b)) continue;
            if (b < 0 || b != std::floor(b) || b > d->nby) return error(198);
            g = static_cast<int>(b);
        }
        bool ok = true;
        for (int j = 0; j < nv && ok; ++j) ok = !missing(dsa_get_num(dsa_current, d->vars[static_cast<size_t>(j)], i));
        if (!ok) continue;
        if (g >= 1) {
            for (int j = 0; j < nv; ++j)
                d->est[static_cast<size_t>((g - 1) + d->nby * j)] += w * dsa_get_num(dsa_current, d->vars[static_cast<size_t>(j)], i);
            if (d->nby == 1) {
                ++d->n_sub;
                d->n_subpop += w;
            } else {
                d->group_obs[static_cast<size_t>(g - 1)] += 1;
                d->group_sumw[static_cast<size_t>(g - 1)] += w;
            }
        }
        s->obs.push_back(i);
        s->group.push_back(g);
        s->w.push_back(w);
        if (rec->has_weight) s->raw_w.push_back(raw);
        sumw += w;
    }
    if (int rc = cond_eval_take()) return error(rc);
    d->count = static_cast<int>(s->obs.size());
    d->n_pop = rec->has_weight ? sumw : d->count;
    return 0;
}

// Sorts the sample by stratum, then PSU, and numbers the runs.
int order_sample(const SvyDesign &d, Sample *s) {
    std::vector<size_t> perm;
    std::vector<int> obs = s->obs;
    if (int rc = rbst_design_order(d.strata_var, d.psu_var, &obs, &perm, &s->stratum, &s->psu)) return rc;
    Sample t = *s;
    for (size_t i = 0; i < perm.size(); ++i) {
        t.obs[i] = s->obs[perm[i]];
        t.group[i] = s->group[perm[i]];
        t.w[i] = s->w[perm[i]];
        if (!s->raw_w.empty()) t.raw_w[i] = s->raw_w[perm[i]];
    }
    *s = t;
    return 0;
}

}  // namespace

int svy_compute(SvyDesign *d, ParseRecord *rec) {
    Sample s;
    if (int rc = mark_sample(d, &s, rec)) return rc;
    if (d->count == 0) {
        note_no_observations();
        return 0;
    }
    if (int rc = order_sample(*d, &s)) return rc;
    const int nv = static_cast<int>(d->vars.size());
    Ctx c{*d, s, d->nby * nv, nv, {}, {}, {}, {}, {}};
    const size_t k = static_cast<size_t>(c.k);
    c.dev.assign(k, 0.0);
    c.center.assign(k, 0.0);
    c.r.assign(k, 0.0);
    c.M.assign(k * k, 0.0);
    c.S.assign(k * k, 0.0);
    int rc;
    if (d->jackknife) rc = kernel_stratified(&c);
    else if (d->no_variance) rc = count_design(&c);
    else if (d->strata_var) rc = kernel_stratified(&c);
    else if (!d->psu_var) rc = kernel_simple(&c);
    else rc = kernel_clustered(&c);
    if (rc) return rc;
    if (out_break) return out_break;
    finish(&c);
    return 0;
}
