// The Cox partial likelihood walk and its four tied-group kernels
// (Breslow, Efron, exact marginal by 15-point Gauss-Laguerre, exact partial
// by elementary symmetric functions).
#include <algorithm>
#include <cmath>
#include <vector>

#include "console/frontend.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/stats/cox_state.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double LAGUERRE_X[COX_LAGUERRE_POINTS] = {
    0.093307812017281804763, 0.49269174030188390896, 1.2155954120709494637, 2.2699495262037432025,
    3.6676227217514372772,   5.4253366274135531653,  7.5659162266130678605, 10.120228568019112735,
    13.130282482175723564,   16.654407708329957823,  20.776478899448766773, 25.623894226728780145,
    31.407519169753938515,   38.530683306486009416,  48.026085572685794347};
constexpr double LAGUERRE_W[COX_LAGUERRE_POINTS] = {
    0.21823488594008688986,  0.34221017792288332964,  0.26302757794168009741,  0.12642581810593053584,
    0.040206864921000914842, 0.0085638778036118383639, 0.0012124361472142520762, 0.00011167439234425194199,
    6.4599267620229009247e-6, 2.2263169070962726303e-7, 4.2274303849793650074e-9, 3.9218972670410892904e-11,
    1.4565152640731264063e-13, 1.4830270511133013355e-16, 1.600594906211133231e-20};

// TwoSum: s + e holds the exact running sum to about twice double precision.
inline void cadd(double &s, double &e, double x) {
    const double t = s + x;
    const double bp = t - s;
    e += (s - (t - bp)) + (x - bp);
    s = t;
}

struct RiskSums {
    int p;
    double s0 = 0, e0 = 0;
    std::vector<double> s1, e1, s2, e2;  // s2: p x p lower triangle used
    explicit RiskSums(int p_) : p(p_), s1(p_), e1(p_), s2(static_cast<size_t>(p_) * p_), e2(static_cast<size_t>(p_) * p_) {}
    void reset() {
        s0 = e0 = 0;
        std::fill(s1.begin(), s1.end(), 0.0);
        std::fill(e1.begin(), e1.end(), 0.0);
        std::fill(s2.begin(), s2.end(), 0.0);
        std::fill(e2.begin(), e2.end(), 0.0);
    }
    void add(double r, const double *z, bool derivs) {
        cadd(s0, e0, r);
        if (!derivs) return;
        for (int i = 0; i < p; ++i) {
            const double rz = r * z[i];
            cadd(s1[i], e1[i], rz);
            for (int j = 0; j <= i; ++j) cadd(s2[static_cast<size_t>(i) * p + j], e2[static_cast<size_t>(i) * p + j], rz * z[j]);
        }
    }
    double S0() const { return s0 + e0; }
    double S1(int i) const { return s1[i] + e1[i]; }
    double S2(int i, int j) const {
        const size_t k = i >= j ? static_cast<size_t>(i) * p + j : static_cast<size_t>(j) * p + i;
        return s2[k] + e2[k];
    }
};

struct Eval {
    CoxState *cs;
    const double *b;
    bool derivs;
    int p;
    double ll = 0;
    double *g;
    double *info;
    std::vector<double> xb, r;  // per record: linear predictor, weighted score
    double &I(int i, int j) { return info[static_cast<size_t>(i) * p + j]; }
};

// Group contribution shared by Breslow and each Efron sub-step: weight a
// at sums (S0, S1, S2).
void breslow_like(Eval &ev, double a, double S0, const std::vector<double> &S1, const std::vector<double> &S2) {
    ev.ll -= a * safe_ln(S0);
    if (!ev.derivs) return;
    const int p = ev.p;
    for (int i = 0; i < p; ++i) {
        const double ei = S1[i] / S0;
        ev.g[i] -= a * ei;
        for (int j = 0; j <= i; ++j) ev.I(i, j) += a * (S2[static_cast<size_t>(i) * p + j] / S0 - ei * S1[j] / S0);
    }
}

void sums_snapshot(const RiskSums &s, double *S0, std::vector<double> &S1, std::vector<double> &S2) {
    *S0 = s.S0();
    for (int i = 0; i < s.p; ++i) {
        S1[i] = s.S1(i);
        for (int j = 0; j <= i; ++j) S2[static_cast<size_t>(i) * s.p + j] = s.S2(i, j);
    }
}

