#include "engine/stats/clogit_lik.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/output/int_text.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int GROUP_TEXT_MAX = 2045;
constexpr int CLOGIT_COUNT_SIZE = 40;

double ln_choose(double n, double k) {
    if (k == 1 || k == n - 1) return std::log(n);
    const double j = std::min(k, n - k);
    double t = 0;
    for (double i = 0; i < j; ++i) t += std::log((n - j + 1 + i) / (j - i));
    return t;
}

bool overflowed(double v) { return !(v < system_missing); }

int overflow_message(int n, int k) {
    char a[CLOGIT_COUNT_SIZE], b[CLOGIT_COUNT_SIZE];
    int_text_commas(a, 0, n);
    int_text_commas(b, 0, k);
    out_class = OUT_ERROR;
    std::string t = std::string("{p}") + a + " (group size) take\n" + b + " (# positives)\n" +
                    "combinations results in numeric overflow; computations " + "cannot proceed\n" + "{p_end}\n";
    out_tagl(t.c_str());
    out_flush();
    return 1400;
}

}  // namespace

int clogit_sample_groups(EstSample *s, int group_var) {
    const bool str = vartype_is_string(cur_tables.typ[group_var - 1]);
    const size_t n = s->obs.size(), kx = static_cast<size_t>(s->k);
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool missing = str ? strcell_text(group_var, s->obs[i], GROUP_TEXT_MAX).empty()
                                 : num_is_missing_or_nan(dsa_get_num(dsa_current, group_var, s->obs[i]));
        if (missing) continue;
        s->obs[out] = s->obs[i];
        s->y[out] = s->y[i];
        std::copy(s->x.begin() + static_cast<long>(i * kx), s->x.begin() + static_cast<long>((i + 1) * kx),
                  s->x.begin() + static_cast<long>(out * kx));
        if (!s->w.empty()) s->w[out] = s->w[i];
        if (!s->offset.empty()) s->offset[out] = s->offset[i];
        ++out;
    }
    if (out == n) return 0;
    s->obs.resize(out);
    s->y.resize(out);
    s->x.resize(out * kx);
    if (!s->w.empty()) s->w.resize(out);
    if (!s->offset.empty()) s->offset.resize(out);
    s->n_eff = 0;
    s->fw_total = 0;
    for (size_t i = 0; i < out; ++i) {
        const double w = s->w.empty() ? 1.0 : s->w[i];
        if (s->weight_kind == WEIGHT_FW && !s->w.empty()) s->fw_total += static_cast<int64_t>(w);
    }
    s->n_eff = s->weight_kind == WEIGHT_FW && !s->w.empty() ? static_cast<double>(s->fw_total) : static_cast<double>(out);
    if (out == 0) return error(2000);
    return 0;
}

int clogit_prepare(const EstSample &s, int group_var, bool sorted, bool warn, ClogitData *d) {
    const size_t n = s.obs.size();
    const bool str = vartype_is_string(cur_tables.typ[group_var - 1]);
    std::vector<double> gnum(str ? 0 : n);
    std::vector<std::string> gstr(str ? n : 0);
    for (size_t i = 0; i < n; ++i) {
        if (str) gstr[i] = strcell_text(group_var, s.obs[i], GROUP_TEXT_MAX);
        else gnum[i] = dsa_get_num(dsa_current, group_var, s.obs[i]);
    }
    auto same_group = [&](size_t a, size_t b) { return str ? gstr[a] == gstr[b] : gnum[a] == gnum[b]; };
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (!sorted)
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            const size_t ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
            if (str ? gstr[ua] != gstr[ub] : gnum[ua] != gnum[ub]) return str ? gstr[ua] < gstr[ub] : gnum[ua] < gnum[ub];
            return (s.y[ua] != 0) < (s.y[ub] != 0);
        });
    const bool fw = s.weight_kind == WEIGHT_FW && !s.w.empty();
    *d = ClogitData{};
    d->k = s.k;
    double dropped_groups = 0, dropped_obs = 0;
    int counter = 0;
    for (size_t a = 0; a < n;) {
        if (break_poll(&counter) && out_break) return out_break;
        size_t e = a + 1;
        while (e < n && same_group(static_cast<size_t>(order[a]), static_cast<size_t>(order[e]))) ++e;
        const double w = s.w.empty() ? 1.0 : s.w[static_cast<size_t>(order[a])];
        int kpos = 0;
        for (size_t r = a; r < e; ++r) {
            const size_t i = static_cast<size_t>(order[r]);
            if (!s.w.empty() && s.w[i] != w)
                return err_line("weights must be the same for all observations in a group", 407);
            kpos += s.y[i] != 0 ? 1 : 0;
        }
        const int gn = static_cast<int>(e - a);
        if (kpos == 0 || kpos == gn) {
            dropped_groups += fw ? w : 1;
            dropped_obs += fw ? w * gn : gn;
        } else {
            d->start.push_back(static_cast<int32_t>(d->row.size()));
            for (size_t r = a; r < e; ++r) {
                d->row.push_back(order[r]);
                d->pos.push_back(s.y[static_cast<size_t>(order[r])] != 0 ? 1 : 0);
            }
            d->gw.push_back(w);
            if (kpos >= 2) d->multi = true;
            d->ll_free -= w * ln_choose(gn, kpos);
            d->n_kept += fw ? w * gn : gn;
            d->groups += fw ? w : 1;
        }
        a = e;
    }
    d->start.push_back(static_cast<int32_t>(d->row.size()));
    out_class = OUT_TEXT;
    if (d->row.empty()) {
        out_text("outcome does not vary in any group");
        out_newline();
        return 2000;
    }
    if (d->multi && warn) {
        out_text("note: multiple positive outcomes within groups encountered.");
        out_newline();
    }
    if (dropped_groups > 0 && warn) {
        char g[CLOGIT_COUNT_SIZE], o[CLOGIT_COUNT_SIZE];
        int_text_commas(g, 0, static_cast<int>(dropped_groups));
        if (fw) {
            const char *t = format_number("%12.0g", dropped_obs);
            while (*t == ' ') ++t;
            std::snprintf(o, sizeof o, "%s", t);
        } else {
            int_text_commas(o, 0, static_cast<int>(dropped_obs));
        }
        std::string t = std::string("note: ") + (dropped_groups == 1 ? std::string("1 group (") : std::string(g) + " groups (") +
                        o + " obs) dropped because of all positive or";
        out_text(t.c_str());
        out_newline();
        out_text("      all negative outcomes.");
        out_newline();
    }
    return 0;
}

