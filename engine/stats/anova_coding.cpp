#include "engine/stats/anova_coding.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/inversion.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double SNAP_LIMIT = 32000;
constexpr double SNAP_RELATIVE = 1e-7;

using CellKey = std::vector<double>;

}  // namespace

void anova_snap_integers(std::vector<double> *a) {
    for (double &x : *a) {
        const double ax = std::fabs(x);
        if (x == 0 || ax >= SNAP_LIMIT) continue;
        const double D = std::trunc(ax + 0.5);
        const double dev = D == 0 ? std::fabs(D - ax) : std::fabs(D - ax) / D;
        if (dev < SNAP_RELATIVE) x = x < 0 ? -D : D;
    }
}

int anova_code_design(YanovaDesign *d, const std::vector<int> &obs, bool cons_last, bool by_size, AnovaCoding *c) {
    std::map<int32_t, std::map<double, int>> numbers;
    for (size_t s = 0; s < d->vars.size(); ++s) {
        if (d->use[s] == 1) continue;
        std::vector<double> lv;
        for (int i : obs) lv.push_back(dsa_get_num(dsa_current, d->vars[s], i));
        std::sort(lv.begin(), lv.end());
        lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
        bool by_value = true;
        for (double x : lv) by_value = by_value && x == std::trunc(x) && x > 0 && x <= ANOVA_LEVEL_NUMBER_MAX;
        auto &m = numbers[d->vars[s]];
        for (size_t r = 0; r < lv.size(); ++r) m[lv[r]] = by_value ? static_cast<int>(lv[r]) : static_cast<int>(r + 1);
    }
    // Terms by their number of variables: an exchange sort, as the term ids.
    std::vector<size_t> order(d->terms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (by_size)
        for (size_t j = 0; j < order.size(); ++j)
            for (size_t k = j + 1; k < order.size(); ++k)
                if (d->terms[order[k]].slots.size() < d->terms[order[j]].slots.size()) std::swap(order[j], order[k]);
    std::vector<std::vector<CellKey>> cells(d->terms.size());
    for (size_t t = 0; t < d->terms.size(); ++t) {
        const AnovaTerm &term = d->terms[t];
        std::vector<std::pair<std::vector<int>, CellKey>> seen;
        std::map<CellKey, bool> known;
        for (int i : obs) {
            CellKey key;
            std::vector<int> num;
            for (size_t m = 0; m < term.slots.size(); ++m) {
                if (term.kinds[m] == ANOVA_KIND_CONT) continue;
                const int32_t v = d->vars[static_cast<size_t>(term.slots[m])];
                const double x = dsa_get_num(dsa_current, v, i);
                key.push_back(x);
                num.push_back(numbers[v][x]);
            }
            if (known.emplace(key, true).second) seen.emplace_back(num, key);
        }
        std::sort(seen.begin(), seen.end());
        for (const auto &p : seen) cells[t].push_back(p.second);
    }
    const int cons = d->constant ? 1 : 0;
    int k = 0;
    c->names.clear();
    if (cons && !cons_last) {
        c->cons_col = k++;
        c->names.push_back("_cons");
    }
    for (size_t t : order) {
        AnovaTerm &term = d->terms[t];
        term.cols.clear();
        term.levels.clear();
        for (const CellKey &key : cells[t]) {
            term.cols.push_back(k++);
            std::vector<double> lv;
            size_t f0 = 0;
            for (size_t m = 0; m < term.slots.size(); ++m)
                lv.push_back(term.kinds[m] == ANOVA_KIND_CONT ? system_missing : key[f0++]);
            term.levels.push_back(std::move(lv));
            std::string nm;
            size_t f = 0;
            for (size_t m = 0; m < term.slots.size(); ++m) {
                if (!nm.empty()) nm += "#";
                const std::string vn = d->names[static_cast<size_t>(term.slots[m])];
                nm += term.kinds[m] == ANOVA_KIND_CONT ? "c." + vn : fv_level_text(key[f++]) + "." + vn;
            }
            c->names.push_back(nm);
        }
    }
    if (cons && cons_last) {
        c->cons_col = k++;
        c->names.push_back("_cons");
    }
    if (k >= matsize) return error(146);
    d->k = k;
    c->X.assign(obs.size() * static_cast<size_t>(k), 0.0);
    int counter = 0;
    for (size_t n = 0; n < obs.size(); ++n) {
        if (break_poll(&counter) && out_break) return out_break;
        double *row = &c->X[n * static_cast<size_t>(k)];
        if (cons) row[c->cons_col] = 1;
        for (size_t t = 0; t < d->terms.size(); ++t) {
            const AnovaTerm &term = d->terms[t];
            CellKey key;
            double v = 1;
            for (size_t m = 0; m < term.slots.size(); ++m) {
                const double x = dsa_get_num(dsa_current, d->vars[static_cast<size_t>(term.slots[m])], obs[n]);
                if (term.kinds[m] == ANOVA_KIND_CONT) v *= x;
                else key.push_back(x);
            }
            const auto it = std::find(cells[t].begin(), cells[t].end(), key);
            row[term.cols[static_cast<size_t>(it - cells[t].begin())]] = v;
        }
    }
    return 0;
}

int anova_inverse_basis(YanovaDesign *d, const AnovaCoding &c, const std::vector<double> &w, double tol,
                        std::vector<double> *xtx) {
    const int k = d->k;
    const size_t kk = static_cast<size_t>(k) * static_cast<size_t>(k);
    xtx->assign(kk, 0.0);
    const size_t n = w.size();
    for (size_t r = 0; r < n; ++r) {
        const double *row = &c.X[r * static_cast<size_t>(k)];
        for (int a = 0; a < k; ++a) {
            const double wa = w[r] * row[a];
            if (wa == 0) continue;
            for (int b = 0; b < k; ++b) (*xtx)[static_cast<size_t>(a) * k + b] += wa * row[b];
        }
    }
    d->G = *xtx;
    std::vector<int> order;
    if (c.cons_col >= 0) order.push_back(c.cons_col);
    for (int j = 0; j < k; ++j)
        if (j != c.cons_col) order.push_back(j);
    order.push_back(-1);
    const double saved_tol = sweep_tolerance;
    const int saved_mode = sweep_order_mode;
    sweep_tolerance = tol;
    sweep_order_mode = 1;
    const int rc = k > 0 ? sweep_invert_ld(d->G.data(), k, 0, k - 1, order.data(), -1) : 0;
    sweep_tolerance = saved_tol;
    sweep_order_mode = saved_mode;
    if (rc) return rc;
    d->basis.assign(kk, 0.0);
    for (int i = 0; i < k; ++i)
        for (int b = 0; b < k; ++b) {
            double t = 0;
            for (int j = 0; j < k; ++j) t += d->G[static_cast<size_t>(i) * k + j] * (*xtx)[static_cast<size_t>(j) * k + b];
            d->basis[static_cast<size_t>(i) * k + b] = t;
        }
    anova_snap_integers(&d->basis);
    return 0;
}