// Exact partial likelihood of d failures among the members: e_d of the
// members' scores with its first and second derivatives, through the
// recursion e_k(first m) = e_k(first m-1) + r_m e_{k-1}(first m-1). Scores
// are taken relative to the largest so that products of d scores stay in
// range; the scale returns as d ln(rmax).
void exactp_group(Eval &ev, const std::vector<int> &members, int d) {
    const int n = static_cast<int>(members.size());
    if (d >= n) return;  // every member fails: the group carries no information
    const int p = ev.p;
    double xbmax = -system_missing;
    for (int m : members) xbmax = std::max(xbmax, ev.xb[m]);
    std::vector<double> B(static_cast<size_t>(d) + 1, 0.0);
    std::vector<double> C, E;
    if (ev.derivs) {
        C.assign(static_cast<size_t>(d + 1) * p, 0.0);
        E.assign(static_cast<size_t>(d + 1) * p * p, 0.0);
    }
    B[0] = 1;
    int seen = 0;
    for (int m : members) {
        ++seen;
        const double r = std::exp(ev.xb[m] - xbmax);
        const double *z = ev.cs->row(m);
        for (int k = std::min(seen, d); k >= 1; --k) {
            if (ev.derivs) {
                double *Ek = &E[static_cast<size_t>(k) * p * p];
                const double *Ek1 = &E[static_cast<size_t>(k - 1) * p * p];
                double *Ck = &C[static_cast<size_t>(k) * p];
                const double *Ck1 = &C[static_cast<size_t>(k - 1) * p];
                for (int i = 0; i < p; ++i)
                    for (int j = 0; j <= i; ++j)
                        Ek[i * p + j] += r * (Ek1[i * p + j] + z[i] * Ck1[j] + z[j] * Ck1[i] + z[i] * z[j] * B[k - 1]);
                for (int i = 0; i < p; ++i) Ck[i] += r * (Ck1[i] + z[i] * B[k - 1]);
            }
            B[k] += r * B[k - 1];
        }
    }
    const double ed = B[static_cast<size_t>(d)];
    ev.ll -= safe_ln(ed) + d * xbmax;
    if (!ev.derivs) return;
    const double *Cd = &C[static_cast<size_t>(d) * p];
    const double *Ed = &E[static_cast<size_t>(d) * p * p];
    for (int i = 0; i < p; ++i) {
        const double ui = Cd[i] / ed;
        ev.g[i] -= ui;
        for (int j = 0; j <= i; ++j) ev.I(i, j) += Ed[i * p + j] / ed - ui * Cd[j] / ed;
    }
}

// Exact marginal likelihood of the failures f given the survivors' sums
// (S, G, H): the integral of prod (1 - exp(-x r_f / S))^w_f e^-x dx by the
// 15-point Gauss-Laguerre rule, and its exact derivatives.
void exactm_group(Eval &ev, const std::vector<int> &fails, double S, const std::vector<double> &G,
                  const std::vector<double> &H) {
    if (!(S > 0) || !(S < system_missing)) return;
    const int p = ev.p;
    double L = 0;
    std::vector<double> Li(static_cast<size_t>(p), 0.0), Lij(static_cast<size_t>(p) * p, 0.0);
    std::vector<double> U(static_cast<size_t>(p)), Cij(static_cast<size_t>(p) * p), X(static_cast<size_t>(p));
    for (int k = 0; k < COX_LAGUERRE_POINTS; ++k) {
        double P = 1;
        std::fill(U.begin(), U.end(), 0.0);
        std::fill(Cij.begin(), Cij.end(), 0.0);
        for (int f : fails) {
            const double r = safe_exp(ev.xb[f]);
            const double wf = ev.cs->w[f];
            const double q = LAGUERRE_X[k] * r / S;
            const double E = safe_exp(-q);
            P *= safe_pow(1 - E, wf);
            if (!ev.derivs) continue;
            const double A = q * E / (1 - E);
            const double *z = ev.cs->row(f);
            for (int i = 0; i < p; ++i) X[i] = z[i] - G[i] / S;
            for (int i = 0; i < p; ++i) {
                U[i] += wf * A * X[i];
                for (int j = 0; j <= i; ++j)
                    Cij[static_cast<size_t>(i) * p + j] +=
                        wf * (A * (X[i] * X[j] * (1 - q) - H[static_cast<size_t>(i) * p + j] / S + G[i] * G[j] / (S * S)) -
                              A * A * X[i] * X[j]);
            }
        }
        L += LAGUERRE_W[k] * P;
        if (!ev.derivs) continue;
        for (int i = 0; i < p; ++i) {
            Li[i] += LAGUERRE_W[k] * P * U[i];
            for (int j = 0; j <= i; ++j)
                Lij[static_cast<size_t>(i) * p + j] += LAGUERRE_W[k] * P * (Cij[static_cast<size_t>(i) * p + j] + U[i] * U[j]);
        }
    }
    if (!(L > 0) || !(L < system_missing)) return;
    ev.ll += std::log(L);
    if (!ev.derivs) return;
    for (int i = 0; i < p; ++i) {
        ev.g[i] += Li[i] / L;
        for (int j = 0; j <= i; ++j) ev.I(i, j) += Li[i] * Li[j] / (L * L) - Lij[static_cast<size_t>(i) * p + j] / L;
    }
}

}  // namespace

