#include "engine/stats/robust_design.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/group_accum.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/stats/weighted_sums.h"

namespace {

// Relative difference above which two fpc values of a stratum differ.
constexpr double FPC_SAME_TOL = 1e-7;

bool missing(double v) { return num_is_missing_or_nan(v); }

using Mat = std::vector<double>;

struct Runs {
    std::vector<int> stratum, psu;
};

struct Work {
    const RobustDesign &d;
    int k;
    bool fw;
    Mat u, z;
    int poll = 0;
    explicit Work(const RobustDesign &des) : d(des), k(des.k), fw(des.weight_kind == WEIGHT_FW) {
        u.assign(static_cast<size_t>(k), 0.0);
        z.assign(static_cast<size_t>(k), 0.0);
    }
    double weight(size_t i) const { return d.w.empty() ? 1.0 : d.w[i]; }
    bool in_sub(int obs) const {
        return d.subpop_var == 0 || dsa_get_num(dsa_current, d.subpop_var, obs) != 0;
    }
    // u = the score row of obs.
    void row(int obs) {
        for (size_t e = 0; e < d.eq_ranges.size(); ++e) {
            const double s = dsa_get_num(dsa_current, d.score_vars[e], obs);
            for (int j = d.eq_ranges[e].first; j <= d.eq_ranges[e].second; ++j)
                u[static_cast<size_t>(j)] = s * stripe_column_value(d.columns[static_cast<size_t>(j)], obs);
        }
    }
    int polled() { return break_poll(&poll) ? out_break : 0; }
};

// out = D A D for symmetric A (full), made exactly symmetric.
void sandwich(const Mat &D, const Mat &A, int k, Mat *out) {
    const size_t kk = static_cast<size_t>(k);
    Mat t(kk * kk, 0.0);
    for (size_t i = 0; i < kk; ++i)
        for (size_t m = 0; m < kk; ++m) {
            const double a = D[i * kk + m];
            if (a == 0) continue;
            for (size_t j = 0; j < kk; ++j) t[i * kk + j] += a * A[m * kk + j];
        }
    out->assign(kk * kk, 0.0);
    for (size_t i = 0; i < kk; ++i)
        for (size_t m = 0; m < kk; ++m) {
            const double a = t[i * kk + m];
            if (a == 0) continue;
            for (size_t j = 0; j < kk; ++j) (*out)[i * kk + j] += a * D[m * kk + j];
        }
    for (size_t i = 0; i < kk; ++i)
        for (size_t j = 0; j < i; ++j) (*out)[i * kk + j] = (*out)[j * kk + i] = ((*out)[i * kk + j] + (*out)[j * kk + i]) / 2;
}

double fpc_at(const RobustDesign &d, int obs) { return dsa_get_num(dsa_current, d.fpc_var, obs); }

int fpc_rate_or_total(double *factor, double f, double n) {
    int kind = 0;
    return rbst_fpc_factor(factor, &kind, f, n);
}

// No strata, no PSUs: every observation is its own unit.
int kernel_simple(RobustDesign *d, Work *wk, Mat *M, Mat *S) {
    const int k = d->k;
    const double N = d->n_obs;
    double c = 0;
    if (d->minus < N) c = N / (N - d->minus);
    else if (d->fatal) return rbst_too_few_obs(d->minus);
    double prev = std::nan(""), f = 0;
    for (size_t i = 0; i < d->obs.size(); ++i) {
        if (int rc = wk->polled()) return rc;
        const int o = d->obs[i];
        if (d->fpc_var) {
            if (int rc = rbst_fpc_check_same(&prev, d->fpc_var, o)) return rc;
            f = fpc_at(*d, o);
        }
        if (!wk->in_sub(o)) continue;
        const double w = wk->weight(i);
        wk->row(o);
        if (d->want_srs) rbst_lower_add(S, wk->u, w, k);
        rbst_lower_add(M, wk->u, wk->fw ? w : w * w, k);
    }
    if (d->fpc_var)
        if (int rc = fpc_rate_or_total(&c, f, N)) return rc;
    rbst_lower_scale(M, c, k);
    d->n_clust = N;
    d->n_strata = 1;
    return 0;
}

// PSUs without strata: the PSU totals are not centred.
int kernel_clustered(RobustDesign *d, Work *wk, const Runs &r, Mat *M, Mat *S) {
    const int k = d->k;
    const double N = d->n_obs;
    double prev = std::nan(""), f = 0;
    int n = 0;
    const size_t count = d->obs.size();
    for (size_t i = 0; i < count;) {
        std::fill(wk->z.begin(), wk->z.end(), 0.0);
        size_t j = i;
        for (; j < count && r.psu[j] == r.psu[i]; ++j) {
            if (int rc = wk->polled()) return rc;
            const int o = d->obs[j];
            if (d->fpc_var) {
                if (int rc = rbst_fpc_check_same(&prev, d->fpc_var, o)) return rc;
                f = fpc_at(*d, o);
            }
            if (!wk->in_sub(o)) continue;
            const double w = wk->weight(j);
            wk->row(o);
            for (int l = 0; l < k; ++l) wk->z[static_cast<size_t>(l)] += w * wk->u[static_cast<size_t>(l)];
            if (d->want_srs) rbst_lower_add(S, wk->u, w, k);
        }
        rbst_lower_add(M, wk->z, 1.0, k);
        ++n;
        i = j;
    }
    double factor = 1;
    if (d->minus != 0) {
        if (d->minus < N) {
            if (n > 1) factor = n / (n - 1.0) * (N - 1) / (N - d->minus);
            else if (d->fatal) return rbst_one_unit(false, d->psu_named ? "PSU" : "cluster");
            else factor = 0;
        } else if (d->fatal) {
            return rbst_too_few_obs(d->minus);
        } else {
            factor = 0;
        }
    }
    if (d->fpc_var)
        if (int rc = fpc_rate_or_total(&factor, f, n)) return rc;
    rbst_lower_scale(M, factor, k);
    d->n_clust = n;
    d->n_strata = 1;
    return 0;
}

// Strata, with PSUs or with every observation its own PSU: the PSU totals
// are centred within each stratum.
int kernel_stratified(RobustDesign *d, Work *wk, const Runs &r, Mat *M, Mat *S) {
    const int k = d->k;
    const double N = d->n_obs;
    const bool by_obs = d->psu_var == 0;
    double C = 0;
    if (d->minus < N) C = d->minus > 1 ? (N - 1) / (N - d->minus) : 1;
    else if (d->fatal) return rbst_too_few_obs(d->minus);
    Mat T(static_cast<size_t>(k));
    int fpc_kind = 0;
    d->n_clust = 0;
    d->n_strata = 0;
    const size_t count = d->obs.size();
    for (size_t i = 0; i < count;) {
        size_t end = i;
        while (end < count && r.stratum[end] == r.stratum[i]) ++end;
        // Pass 1: the stratum's total and its number of units.
        std::fill(T.begin(), T.end(), 0.0);
        double nh = 0, prev = std::nan(""), f = 0;
        for (size_t j = i; j < end; ++j) {
            if (int rc = wk->polled()) return rc;
            const int o = d->obs[j];
            if (d->fpc_var) {
                if (int rc = rbst_fpc_check_same(&prev, d->fpc_var, o)) return rc;
                f = fpc_at(*d, o);
            }
            if (by_obs) nh += wk->fw ? wk->weight(j) : 1.0;
            else if (j == i || r.psu[j] != r.psu[j - 1]) nh += 1;
            if (!wk->in_sub(o)) continue;
            const double w = wk->weight(j);
            wk->row(o);
            for (int l = 0; l < k; ++l) T[static_cast<size_t>(l)] += w * wk->u[static_cast<size_t>(l)];
        }
        double fh;
        if (d->minus == 0) {
            fh = 1 / (nh * nh);
        } else if (nh > 1) {
            fh = C / (nh * (nh - 1));
        } else if (d->fatal) {
            return rbst_one_unit(true, by_obs ? "observation" : d->psu_named ? "PSU" : "cluster");
        } else {
            C = 0;
            fh = 0;
        }
        if (d->fpc_var)
            if (int rc = rbst_fpc_factor(&fh, &fpc_kind, f, nh)) return rc;
        d->n_clust += nh;
        d->n_strata += 1;
        // Pass 2: each unit's deviation n_h z - T_h.
        for (size_t j = i; j < end;) {
            std::fill(wk->z.begin(), wk->z.end(), 0.0);
            size_t e = j;
            double unit_w = 1;
            for (; e < end && (e == j || (!by_obs && r.psu[e] == r.psu[j])); ++e) {
                if (int rc = wk->polled()) return rc;
                const int o = d->obs[e];
                if (!wk->in_sub(o)) continue;
                const double w = wk->weight(e);
                wk->row(o);
                // Frequency-weighted observations count w times.
                const double zw = by_obs && wk->fw ? 1.0 : w;
                for (int l = 0; l < k; ++l) wk->z[static_cast<size_t>(l)] += zw * wk->u[static_cast<size_t>(l)];
                if (d->want_srs) rbst_lower_add(S, wk->u, w, k);
            }
            if (by_obs && wk->fw) unit_w = wk->weight(j);
            for (int l = 0; l < k; ++l)
                wk->z[static_cast<size_t>(l)] = nh * wk->z[static_cast<size_t>(l)] - T[static_cast<size_t>(l)];
            rbst_lower_add(M, wk->z, fh * unit_w, k);
            j = e;
        }
        i = end;
    }
    if (C == 0) std::fill(M->begin(), M->end(), 0.0);
    return 0;
}

}  // namespace

