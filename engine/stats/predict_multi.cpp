#include "engine/stats/predict_multi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_term.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/outcome_labels.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/clogit.h"
#include "engine/stats/mlogit.h"
#include "engine/stats/predict.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int NAME_TEXT_SIZE = 130;
constexpr int EQ_TEXT_SIZE = 81;
constexpr int GROUP_TEXT_MAX = 2045;

enum class Stat { pr, xb, stdp, stddp, residuals, pc1, pu0 };

struct Choice {
    const char *name;
    int abbrev;
    Stat stat;
};
constexpr Choice CHOICES[] = {{"pr", 2, Stat::pr},           {"xb", 2, Stat::xb},
                              {"stdp", 4, Stat::stdp},       {"stddp", 4, Stat::stddp},
                              {"residuals", 1, Stat::residuals}, {"pc1", 3, Stat::pc1},
                              {"pu0", 3, Stat::pu0}};

struct Equation {
    std::string name;
    int first = 0, end = 0;   // column span
};

struct Layout {
    std::vector<Equation> eqs;
    bool mlogit = false;      // the equation after the last is the base outcome
};

bool is_mlogit() { return est_kind == EST_KIND_MLOGIT; }

bool allowed(Stat s) {
    if (is_mlogit()) return s == Stat::pr || s == Stat::xb || s == Stat::stdp || s == Stat::stddp;
    if (est_kind == EST_KIND_CLOGIT) return s == Stat::pc1 || s == Stat::pu0 || s == Stat::xb || s == Stat::stdp;
    return s == Stat::xb || s == Stat::stdp || s == Stat::stddp || s == Stat::residuals;
}

// The equation named by text ("#n", a name, or after mlogit an outcome
// value); the base outcome of mlogit is eqs.size(); -1 when none.
int eq_index_of(const Layout &L, const std::string &text) {
    const int n = static_cast<int>(L.eqs.size()) + (L.mlogit ? 1 : 0);
    if (!text.empty() && text[0] == '#') {
        char *end = nullptr;
        const long v = std::strtol(text.c_str() + 1, &end, 10);
        if (end == text.c_str() + 1 || *end || v < 1 || v > n) return -1;
        return static_cast<int>(v - 1);
    }
    if (L.mlogit) {
        MatrixView bv;
        if (matrix_find("_bv", &bv) != nullptr) {
            char *end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (end != text.c_str() && *end == 0)
                for (int c = 0; c < bv.cols; ++c)
                    if (matrix_elem(&bv, 0, c) == v) return c;
            char lab[BVEC_LABEL_SIZE];
            for (int c = 0; c < bv.cols; ++c)
                if (text == bvec_label(c, lab)) return c;
        }
    }
    for (size_t e = 0; e < L.eqs.size(); ++e)
        if (L.eqs[e].name == text) return static_cast<int>(e);
    return -1;
}

int not_found(const std::string &text) {
    char line[EQ_TEXT_SIZE + 40];
    std::snprintf(line, sizeof line, "equation %s not found", text.c_str());
    return err_line(line, 303);
}

std::string trim(const std::string &t) {
    const size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

// The label of the new variable.
std::string stat_label(Stat st, const Layout &L, int eq1, int eq2, const char *dep) {
    auto eq_text = [&](int e) {
        if (L.mlogit) {
            char lab[BVEC_LABEL_SIZE];
            return std::string(dep) + "==" + bvec_label(e, lab);
        }
        return e < static_cast<int>(L.eqs.size()) && L.eqs.size() > 1 ? L.eqs[static_cast<size_t>(e)].name
                                                                       : std::string();
    };
    const std::string a = eq_text(eq1);
    switch (st) {
    case Stat::pr: return "Pr(" + a + ")";
    case Stat::xb: return a.empty() ? "Linear prediction" : "Linear prediction, " + a;
    case Stat::stdp: return a.empty() ? "S.E. of the prediction" : "S.E. of the prediction, " + a;
    case Stat::stddp: return "S.E. of the difference, " + a + " - " + eq_text(eq2);
    case Stat::residuals: return "Residuals";
    case Stat::pc1: return "Pr(1 | 1 positive per group)";
    case Stat::pu0: return "Pr(1 | fixed effect is 0)";
    }
    return "";
}

}  // namespace

bool predict_multi_handles() {
    return est_kind == EST_KIND_MLOGIT || est_kind == EST_KIND_CLOGIT || est_kind == EST_POSTED ||
           est_kind == EST_POSTED_EQ;
}