void cox_tvc_refresh(CoxState *cs, const double *b, const std::vector<int> &members, double mult,
                     std::vector<double> &xb) {
    const int p = cs->p, nt = cs->n_tvc, pf = p - nt - cs->n_groups;
    for (int m : members) {
        double *x = cs->x.data() + static_cast<size_t>(m) * p;
        const double *raw = cs->tvc_raw.data() + static_cast<size_t>(m) * nt;
        double v = cs->offset_at(m);
        for (int i = 0; i < pf; ++i) v += x[i] * b[i];
        for (int i = pf + nt; i < p; ++i) v += x[i] * b[i];
        for (int j = 0; j < nt; ++j) {
            x[pf + j] = raw[j] * mult;
            v += x[pf + j] * b[pf + j];
        }
        xb[static_cast<size_t>(m)] = v;
    }
}

void cox_sort_events(CoxState *cs) {
    cs->events.clear();
    cs->events.reserve(static_cast<size_t>(cs->n) * 2);
    for (int r = 0; r < cs->n; ++r) {
        cs->events.push_back({r, COX_EV_ENTRY});
        cs->events.push_back({r, cs->fail[r] ? COX_EV_FAIL : COX_EV_CENSOR});
    }
    std::sort(cs->events.begin(), cs->events.end(), [cs](const CoxEvent &a, const CoxEvent &b) {
        if (cs->stratum[a.rec] != cs->stratum[b.rec]) return cs->stratum[a.rec] < cs->stratum[b.rec];
        const double ta = cs->event_time(a), tb = cs->event_time(b);
        if (ta != tb) return ta < tb;
        if (a.kind != b.kind) return a.kind < b.kind;
        return cs->obs[a.rec] < cs->obs[b.rec];
    });
}

size_t cox_group_end(const CoxState &cs, size_t q) {
    const CoxEvent &e = cs.events[q];
    const double t = cs.time[e.rec];
    size_t end = q + 1;
    while (end < cs.events.size() && cs.events[end].kind == COX_EV_FAIL && cs.time[cs.events[end].rec] == t &&
           cs.stratum[cs.events[end].rec] == cs.stratum[e.rec])
        ++end;
    return end;
}