bool rbst_key_present(int var, int obs) {
    if (var == 0) return true;
    if (vartype_is_string(cur_tables.typ[var - 1])) {
        GroupKey k;
        return group_key_read(&k, var, obs) == 0 && !k.text.empty();
    }
    return !missing(dsa_get_num(dsa_current, var, obs));
}

int rbst_design_order(int strata_var, int psu_var, std::vector<int> *obs, std::vector<size_t> *perm,
                      std::vector<int> *stratum, std::vector<int> *psu) {
    const size_t n = obs->size();
    // The sorts are stable: stratum blocks with PSU blocks inside them,
    // observations in data order within a block.
    std::vector<double> pos(n);
    for (size_t i = 0; i < n; ++i) pos[i] = static_cast<double>(i);
    if (psu_var)
        if (int rc = group_order_sample(obs->data(), pos.data(), n, psu_var)) return error(rc);
    if (strata_var)
        if (int rc = group_order_sample(obs->data(), pos.data(), n, strata_var)) return error(rc);
    perm->resize(n);
    for (size_t i = 0; i < n; ++i) (*perm)[i] = static_cast<size_t>(pos[i]);
    stratum->assign(n, 0);
    psu->assign(n, 0);
    GroupKey sk, pk;
    int s = -1, p = -1;
    for (size_t i = 0; i < n; ++i) {
        const int o = (*obs)[i];
        const bool new_stratum = i == 0 || (strata_var && group_key_compare(&sk, strata_var, o) != 0);
        if (new_stratum && strata_var)
            if (int rc = group_key_read(&sk, strata_var, o)) return error(rc);
        const bool new_psu = new_stratum || !psu_var || group_key_compare(&pk, psu_var, o) != 0;
        if (new_psu && psu_var)
            if (int rc = group_key_read(&pk, psu_var, o)) return error(rc);
        if (new_stratum) ++s;
        if (new_psu) ++p;
        (*stratum)[i] = s;
        (*psu)[i] = p;
    }
    return 0;
}