int predict_multi_cmd() {
    StorageType type = ST_FLOAT;
    std::string word;
    ParseRecord *rec = &cmd_parse;
    if (int rc = predict_parse_newvar(rec, &type, &word)) return rc;
    Stat stat = is_mlogit() ? Stat::pr : est_kind == EST_KIND_CLOGIT ? Stat::pc1 : Stat::xb;
    int chosen = 0;
    const char *chosen_name = "";
    for (const Choice &c : CHOICES)
        if (opt_switch(&cmd_tok, rec, c.name, c.abbrev, 0) == 1) {
            stat = c.stat;
            chosen_name = c.name;
            ++chosen;
        }
    char eqtext[EQ_TEXT_SIZE] = {};
    if (is_mlogit()) opt_text(&cmd_tok, rec, "outcome", 1, eqtext, sizeof eqtext);
    if (!eqtext[0] && est_kind != EST_KIND_CLOGIT) opt_text(&cmd_tok, rec, "equation", 1, eqtext, sizeof eqtext);
    const bool use_offset = opt_switch(&cmd_tok, rec, "offset", 3, 1) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (chosen > 1) return err_line("only one statistic may be specified", 198);
    char cmd[NAME_TEXT_SIZE] = {};
    eresult_get_macro("cmd", cmd, sizeof cmd);
    if (!allowed(stat)) {
        char line[200];
        std::snprintf(line, sizeof line, "option %s not allowed after %s", chosen_name, cmd[0] ? cmd : "estimation");
        return err_line(line, 198);
    }

    std::vector<double> b, V;
    int r = 0, K = 0, rv = 0, cv = 0;
    if (!predict_read_ematrix("_b", &b, &r, &K) || !predict_read_ematrix("VCE", &V, &rv, &cv) || rv != K)
        return error(301);
    if (K >= matsize) return error(908);
    Stripe names;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &names) != 0 || static_cast<int>(names.size()) != K)
        return error(301);
    Layout L;
    L.mlogit = is_mlogit();
    for (int j = 0; j < K; ++j) {
        const std::string &eq = names[static_cast<size_t>(j)].eq;
        if (L.eqs.empty() || L.eqs.back().name != eq) L.eqs.push_back(Equation{eq, j, j});
        L.eqs.back().end = j + 1;
    }
    // The equation text: the first part, and after a comma the second.
    const std::string text = eqtext[0] ? eqtext : "#1";
    const size_t comma = text.find(',');
    const std::string t1 = trim(text.substr(0, comma));
    const int eq1 = eq_index_of(L, t1);
    if (eq1 < 0) return not_found(t1);
    int eq2 = -1;
    if (stat == Stat::stddp) {
        if (comma == std::string::npos) return err_line("stddp requires two equations: equation(#,#)", 198);
        const std::string t2 = trim(text.substr(comma + 1));
        eq2 = eq_index_of(L, t2);
        if (eq2 < 0) return not_found(t2);
    } else if (comma != std::string::npos) {
        return err_line("only one equation may be specified", 198);
    }
    const int n_eq = static_cast<int>(L.eqs.size());

    std::vector<CoefTerm> terms(static_cast<size_t>(K));
    std::vector<uint8_t> is_cons(static_cast<size_t>(K), 0);
    for (int j = 0; j < K; ++j) {
        const std::string &nm = names[static_cast<size_t>(j)].name;
        if (nm == "_cons") {
            is_cons[static_cast<size_t>(j)] = 1;
            continue;
        }
        if (int rc = coef_term_parse(&terms[static_cast<size_t>(j)], nm.c_str(), false, nullptr, 0)) return rc;
    }
    char depname[NAME_TEXT_SIZE] = {};
    eresult_get_macro("depvar", depname, sizeof depname);
    CoefTerm dep{};
    if (stat == Stat::residuals)
        if (int rc = coef_term_parse(&dep, depname, false, nullptr, 0)) return rc;
    int offset_var = 0;
    char offname[NAME_TEXT_SIZE] = {};
    if (use_offset && eresult_get_macro("offset", offname, sizeof offname) && offname[0])
        offset_var = var_find(offname);
    int group_var = 0;
    if (stat == Stat::pc1) {
        char gname[NAME_TEXT_SIZE] = {};
        eresult_get_macro("group", gname, sizeof gname);
        group_var = var_find(gname);
        if (group_var <= 0) return error(301);
    }
    const std::string label = stat_label(stat, L, eq1, eq2, depname);

    int nv = 0;
    if (int rc = predict_add_var(word, type, &nv)) return rc;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    // Which columns a statistic reads: every equation for pr, else the
    // chosen ones.
    std::vector<uint8_t> used(static_cast<size_t>(K), 0);
    for (int e = 0; e < n_eq; ++e)
        if (stat == Stat::pr || e == eq1 || e == eq2)
            for (int j = L.eqs[static_cast<size_t>(e)].first; j < L.eqs[static_cast<size_t>(e)].end; ++j)
                used[static_cast<size_t>(j)] = 1;
    std::vector<double> x(static_cast<size_t>(K)), d(static_cast<size_t>(K));
    std::vector<double> value(static_cast<size_t>(cur_N) + 1, system_missing);
    auto xb_of = [&](int e, double off) {
        if (e >= n_eq) return 0.0;   // the base outcome
        double t = off;
        for (int j = L.eqs[static_cast<size_t>(e)].first; j < L.eqs[static_cast<size_t>(e)].end; ++j)
            t += x[static_cast<size_t>(j)] * b[static_cast<size_t>(j)];
        return t;
    };
    auto quad = [&]() {
        double q = 0;
        for (int a = 0; a < K; ++a) {
            if (d[static_cast<size_t>(a)] == 0) continue;
            for (int c = 0; c < K; ++c)
                q += d[static_cast<size_t>(a)] * V[static_cast<size_t>(a) * static_cast<size_t>(K) + static_cast<size_t>(c)] *
                     d[static_cast<size_t>(c)];
        }
        return q >= 0 && q < system_missing ? std::sqrt(q) : system_missing;
    };
    auto put_eq = [&](int e, double sign) {
        if (e >= n_eq) return;
        for (int j = L.eqs[static_cast<size_t>(e)].first; j < L.eqs[static_cast<size_t>(e)].end; ++j)
            d[static_cast<size_t>(j)] += sign * x[static_cast<size_t>(j)];
    };
    int counter = 0;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        bool ok = true;
        for (int j = 0; j < K && ok; ++j) {
            if (!used[static_cast<size_t>(j)]) continue;
            const double v = is_cons[static_cast<size_t>(j)] ? 1.0 : coef_term_value(&terms[static_cast<size_t>(j)], i);
            ok = !num_is_missing_or_nan(v);
            x[static_cast<size_t>(j)] = v;
        }
        double off = 0;
        if (ok && offset_var > 0 && stat != Stat::stdp && stat != Stat::stddp) {
            off = dsa_get_num(dsa_current, offset_var, i);
            ok = !num_is_missing_or_nan(off);
        }
        if (!ok) continue;
        double out = system_missing;
        switch (stat) {
        case Stat::xb: out = xb_of(eq1, off); break;
        case Stat::pu0:
        case Stat::pc1: {
            const double xb = xb_of(eq1, off);
            out = stat == Stat::pu0 ? 1 / (1 + std::exp(-xb)) : xb;
            break;
        }
        case Stat::residuals: {
            const double y = coef_term_value(&dep, i);
            if (!num_is_missing_or_nan(y)) out = y - xb_of(eq1, off);
            break;
        }
        case Stat::pr: {
            // Scaled by the largest predictor so that no exponential
            // overflows.
            double mx = 0;
            for (int e = 0; e < n_eq; ++e) mx = std::max(mx, xb_of(e, off));
            double S = std::exp(-mx), P = eq1 >= n_eq ? S : 0;
            for (int e = 0; e < n_eq; ++e) {
                const double v = std::exp(xb_of(e, off) - mx);
                S += v;
                if (e == eq1) P = v;
            }
            out = S > 0 ? P / S : system_missing;
            break;
        }
        case Stat::stdp:
        case Stat::stddp:
            std::fill(d.begin(), d.end(), 0.0);
            put_eq(eq1, 1);
            if (stat == Stat::stddp) put_eq(eq2, -1);
            out = stat == Stat::stddp && eq1 == eq2 ? 0 : quad();
            break;
        }
        value[static_cast<size_t>(i)] = out;
    }
    if (int rc = cond_eval_take()) return error(rc);
    if (stat == Stat::pc1) {
        // exp(xb) over its sum within the group, each group scaled by its
        // largest predictor.
        const bool str = vartype_is_string(cur_tables.typ[group_var - 1]);
        auto key = [&](int i) {
            if (str) return strcell_text(group_var, i, GROUP_TEXT_MAX);
            char t[40];
            std::snprintf(t, sizeof t, "%.17g", dsa_get_num(dsa_current, group_var, i));
            return std::string(t);
        };
        std::map<std::string, std::pair<double, double>> groups;   // max, sum
        for (int i = 1; i <= cur_N; ++i) {
            const double v = value[static_cast<size_t>(i)];
            if (num_is_missing_or_nan(v)) continue;
            auto it = groups.emplace(key(i), std::make_pair(v, 0.0)).first;
            if (v > it->second.first) it->second.first = v;
        }
        for (int i = 1; i <= cur_N; ++i) {
            const double v = value[static_cast<size_t>(i)];
            if (num_is_missing_or_nan(v)) continue;
            auto &g = groups[key(i)];
            g.second += std::exp(v - g.first);
        }
        for (int i = 1; i <= cur_N; ++i) {
            double &v = value[static_cast<size_t>(i)];
            if (num_is_missing_or_nan(v)) continue;
            const auto &g = groups[key(i)];
            v = std::exp(v - g.first) / g.second;
        }
    }
    int nmiss = 0;
    for (int i = 1; i <= cur_N; ++i) {
        double out = value[static_cast<size_t>(i)];
        if (num_is_missing_or_nan(out)) {
            out = system_missing;
            ++nmiss;
        }
        dsa_set_num(dsa_current, nv, i, out);
    }
    int truncated = 0;
    var_label_set(nv, label.c_str(), &truncated);
    predict_note_missing(nmiss);
    return 0;
}
