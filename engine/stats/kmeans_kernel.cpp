#include "engine/stats/kmeans_kernel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/count_cmd.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_elementary.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int KMEANS_NAME_SIZE = 129;
constexpr int KMEANS_ITERATE_DEFAULT = 10000;
constexpr int RC_BINARY_EMPTY = 9386;
constexpr int RC_BINARY_ORDER = 9387;
constexpr int RC_BAD_MEASURE = 9389;
constexpr int RC_SORTED_ORDER = 9390;
constexpr int RC_MEANS_EMPTY = 9399;

int say(const char *text) {
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
    return 198;
}

bool is_binary(int code) { return code >= DISSIM_KULCZYNSKI && code <= DISSIM_PEARSON; }

struct Kmeans {
    int k = 0, code = 0, p = 0;
    double power = 0;
    int newvar = 0;
    std::vector<int> vars;         // clustering variables
    std::vector<int> sel;          // selected observations
    std::vector<int> centre_obs;   // the last k observations
    std::vector<double> x;         // n x p values of the selected observations
    std::vector<double> c;         // k x p centres, as stored in the data
    std::vector<int> member;       // current cluster of each selected position, 0 none
    std::vector<unsigned char> gower_binary;
    std::vector<double> gower_range;
    int poll = 0;

    double xv(int i, int v) const { return x[static_cast<size_t>(i) * p + v]; }
    double cv(int g, int v) const { return c[static_cast<size_t>(g) * p + v]; }

    // The centre of cluster g (0-based) goes into its observation and is
    // read back, so distances use the values the data hold.
    void set_centre(int g, int v, double value) {
        const int o = centre_obs[static_cast<size_t>(g)];
        dsa_set_num(dsa_current, vars[static_cast<size_t>(v)], o, value);
        c[static_cast<size_t>(g) * p + v] = dsa_get_num(dsa_current, vars[static_cast<size_t>(v)], o);
    }
    void set_member(int i, int g) {
        member[static_cast<size_t>(i)] = g;
        dsa_set_num(dsa_current, newvar, sel[static_cast<size_t>(i)], g == 0 ? system_missing : g);
    }
};