void rbst_lower_add(std::vector<double> *m, const std::vector<double> &v, double a, int k) {
    for (int j = 0; j < k; ++j) {
        const double x = a * v[static_cast<size_t>(j)];
        if (x == 0) continue;
        for (int l = 0; l <= j; ++l) (*m)[static_cast<size_t>(j) * k + l] += x * v[static_cast<size_t>(l)];
    }
}

void rbst_lower_scale(std::vector<double> *m, double f, int k) {
    for (int j = 0; j < k; ++j)
        for (int l = 0; l <= j; ++l) (*m)[static_cast<size_t>(j) * k + l] *= f;
}

void rbst_mirror(std::vector<double> *m, int k) {
    for (int j = 0; j < k; ++j)
        for (int l = 0; l < j; ++l) (*m)[static_cast<size_t>(l) * k + j] = (*m)[static_cast<size_t>(j) * k + l];
}

int rbst_one_unit(bool stratum, const char *unit) {
    std::string text = stratum ? "stratum with only one " : "only one ";
    text += unit;
    text += " detected";
    return err_line(text.c_str(), 460);
}

int rbst_too_few_obs(int minus) {
    char line[96];
    std::snprintf(line, sizeof line, "number of obs must be greater than %d for robust variance computation", minus);
    return err_line(line, 461);
}

int rbst_fpc_check_same(double *prev, int fpc_var, int obs) {
    const double f = dsa_get_num(dsa_current, fpc_var, obs);
    if (f < 0) return err_line("fpc must be >= 0", 462);
    if (!std::isnan(*prev) && std::fabs(f - *prev) / std::fmax(f, 1.0) > FPC_SAME_TOL)
        return err_line("fpc for all observations within a stratum must be the same", 462);
    *prev = f;
    return 0;
}

int rbst_fpc_factor(double *factor, int *kind_state, double f, double n) {
    const int kind = f > 1 ? 2 : 1;
    if ((f > 1 && f < n) || (*kind_state != 0 && *kind_state != kind))
        return err_line("fpc must be <= 1 if a rate, or >= no. sampled PSUs per stratum if PSU totals", 462);
    *kind_state = kind;
    *factor *= f > 1 ? 1 - n / f : 1 - f;
    return 0;
}