int clogit_loglik(const EstSample &s, const ClogitData &d, const double *beta, int level, double *ll,
                  double *grad, double *info, double *scores) {
    const size_t k = static_cast<size_t>(d.k), kx = static_cast<size_t>(s.k);
    const bool has_off = !s.offset.empty();
    if (level >= 1) std::fill(grad, grad + k, 0.0);
    if (level >= 2) std::fill(info, info + k * k, 0.0);
    std::vector<double> mean(k), xt, eta, sv, xbar(k), c(k);
    std::vector<double> B, D, T1, T2, T3;
    double total = 0;
    int counter = 0;
    const size_t n_groups = d.start.size() - 1;
    for (size_t g = 0; g < n_groups; ++g) {
        if (break_poll(&counter) && out_break) return out_break;
        const size_t a = static_cast<size_t>(d.start[g]), e = static_cast<size_t>(d.start[g + 1]);
        const size_t n = e - a;
        const double w = d.gw[g];
        auto xrow = [&](size_t r) { return s.x.data() + static_cast<size_t>(d.row[r]) * kx; };
        // Centred on the group means: adding a constant to a covariate
        // within a group changes nothing.
        std::fill(mean.begin(), mean.end(), 0.0);
        double off_mean = 0;
        for (size_t r = a; r < e; ++r) {
            const double *x = xrow(r);
            for (size_t j = 0; j < k; ++j) mean[j] += x[j];
            if (has_off) off_mean += s.offset[static_cast<size_t>(d.row[r])];
        }
        for (double &m : mean) m /= static_cast<double>(n);
        off_mean /= static_cast<double>(n);
        xt.assign(n * k, 0.0);
        eta.assign(n, 0.0);
        sv.assign(n, 0.0);
        size_t at_max = 0;
        int kpos = 0;
        double L = 0;
        for (size_t r = 0; r < n; ++r) {
            const double *x = xrow(a + r);
            double t = has_off ? s.offset[static_cast<size_t>(d.row[a + r])] - off_mean : 0.0;
            for (size_t j = 0; j < k; ++j) {
                xt[r * k + j] = x[j] - mean[j];
                t += beta[j] * xt[r * k + j];
            }
            eta[r] = t;
            if (t > eta[at_max]) at_max = r;
            if (d.pos[a + r]) ++kpos, L += t;
        }
        const double M = eta[at_max];
        // A point where a predictor is not finite is infeasible, not an
        // overflow of the subset sums.
        bool finite = true;
        for (double v : eta) finite = finite && std::isfinite(v);
        if (!finite) {
            *ll = std::nan("");
            return 0;
        }
        L -= kpos * M;
        for (size_t r = 0; r < n; ++r) sv[r] = r == at_max ? 1.0 : std::exp(eta[r] - M);
        const size_t K = static_cast<size_t>(kpos);
        if (kpos == 1) {
            double Dn = 0;
            for (double v : sv) Dn += v;
            total += w * (L - std::log(Dn));
            if (level >= 1 || scores) {
                std::fill(xbar.begin(), xbar.end(), 0.0);
                for (size_t r = 0; r < n; ++r)
                    for (size_t j = 0; j < k; ++j) xbar[j] += sv[r] / Dn * xt[r * k + j];
                for (size_t r = 0; r < n; ++r) {
                    if (scores) scores[d.row[a + r]] = (d.pos[a + r] ? 1.0 : 0.0) - sv[r] / Dn;
                    if (level >= 1 && d.pos[a + r])
                        for (size_t j = 0; j < k; ++j) grad[j] += w * (xt[r * k + j] - xbar[j]);
                }
            }
            if (level >= 2)
                for (size_t r = 0; r < n; ++r) {
                    const double p = w * sv[r] / Dn;
                    for (size_t j = 0; j < k; ++j) {
                        const double dj = p * (xt[r * k + j] - xbar[j]);
                        for (size_t l = j; l < k; ++l) info[j * k + l] += dj * (xt[r * k + l] - xbar[l]);
                    }
                }
            continue;
        }
        // Subset sums: B[m] = sum over m-subsets of the rows so far of the
        // product of their s, updated downwards in place.
        auto subset_sum = [&](size_t skip) {
            B.assign(K + 1, 0.0);
            B[0] = 1;
            size_t seen = 0;
            for (size_t r = 0; r < n; ++r) {
                if (r == skip) continue;
                ++seen;
                for (size_t m = std::min(seen, K); m >= 1; --m) B[m] += sv[r] * B[m - 1];
            }
            return B[K];
        };
        const double Bk = subset_sum(n);
        // Subset sums that underflow to 0 (or are not numbers) mark an
        // infeasible point; only a sum past the largest double is an error.
        if (!(Bk > 0)) {
            *ll = std::nan("");
            return 0;
        }
        if (overflowed(Bk)) return overflow_message(static_cast<int>(n), kpos);
        total += w * (L - std::log(Bk));
        if (scores)
            for (size_t r = 0; r < n; ++r) {
                const double rho = subset_sum(r) / Bk;
                scores[d.row[a + r]] = d.pos[a + r] ? rho : rho - 1;
            }
        if (level < 1) continue;
        for (size_t j = 0; j < k; ++j) {
            B.assign(K + 1, 0.0);
            D.assign(K + 1, 0.0);
            B[0] = 1;
            double pos_sum = 0;
            for (size_t r = 0; r < n; ++r) {
                const double z = xt[r * k + j];
                if (d.pos[a + r]) pos_sum += z;
                for (size_t m = std::min(r + 1, K); m >= 1; --m) {
                    D[m] += sv[r] * (D[m - 1] + z * B[m - 1]);
                    B[m] += sv[r] * B[m - 1];
                    if (std::isnan(D[m])) {
                        *ll = std::nan("");
                        return 0;
                    }
                    if (overflowed(std::fabs(D[m]))) return overflow_message(static_cast<int>(n), kpos);
                }
            }
            const double ej = D[K] / B[K];
            grad[j] += w * (pos_sum - ej);
            c[j] = ej / static_cast<double>(K);
        }
        if (level < 2) continue;
        for (size_t j = 0; j < k; ++j)
            for (size_t l = j; l < k; ++l) {
                B.assign(K + 1, 0.0);
                D.assign(K + 1, 0.0);
                T1.assign(K + 1, 0.0);
                T2.assign(K + 1, 0.0);
                T3.assign(K + 1, 0.0);
                B[0] = 1;
                // Centred on the conditional means, the cross moment is the
                // conditional covariance.
                for (size_t r = 0; r < n; ++r) {
                    const double z = xt[r * k + j] - c[j], y = xt[r * k + l] - c[l];
                    for (size_t m = std::min(r + 1, K); m >= 1; --m) {
                        T3[m] += sv[r] * (T3[m - 1] + y * T1[m - 1] + z * T2[m - 1] + z * y * B[m - 1]);
                        T1[m] += sv[r] * (T1[m - 1] + z * B[m - 1]);
                        T2[m] += sv[r] * (T2[m - 1] + y * B[m - 1]);
                        B[m] += sv[r] * B[m - 1];
                        if (std::isnan(T3[m])) {
                            *ll = std::nan("");
                            return 0;
                        }
                        if (overflowed(std::fabs(T3[m]))) return overflow_message(static_cast<int>(n), kpos);
                    }
                }
                info[j * k + l] += w * T3[K] / B[K];
            }
    }
    if (level >= 2)
        for (size_t j = 0; j < k; ++j)
            for (size_t l = 0; l < j; ++l) info[j * k + l] = info[l * k + j];
    *ll = total;
    return 0;
}