double distance(const Kmeans &km, int i, int g, int *rc) {
    const int P = km.p;
    if (is_binary(km.code)) {
        double a = 0, b = 0, c = 0, d = 0;
        for (int v = 0; v < P; ++v) {
            const double y = km.cv(g, v);
            if (km.xv(i, v) != 0) {
                a += y;
                b += 1 - y;
            } else {
                c += y;
                d += 1 - y;
            }
        }
        switch (km.code) {
        case DISSIM_KULCZYNSKI:
            if (d == P) return 0;
            if (a == 0) return 2;
            return 2 - a / (a + b) - a / (a + c);
        case DISSIM_ANDERBERG:
            if (b + c == 0) return 0;
            if (a + b == 0 || a + c == 0 || d + b == 0 || d + c == 0) return 4;
            return 4 - (a / (a + b) + a / (a + c) + d / (d + b) + d / (d + c));
        case DISSIM_HAMANN: return 1 - ((a + d) - (b + c)) / P;
        case DISSIM_MATCHING: return 1 - (a + d) / P;
        case DISSIM_JACCARD: return a + b + c == 0 ? 0 : 1 - a / (a + b + c);
        case DISSIM_RUSSELL: return 1 - a / P;
        case DISSIM_DICE: return d == P ? 0 : 1 - 2 * a / (2 * a + b + c);
        case DISSIM_ANTIDICE: return d == P ? 0 : 1 - a / (a + 2 * (b + c));
        case DISSIM_ROGERS: return 1 - (a + d) / (a + d + 2 * (b + c));
        case DISSIM_SNEATH: return 1 - 2 * (a + d) / (2 * (a + d) + b + c);
        case DISSIM_OCHIAI:
            if (d == P) return 0;
            if (a == 0) return 1;
            return 1 - a / safe_sqrt((a + b) * (a + c));
        case DISSIM_YULE:
            if (b + c == 0) return 0;
            if (a + d == 0) return 2;
            if (a * d - b * c == 0) return 1;
            return 1 - (a * d - b * c) / (a * d + b * c);
        case DISSIM_GOWER2:
            if (b + c == 0) return 0;
            if (a * d == 0) return 1;
            return 1 - a * d / safe_sqrt((a + b) * (a + c) * (d + b) * (d + c));
        default:  // Pearson
            if (b + c == 0) return 0;
            if (a + d == 0) return 2;
            if (a * d - b * c == 0) return 1;
            return 1 - (a * d - b * c) / safe_sqrt((a + b) * (a + c) * (d + b) * (d + c));
        }
    }
    double s = 0;
    switch (km.code) {
    case DISSIM_CORRELATION: {
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int v = 0; v < P; ++v) {
            const double x = km.xv(i, v), y = km.cv(g, v);
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        const double vx = sxx - sx * sx / P, vy = syy - sy * sy / P;
        if (!(vx > 0) || !(vy > 0)) return 1;
        return 1 - (sxy - sx * sy / P) / safe_sqrt(vx * vy);
    }
    case DISSIM_ANGLE: {
        double sxx = 0, syy = 0, sxy = 0;
        for (int v = 0; v < P; ++v) {
            const double x = km.xv(i, v), y = km.cv(g, v);
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        if (sxx == 0 || syy == 0) return 1;
        return 1 - sxy / safe_sqrt(sxx * syy);
    }
    case DISSIM_MINKOWSKI:
    case DISSIM_MINKOWSKI_POWER:
        for (int v = 0; v < P; ++v) s += safe_pow(dbl_abs(km.xv(i, v) - km.cv(g, v)), km.power);
        return s;
    case DISSIM_L1:
        for (int v = 0; v < P; ++v) s += dbl_abs(km.xv(i, v) - km.cv(g, v));
        return s;
    case DISSIM_L2:
    case DISSIM_L2SQUARED:
        for (int v = 0; v < P; ++v) {
            const double t = km.xv(i, v) - km.cv(g, v);
            s += t * t;
        }
        return s;
    case DISSIM_LINF:
        for (int v = 0; v < P; ++v) s = std::max(s, dbl_abs(km.xv(i, v) - km.cv(g, v)));
        return s;
    case DISSIM_CANBERRA:
        for (int v = 0; v < P; ++v) {
            const double x = km.xv(i, v), y = km.cv(g, v);
            if (x != y) s += dbl_abs(x - y) / (dbl_abs(x) + dbl_abs(y));
        }
        return s;
    case DISSIM_GOWER:
        for (int v = 0; v < P; ++v) {
            const double x = km.xv(i, v), y = km.cv(g, v);
            if (km.gower_binary[static_cast<size_t>(v)]) {
                if ((y != 0 && x == 0) || (y == 0 && x == 1)) s += 1;
            } else if (km.gower_range[static_cast<size_t>(v)] != 0) {
                s += dbl_abs(x - y) / km.gower_range[static_cast<size_t>(v)];
            }
        }
        return s / P;
    default:
        *rc = RC_BAD_MEASURE;
        return system_missing;
    }
}

bool equals_centre(const Kmeans &km, int i, int g) {
    for (int v = 0; v < km.p; ++v)
        if (km.xv(i, v) != km.cv(g, v)) return false;
    return true;
}

// One assignment pass; an empty cluster is repaired and the pass rerun.
int assign(Kmeans &km, bool *changed) {
    const int n = static_cast<int>(km.sel.size()), k = km.k;
    for (;;) {
        std::vector<int> count(static_cast<size_t>(k), 0), farthest(static_cast<size_t>(k), -1);
        std::vector<double> far_d(static_cast<size_t>(k), -system_missing);
        for (int i = 0; i < n; ++i) {
            if (break_poll(&km.poll) && out_break) return out_break;
            const int cur = km.member[static_cast<size_t>(i)];
            int best = -1;
            double bestd = system_missing;
            for (int g = 0; g < k; ++g) {
                int rc = 0;
                const double d = distance(km, i, g, &rc);
                if (rc) return rc;
                if (d < bestd) {
                    best = g;
                    bestd = d;
                } else if (d == bestd && best >= 0 && (g + 1 == cur || equals_centre(km, i, g))) {
                    best = g;
                }
            }
            // Every distance missing: the observation stays unassigned.
            if (best < 0) continue;
            if (best + 1 != cur) {
                *changed = true;
                km.set_member(i, best + 1);
            }
            ++count[static_cast<size_t>(best)];
            if (bestd > far_d[static_cast<size_t>(best)]) {
                far_d[static_cast<size_t>(best)] = bestd;
                farthest[static_cast<size_t>(best)] = i;
            }
        }
        int empty = -1;
        for (int g = 0; g < k && empty < 0; ++g)
            if (count[static_cast<size_t>(g)] == 0) empty = g;
        if (empty < 0) return 0;
        int donor = -1;
        for (int g = 0; g < k; ++g) {
            if (count[static_cast<size_t>(g)] <= 1) continue;
            const int f = farthest[static_cast<size_t>(g)];
            if (f < 0 || equals_centre(km, f, g)) continue;
            if (donor < 0 || far_d[static_cast<size_t>(g)] > far_d[static_cast<size_t>(donor)]) donor = g;
        }
        if (donor < 0) return say("not enough unique observations");
        const int cand = farthest[static_cast<size_t>(donor)];
        const bool binary = is_binary(km.code);
        for (int v = 0; v < km.p; ++v) {
            const double x = km.xv(cand, v);
            km.set_centre(empty, v, binary ? (x != 0 ? 1 : 0) : x);
        }
        km.set_member(cand, 0);
        *changed = true;
    }
}

int update_means(Kmeans &km) {
    const int n = static_cast<int>(km.sel.size()), k = km.k;
    const bool binary = is_binary(km.code);
    for (int v = 0; v < km.p; ++v) {
        std::vector<CompSum> sum(static_cast<size_t>(k));
        std::vector<int> count(static_cast<size_t>(k), 0), nonzero(static_cast<size_t>(k), 0);
        for (int i = 0; i < n; ++i) {
            if (break_poll(&km.poll) && out_break) return out_break;
            const int g = km.member[static_cast<size_t>(i)] - 1;
            if (g < 0) continue;
            ++count[static_cast<size_t>(g)];
            if (binary) nonzero[static_cast<size_t>(g)] += km.xv(i, v) != 0;
            else sum[static_cast<size_t>(g)].add(km.xv(i, v));
        }
        for (int g = 0; g < k; ++g) {
            const int m = count[static_cast<size_t>(g)];
            if (m == 0) return binary ? RC_BINARY_EMPTY : RC_MEANS_EMPTY;
            km.set_centre(g, v, binary ? static_cast<double>(nonzero[static_cast<size_t>(g)]) / m
                                       : sum[static_cast<size_t>(g)].value() / m);
        }
    }
    return 0;
}

int update_medians(Kmeans &km) {
    const int n = static_cast<int>(km.sel.size()), k = km.k;
    const bool binary = is_binary(km.code);
    std::vector<int> m(static_cast<size_t>(k), 0);
    for (int i = 0; i < n; ++i) {
        const int g = km.member[static_cast<size_t>(i)] - 1;
        if (g >= 0) ++m[static_cast<size_t>(g)];
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int v = 0; v < km.p; ++v) {
        for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
        if (binary)
            std::stable_partition(order.begin(), order.end(), [&](int i) { return km.xv(i, v) == 0; });
        else
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return km.xv(a, v) < km.xv(b, v); });
        if (static_cast<int>(order.size()) != n) return binary ? RC_BINARY_ORDER : RC_SORTED_ORDER;
        std::vector<int> seen(static_cast<size_t>(k), 0);
        std::vector<double> lower(static_cast<size_t>(k), system_missing), upper(static_cast<size_t>(k), system_missing);
        for (int i : order) {
            if (break_poll(&km.poll) && out_break) return out_break;
            const int g = km.member[static_cast<size_t>(i)] - 1;
            if (g < 0) continue;
            const int rank = ++seen[static_cast<size_t>(g)];
            const int half = m[static_cast<size_t>(g)] / 2;
            if (rank == half) lower[static_cast<size_t>(g)] = km.xv(i, v);
            if (rank == half + 1) upper[static_cast<size_t>(g)] = km.xv(i, v);
        }
        for (int g = 0; g < k; ++g) {
            const double lo = lower[static_cast<size_t>(g)], up = upper[static_cast<size_t>(g)];
            double centre;
            if (m[static_cast<size_t>(g)] % 2 == 1) centre = binary ? (up == 0 ? 0 : 1) : up;
            else if (binary) centre = lo == 0 && up == 0 ? 0 : (lo == 0 || up == 0 ? 0.5 : 1);
            else centre = lo + (up - lo) / 2;
            km.set_centre(g, v, centre);
        }
    }
    return 0;
}

