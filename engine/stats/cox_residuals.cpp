// Post-estimation passes of cox over the event list: Schoenfeld and
// efficient score residuals, martingale residuals, and the baseline
// survivor (Kalbfleisch-Prentice), hazard contributions and cumulative
// hazard at covariates zero. Tied failures follow the Efron sub-steps under
// efron and the Breslow form under every other method.
#include <algorithm>
#include <cmath>
#include <vector>

#include "console/frontend.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/stats/cox_state.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// The bisection of the Kalbfleisch-Prentice equation stops here.
constexpr double KP_REL_TOL = 1e-7;
constexpr double KP_WIDTH_MIN = 1e-64;
constexpr double KP_WIDTH_REL = 1e-15;
constexpr double KP_SMALL_ALPHA = 0.1;
constexpr int KP_ROUNDS_MAX = 2000;

inline void cadd(double &s, double &e, double x) {
    const double t = s + x;
    const double bp = t - s;
    e += (s - (t - bp)) + (x - bp);
    s = t;
}

struct Sweep {
    CoxState *cs;
    int p;
    std::vector<double> r, u;  // weighted and unweighted risk scores
    double s0 = 0, e0 = 0;
    std::vector<double> s1, e1;
    std::vector<int> members, where;
    void reset() {
        s0 = e0 = 0;
        std::fill(s1.begin(), s1.end(), 0.0);
        std::fill(e1.begin(), e1.end(), 0.0);
        for (int m : members) where[m] = -1;
        members.clear();
    }
    void add(int rec, double sign) {
        const double rr = sign * r[rec];
        cadd(s0, e0, rr);
        const double *z = cs->row(rec);
        for (int i = 0; i < p; ++i) cadd(s1[i], e1[i], rr * z[i]);
        if (sign > 0) {
            where[rec] = static_cast<int>(members.size());
            members.push_back(rec);
        } else if (where[rec] >= 0) {
            const int at = where[rec];
            members[at] = members.back();
            where[members[at]] = at;
            members.pop_back();
            where[rec] = -1;
        }
    }
    double S0() const { return s0 + e0; }
    double S1(int i) const { return s1[i] + e1[i]; }
};

// Survivor factor of a tied group (first..last records), S the risk sum.
double kp_alpha(const Sweep &sw, const std::vector<int> &grp, double S, bool testb) {
    if (grp.size() == 1 && !testb) {
        const int f = grp[0];
        return safe_pow(1 - sw.r[f] / S, 1 / sw.u[f]);
    }
    auto F = [&](double a) {
        double sum = 0;
        for (int f : grp) sum += sw.r[f] / (1 - safe_pow(a, sw.u[f]));
        return sum;
    };
    double lo = 0, hi = 1, a = 0.5, Fa = 0;
    for (int round = 0; round < KP_ROUNDS_MAX; ++round) {
        a = (lo + hi) / 2;
        Fa = F(a);
        const double d = Fa - S;
        if (d < 0) {
            if (d > -KP_REL_TOL * S) break;
            lo = a;
        } else {
            if (d < KP_REL_TOL * S) break;
            hi = a;
        }
        if (hi - lo < KP_WIDTH_MIN || hi - lo < KP_WIDTH_REL * lo) break;
    }
    if (a < KP_SMALL_ALPHA) {
        double plain = 0;
        for (int f : grp) plain += sw.r[f];
        if (std::fabs(plain - S) < std::fabs(Fa - S)) return 0;
    }
    return a;
}

}  // namespace