int rbst_mark_sample(RobustDesign *d, ParseRecord *rec) {
    d->obs.clear();
    d->w.clear();
    d->n_sub = 0;
    CompSum sw, swsub;
    const bool weighted = rec->has_weight != 0;
    d->weight_kind = weighted ? rec->weight_kind : 0;
    int poll = 0;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        bool ok = true;
        for (size_t j = 0; j < d->columns.size() && ok; ++j) ok = stripe_column_present(d->columns[j], i);
        for (size_t e = 0; e < d->score_vars.size() && ok; ++e) ok = !missing(dsa_get_num(dsa_current, d->score_vars[e], i));
        ok = ok && rbst_key_present(d->strata_var, i) && rbst_key_present(d->psu_var, i);
        ok = ok && (d->fpc_var == 0 || !missing(dsa_get_num(dsa_current, d->fpc_var, i)));
        ok = ok && (d->subpop_var == 0 || !missing(dsa_get_num(dsa_current, d->subpop_var, i)));
        if (!ok) continue;
        double w = 1;
        if (weighted) {
            w = expr_eval_double(rec, rec->wepgm, i);
            if (missing(w)) continue;
            if (w == 0 && (!d->zero_weight || rec->weight_kind == WEIGHT_FW)) continue;
            if (rec->weight_kind == WEIGHT_FW && w != std::floor(w)) return error(401);
            if (w < 0 && rec->weight_kind != WEIGHT_IW) return error(402);
            d->w.push_back(w);
            sw.add(w);
        }
        d->obs.push_back(i);
        if (d->subpop_var && dsa_get_num(dsa_current, d->subpop_var, i) != 0) {
            ++d->n_sub;
            swsub.add(w);
        }
    }
    if (int rc = cond_eval_take()) return error(rc);
    d->n_obs = static_cast<double>(d->obs.size());
    d->sum_w = weighted ? sw.value() : d->n_obs;
    d->sum_wsub = weighted ? swsub.value() : d->n_sub;
    if (weighted && rec->weight_kind == WEIGHT_FW) {
        d->sum_w = std::floor(d->sum_w + 0.5);
        d->sum_wsub = std::floor(d->sum_wsub + 0.5);
        d->n_obs = d->sum_w;
    }
    return 0;
}

int rbst_compute(RobustDesign *d, const std::vector<double> &D, std::vector<double> *V, std::vector<double> *Vsrs) {
    V->clear();
    if (Vsrs) Vsrs->clear();
    if (d->obs.empty()) {
        note_no_observations();
        return 0;
    }
    const int k = d->k;
    const size_t kk = static_cast<size_t>(k) * static_cast<size_t>(k);
    Runs runs;
    std::vector<size_t> perm;
    if (int rc = rbst_design_order(d->strata_var, d->psu_var, &d->obs, &perm, &runs.stratum, &runs.psu)) return rc;
    if (!d->w.empty()) {
        const std::vector<double> w = d->w;
        for (size_t i = 0; i < perm.size(); ++i) d->w[i] = w[perm[i]];
    }
    Mat M(kk, 0.0), S(kk, 0.0);
    Work wk(*d);
    int rc;
    if (d->strata_var) rc = kernel_stratified(d, &wk, runs, &M, &S);
    else if (d->psu_var) rc = kernel_clustered(d, &wk, runs, &M, &S);
    else rc = kernel_simple(d, &wk, &M, &S);
    if (rc) return rc;
    if (out_break) return out_break;

    const bool aw = d->weight_kind == WEIGHT_AW;
    double A = 1;
    if (aw) {
        if (d->sum_w == 0) return error(463);
        A = d->n_obs * d->n_obs / (d->sum_w * d->sum_w);
        rbst_lower_scale(&M, A, k);
    }
    rbst_mirror(&M, k);
    sandwich(D, M, k, V);
    if (d->want_srs && Vsrs) {
        const bool weighted = !d->w.empty();
        const double dd = d->minus == 0 ? 0 : 1;
        double n, m;
        if (d->subpop_var == 0 || !d->srs_subpop) {
            n = d->n_obs;
            m = weighted ? d->sum_w : d->n_obs;
        } else {
            n = d->weight_kind == WEIGHT_FW ? d->sum_wsub : d->n_sub;
            m = weighted ? d->sum_wsub : n;
        }
        double f = m != 0 && dd < n ? m / (n - dd) : 0;
        if (d->fpc_var && f != 0) f *= 1 - n / m;
        if (aw) f *= A;
        rbst_lower_scale(&S, f, k);
        rbst_mirror(&S, k);
        sandwich(D, S, k, Vsrs);
    }
    return 0;
}