int kmeans_run(int k, int measure, double power) {
    ParseRecord *rec = &cmd_parse;
    char gen[KMEANS_NAME_SIZE];
    opt_words(&cmd_tok, rec, "generate", 3, gen, KMEANS_NAME_SIZE, 1);
    if (gen[0] == '\0') return say("generate() option required");
    const bool means = opt_switch(&cmd_tok, rec, "means", 5, 0) != 0;
    const bool medians = opt_switch(&cmd_tok, rec, "medians", 7, 0) != 0;
    if (!means && !medians) return say("one of means or medians is required");
    if (means && medians) return say("cannot specify both means and medians");
    const int iterate = opt_int(&cmd_tok, rec, "iterate", 4, KMEANS_ITERATE_DEFAULT);
    if (iterate < 1) return say("iterate() must be positive integer");
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    const int N = cur_N;
    bool centre_selected = !rec->has_if;
    for (int o = N - k + 1; o <= N && !centre_selected; ++o)
        if (o >= 1 && ifpgm_true(rec, o)) centre_selected = true;
    if (int rc = cond_eval_take()) return error(rc);
    if (centre_selected) {
        out_class = OUT_ERROR;
        out_text("the last k observations are used as cluster centers");
        out_newline();
        return say("and may not be selected for clustering");
    }
    if (int rc = var_add(gen, ST_LONG)) return rc;
    Kmeans km;
    km.k = k;
    km.code = measure;
    km.power = power;
    km.newvar = cur_K;
    for (int v = 0; v < rec->nvars; ++v) km.vars.push_back(rec->vl_vr[v]);
    km.p = static_cast<int>(km.vars.size());
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int o = rec->in_first; o <= last; ++o)
        if (ifpgm_true(rec, o)) km.sel.push_back(o);
    if (int rc = cond_eval_take()) return error(rc);
    const int n = static_cast<int>(km.sel.size());
    if (n < k || k < 1) return say("k must be <= to the number of selected observations");
    for (int o = N - k + 1; o <= N; ++o) km.centre_obs.push_back(o);
    km.c.resize(static_cast<size_t>(k) * km.p);
    for (int g = 0; g < k; ++g)
        for (int v = 0; v < km.p; ++v) {
            const double y = dsa_get_num(dsa_current, km.vars[static_cast<size_t>(v)], km.centre_obs[static_cast<size_t>(g)]);
            if (y >= system_missing) return say("no missing values allowed in the k seed observations");
            km.c[static_cast<size_t>(g) * km.p + v] = y;
        }
    for (int o = 1; o <= N; ++o) dsa_set_num(dsa_current, km.newvar, o, system_missing);
    km.x.resize(static_cast<size_t>(n) * km.p);
    for (int i = 0; i < n; ++i)
        for (int v = 0; v < km.p; ++v)
            km.x[static_cast<size_t>(i) * km.p + v] = dsa_get_num(dsa_current, km.vars[static_cast<size_t>(v)], km.sel[static_cast<size_t>(i)]);
    km.member.assign(static_cast<size_t>(n), 0);
    if (measure == DISSIM_GOWER) {
        km.gower_binary.assign(static_cast<size_t>(km.p), 1);
        km.gower_range.assign(static_cast<size_t>(km.p), 1);
        for (int v = 0; v < km.p; ++v) {
            double lo = system_missing, hi = -system_missing;
            bool bin = true;
            for (int i = 0; i < n; ++i) {
                const double x = km.xv(i, v);
                if (x != 0 && x != 1) bin = false;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            km.gower_binary[static_cast<size_t>(v)] = bin;
            if (!bin) km.gower_range[static_cast<size_t>(v)] = dbl_abs(hi - lo);
        }
    }
    // From here the new variable stays, holding the assignments so far
    // should a round fail or be broken off.
    scratch_var_floor = cur_K;
    int rc = 0;
    for (int round = 1; round <= iterate; ++round) {
        break_poll_pump(&km.poll);
        if (out_break) {
            rc = out_break;
            break;
        }
        bool changed = false;
        if ((rc = assign(km, &changed)) != 0) break;
        if ((rc = medians ? update_medians(km) : update_means(km)) != 0) break;
        if (!changed) break;
    }
    ds_vars_noted(km.newvar);
    ds_changed_bump();
    return rc ? rc : out_break;
}

}  // namespace

int kmeans_cmd(int k, int measure, double power) {
    if (int rc = obs_limit_check("cluster kmeans")) return rc;
    return kmeans_run(k, measure, power);
}