int cox_loglik(CoxState *cs, const double *b, double *ll, double *g, double *info) {
    Eval ev;
    ev.cs = cs;
    ev.b = b;
    ev.p = cs->p;
    ev.derivs = g != nullptr;
    ev.g = g;
    ev.info = info;
    const int p = cs->p;
    if (ev.derivs) {
        std::fill(g, g + p, 0.0);
        std::fill(info, info + static_cast<size_t>(p) * p, 0.0);
    }
    ev.xb.resize(static_cast<size_t>(cs->n));
    ev.r.resize(static_cast<size_t>(cs->n));
    for (int r = 0; r < cs->n; ++r) {
        double xb = 0;
        const double *z = cs->row(r);
        for (int i = 0; i < p; ++i) xb += z[i] * b[i];
        xb += cs->offset_at(r);
        ev.xb[r] = xb;
        ev.r[r] = cs->w[r] * safe_exp(xb);
    }
    RiskSums s(p);
    std::vector<double> S1(static_cast<size_t>(p)), S2(static_cast<size_t>(p) * p);
    std::vector<double> A1(static_cast<size_t>(p)), A2(static_cast<size_t>(p) * p);
    // Members of the risk set, for the exact partial kernel.
    const bool tvc = cs->n_tvc > 0;
    const bool track = cs->ties == COX_EXACTP || tvc;
    std::vector<int> members, where;
    if (track) where.assign(static_cast<size_t>(cs->n), -1);
    auto join = [&](int r) {
        where[r] = static_cast<int>(members.size());
        members.push_back(r);
    };
    auto leave = [&](int r) {
        const int at = where[r];
        members[at] = members.back();
        where[members[at]] = at;
        members.pop_back();
        where[r] = -1;
    };
    std::vector<int> group;
    int poll = 0;
    const size_t ne = cs->events.size();
    int32_t cur_stratum = -1;
    for (size_t q = 0; q < ne;) {
        if (break_poll(&poll)) {
            if (out_break) return out_break;
        }
        const CoxEvent e = cs->events[q];
        if (q == 0 || cs->stratum[e.rec] != cur_stratum) {
            cur_stratum = cs->stratum[e.rec];
            s.reset();
            if (track) {
                for (int m : members) where[m] = -1;
                members.clear();
            }
        }
        if (e.kind == COX_EV_ENTRY) {
            s.add(ev.r[e.rec], cs->row(e.rec), ev.derivs);
            if (track) join(e.rec);
            ++q;
            continue;
        }
        if (e.kind == COX_EV_CENSOR) {
            s.add(-ev.r[e.rec], cs->row(e.rec), ev.derivs);
            if (track) leave(e.rec);
            ++q;
            continue;
        }
        const size_t end = cox_group_end(*cs, q);
        if (tvc) {
            // Every member's score changes with the failure time: the sums
            // are formed afresh.
            cox_tvc_refresh(cs, b, members, cox_tvc_multiplier(*cs, e.rec), ev.xb);
            s.reset();
            for (int m : members) {
                ev.r[m] = cs->w[m] * safe_exp(ev.xb[m]);
                s.add(ev.r[m], cs->row(m), ev.derivs);
            }
        }
        group.clear();
        double D = 0;
        for (size_t k = q; k < end; ++k) {
            const int f = cs->events[k].rec;
            group.push_back(f);
            const double wf = cs->w[f];
            D += wf;
            ev.ll += wf * ev.xb[f];
            if (ev.derivs)
                for (int i = 0; i < p; ++i) g[i] += wf * cs->row(f)[i];
        }
        const int m = static_cast<int>(group.size());
        if (m > 1) cs->has_ties = true;
        int kernel = cs->ties;
        if (m == 1 && !(kernel == COX_EXACTM && cs->w[group[0]] != 1)) kernel = COX_BRESLOW;
        double S0;
        switch (kernel) {
        case COX_BRESLOW:
            sums_snapshot(s, &S0, S1, S2);
            breslow_like(ev, D, S0, S1, S2);
            break;
        case COX_EFRON: {
            sums_snapshot(s, &S0, S1, S2);
            double A0 = 0;
            std::fill(A1.begin(), A1.end(), 0.0);
            std::fill(A2.begin(), A2.end(), 0.0);
            for (int f : group) {
                A0 += ev.r[f];
                if (!ev.derivs) continue;
                const double *z = cs->row(f);
                for (int i = 0; i < p; ++i) {
                    A1[i] += ev.r[f] * z[i];
                    for (int j = 0; j <= i; ++j) A2[static_cast<size_t>(i) * p + j] += ev.r[f] * z[i] * z[j];
                }
            }
            std::vector<double> T1(S1), T2(S2);
            for (int l = 0; l < m; ++l) {
                const double frac = static_cast<double>(l) / m;
                for (int i = 0; i < p; ++i) {
                    T1[i] = S1[i] - frac * A1[i];
                    for (int j = 0; j <= i; ++j)
                        T2[static_cast<size_t>(i) * p + j] = S2[static_cast<size_t>(i) * p + j] - frac * A2[static_cast<size_t>(i) * p + j];
                }
                breslow_like(ev, D / m, S0 - frac * A0, T1, T2);
            }
            break;
        }
        case COX_EXACTP:
            if (m >= static_cast<int>(members.size())) {
                // Every member fails: the group carries no information.
                for (int f : group) {
                    ev.ll -= cs->w[f] * ev.xb[f];
                    if (ev.derivs)
                        for (int i = 0; i < p; ++i) g[i] -= cs->w[f] * cs->row(f)[i];
                }
            } else {
                exactp_group(ev, members, m);
            }
            break;
        case COX_EXACTM: {
            // The survivors: the risk set without this time's failures.
            RiskSums sv = s;
            for (int f : group) sv.add(-ev.r[f], cs->row(f), ev.derivs);
            sums_snapshot(sv, &S0, S1, S2);
            // exactm_group adds w*xb itself through its product terms.
            for (int f : group) {
                ev.ll -= cs->w[f] * ev.xb[f];
                if (ev.derivs)
                    for (int i = 0; i < p; ++i) g[i] -= cs->w[f] * cs->row(f)[i];
            }
            exactm_group(ev, group, S0, S1, S2);
            break;
        }
        }
        for (int f : group) {
            s.add(-ev.r[f], cs->row(f), ev.derivs);
            if (track) leave(f);
        }
        q = end;
    }
    if (cs->n_groups > 0) {
        // The gamma-frailty penalty on the group coefficients and the
        // constant that makes it a log likelihood.
        const double v = 1 / cs->theta;
        for (int j = 0; j < cs->n_groups; ++j) {
            const int c = p - cs->n_groups + j;
            const double eu = safe_exp(b[c]);
            ev.ll += (b[c] - eu) * v;
            if (ev.derivs) {
                g[c] += (1 - eu) * v;
                ev.I(c, c) += eu * v;
            }
            const double vd = v + cs->group_d[static_cast<size_t>(j)];
            ev.ll += vd * (1 - safe_ln(vd)) + v * safe_ln(v) + num_lngamma(vd) - num_lngamma(v);
        }
    }
    if (ev.derivs)
        for (int i = 0; i < p; ++i)
            for (int j = i + 1; j < p; ++j) ev.I(i, j) = ev.I(j, i);
    *ll = ev.ll;
    return 0;
}