int cox_residuals(CoxState *cs, const double *b, CoxOutputs *out) {
    const int n = cs->n, p = cs->p;
    const bool efron = cs->ties == COX_EFRON;
    Sweep sw;
    sw.cs = cs;
    sw.p = p;
    sw.r.resize(static_cast<size_t>(n));
    sw.u.resize(static_cast<size_t>(n));
    sw.s1.assign(static_cast<size_t>(p), 0.0);
    sw.e1.assign(static_cast<size_t>(p), 0.0);
    sw.where.assign(static_cast<size_t>(n), -1);
    for (int r = 0; r < n; ++r) {
        double xb = 0;
        for (int i = 0; i < p; ++i) xb += cs->row(r)[i] * b[i];
        xb += cs->offset_at(r);
        sw.u[r] = safe_exp(xb);
        sw.r[r] = cs->w[r] * sw.u[r];
    }
    const double miss = system_missing;
    if (out->want_mgale) out->mgale.assign(static_cast<size_t>(n), 0.0);
    if (out->want_base) {
        out->basesurv.assign(static_cast<size_t>(n), miss);
        out->basehc.assign(static_cast<size_t>(n), miss);
        out->basechazard.assign(static_cast<size_t>(n), miss);
    }
    if (out->want_schoenfeld) out->schoenfeld.assign(static_cast<size_t>(n) * p, 0.0);
    if (out->want_esr) out->esr.assign(static_cast<size_t>(n) * p, 0.0);
    std::vector<double> zbar(static_cast<size_t>(p)), zbb(static_cast<size_t>(p));
    std::vector<int> grp;
    std::vector<double> xb(cs->n_tvc > 0 ? static_cast<size_t>(n) : 0);
    double surv = 1, chaz = 0;
    int poll = 0;
    int32_t cur_stratum = -1;
    const size_t ne = cs->events.size();
    for (size_t q = 0; q < ne;) {
        if (break_poll(&poll)) {
            if (out_break) return out_break;
        }
        const CoxEvent e = cs->events[q];
        if (q == 0 || cs->stratum[e.rec] != cur_stratum) {
            cur_stratum = cs->stratum[e.rec];
            sw.reset();
            surv = 1;
            chaz = 0;
        }
        if (e.kind == COX_EV_ENTRY) {
            sw.add(e.rec, 1);
            ++q;
            continue;
        }
        if (e.kind == COX_EV_CENSOR) {
            sw.add(e.rec, -1);
            if (out->want_base) {
                out->basesurv[e.rec] = surv;
                out->basechazard[e.rec] = chaz;
            }
            ++q;
            continue;
        }
        const size_t end = cox_group_end(*cs, q);
        grp.clear();
        double D = 0;
        for (size_t k = q; k < end; ++k) {
            grp.push_back(cs->events[k].rec);
            D += cs->w[cs->events[k].rec];
        }
        const int d = static_cast<int>(grp.size());
        const double t = cs->time[grp[0]];
        if (cs->n_tvc > 0) {
            cox_tvc_refresh(cs, b, sw.members, cox_tvc_multiplier(*cs, grp[0]), xb);
            sw.s0 = sw.e0 = 0;
            std::fill(sw.s1.begin(), sw.s1.end(), 0.0);
            std::fill(sw.e1.begin(), sw.e1.end(), 0.0);
            for (int m : sw.members) {
                sw.u[m] = safe_exp(xb[m]);
                sw.r[m] = cs->w[m] * sw.u[m];
                cadd(sw.s0, sw.e0, sw.r[m]);
                for (int i = 0; i < p; ++i) cadd(sw.s1[i], sw.e1[i], sw.r[m] * cs->row(m)[i]);
            }
        }
        auto is_tied_fail = [&](int m) { return cs->fail[m] && cs->time[m] == t; };
        const double S0 = sw.S0();
        if (!efron || d == 1) {
            for (int i = 0; i < p; ++i) zbar[i] = sw.S1(i) / S0;
            for (int f : grp) {
                const double *z = cs->row(f);
                for (int i = 0; i < p; ++i) {
                    if (out->want_schoenfeld) out->schoenfeld[static_cast<size_t>(f) * p + i] += z[i] - zbar[i];
                    if (out->want_esr) out->esr[static_cast<size_t>(f) * p + i] += cs->w[f] * (z[i] - zbar[i]);
                }
                if (out->want_mgale) {
                    out->mgale[f] += cs->w[f];
                    for (int m : sw.members) out->mgale[m] -= cs->w[f] * sw.r[m] / S0;
                }
            }
            if (out->want_esr)
                for (int m : sw.members)
                    for (int i = 0; i < p; ++i)
                        out->esr[static_cast<size_t>(m) * p + i] -= D * (sw.r[m] / S0) * (cs->row(m)[i] - zbar[i]);
            if (out->want_base) {
                const double alpha = kp_alpha(sw, grp, S0, out->testb);
                surv *= alpha;
                double inc = 0;
                for (int f : grp) inc += cs->w[f] / S0;
                chaz += inc;
                for (int f : grp) {
                    out->basesurv[f] = surv;
                    out->basehc[f] = 1 - alpha;
                    out->basechazard[f] = chaz;
                }
            }
            for (int k = d - 1; k >= 0; --k) sw.add(grp[static_cast<size_t>(k)], -1);
            q = end;
            continue;
        }
        // Efron sub-steps: at step k the group has lost k/d of its risk.
        double A0 = 0;
        std::vector<double> A1(static_cast<size_t>(p), 0.0);
        for (int f : grp) {
            A0 += sw.r[f];
            for (int i = 0; i < p; ++i) A1[i] += sw.r[f] * cs->row(f)[i];
        }
        std::fill(zbb.begin(), zbb.end(), 0.0);
        for (int k = 0; k < d; ++k)
            for (int i = 0; i < p; ++i) zbb[i] += ((sw.S1(i) - k * A1[i] / d) / (S0 - k * A0 / d)) / d;
        double gfactor = 1, gcontrib = 0, ginc = 0;
        for (int k = 0; k < d; ++k) {
            const double S0k = S0 - k * A0 / d;
            for (int i = 0; i < p; ++i) zbar[i] = (sw.S1(i) - k * A1[i] / d) / S0k;
            const int fk = grp[static_cast<size_t>(k)];
            const double *z = cs->row(fk);
            for (int i = 0; i < p; ++i) {
                if (out->want_schoenfeld) out->schoenfeld[static_cast<size_t>(fk) * p + i] += z[i] - zbb[i];
                if (out->want_esr) out->esr[static_cast<size_t>(fk) * p + i] += z[i] - zbb[i];
            }
            for (int m : sw.members) {
                const double c = is_tied_fail(m) ? static_cast<double>(d - k) / d : 1.0;
                if (out->want_esr)
                    for (int i = 0; i < p; ++i)
                        out->esr[static_cast<size_t>(m) * p + i] -= c * (sw.r[m] / S0k) * (cs->row(m)[i] - zbar[i]);
            }
            if (out->want_mgale)
                for (int f : grp) {
                    out->mgale[f] += cs->w[f] / d;
                    for (int m : sw.members) {
                        const double c = is_tied_fail(m) ? static_cast<double>(d - k) / d : 1.0;
                        out->mgale[m] -= c * cs->w[f] * sw.r[m] / (d * S0k);
                    }
                }
            if (out->want_base) {
                const std::vector<int> one{fk};
                const double ak = kp_alpha(sw, one, S0k, out->testb);
                gfactor *= ak;
                gcontrib += 1 - ak;
                ginc += (D / d) / S0k;
            }
        }
        if (out->want_base) {
            surv *= gfactor;
            chaz += ginc;
            for (int f : grp) {
                out->basesurv[f] = surv;
                out->basehc[f] = gcontrib;
                out->basechazard[f] = chaz;
            }
        }
        for (int k = d - 1; k >= 0; --k) sw.add(grp[static_cast<size_t>(k)], -1);
        q = end;
    }
    if (out->want_schoenfeld)
        for (int r = 0; r < n; ++r)
            if (!cs->fail[r])
                for (int i = 0; i < p; ++i) out->schoenfeld[static_cast<size_t>(r) * p + i] = miss;
    return 0;
}
