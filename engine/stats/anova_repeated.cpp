#include "engine/stats/anova_repeated.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int BSE_TEXT_SIZE = 1064;
constexpr int BSE_WORDS_MAX = 15;
constexpr int NAME_ABBREV = 11;
constexpr int LABEL_COLS = 24;
constexpr int LABEL_LINE_MAX = 4;
constexpr double F_SHOWN_LIMIT = 99999999;
constexpr int OPT_TEXT_SIZE = 1024;

double value(int32_t v, int obs) { return dsa_get_num(dsa_current, v, obs); }

int slot_of(const YanovaDesign &d, int32_t v) {
    for (size_t s = 0; s < d.vars.size(); ++s)
        if (d.vars[s] == v) return static_cast<int>(s);
    return -1;
}

// Names of a text split at blanks, "#", "*" and "|"; the operators kept.
std::vector<std::string> split_term(const std::string &text) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
        } else if (std::strchr("#*|", text[i])) {
            w.emplace_back(1, text[i++]);
        } else {
            size_t e = i;
            while (e < text.size() && !std::strchr(" #*|", text[e])) ++e;
            w.push_back(text.substr(i, e - i));
            i = e;
        }
    }
    return w;
}

bool term_has_vars(const YanovaDesign &d, const AnovaTerm &t, const std::vector<int32_t> &in,
                   const std::vector<int32_t> &out) {
    const auto holds = [&](int32_t v) {
        for (int32_t s : t.slots)
            if (d.vars[static_cast<size_t>(s)] == v) return true;
        return false;
    };
    for (int32_t v : in)
        if (!holds(v)) return false;
    for (int32_t v : out)
        if (holds(v)) return false;
    return true;
}

bool term_within(const YanovaDesign &d, const AnovaTerm &t, const std::vector<int32_t> &vars) {
    for (int32_t s : t.slots)
        if (std::find(vars.begin(), vars.end(), d.vars[static_cast<size_t>(s)]) == vars.end()) return false;
    return true;
}

int term_df(const YanovaDesign &d, const AnovaTerm &t, double *df) {
    TermSelection s;
    s.terms.push_back(t);
    AnovaHypothesis H;
    if (int rc = anova_partial_hypothesis(d, s, &H)) return rc;
    double ss = 0, F = 0;
    return anova_hypothesis_ss(d, H, 0, &ss, &F, df);
}

// Rows comparing each level with all lower ones, weighted by the counts.
void level_contrasts(const std::vector<double> &vals, std::vector<std::vector<double>> *rows) {
    std::vector<double> lv = vals;
    std::sort(lv.begin(), lv.end());
    lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
    rows->clear();
    double c = static_cast<double>(std::count(vals.begin(), vals.end(), lv[0]));
    for (size_t l = 1; l < lv.size(); ++l) {
        const double nl = static_cast<double>(std::count(vals.begin(), vals.end(), lv[l]));
        std::vector<double> r(vals.size(), 0.0);
        for (size_t j = 0; j < vals.size(); ++j) r[j] = vals[j] == lv[l] ? -c : vals[j] < lv[l] ? nl : 0.0;
        rows->push_back(std::move(r));
        c += nl;
    }
}

std::string abbrev(const std::string &n) { return abbrev_varname(n.c_str(), NAME_ABBREV); }

std::string op_text(const YanovaDesign &d, uint8_t op, bool plain_blank) {
    if (op == ANOVA_OP_CROSS) return d.old ? "*" : "#";
    if (op == ANOVA_OP_NEST) return "|";
    return plain_blank ? " " : "";
}

std::string term_text(const YanovaDesign &d, const AnovaTerm &t, bool skip_unit, const std::string &unit) {
    std::string s;
    for (size_t i = 0; i < t.slots.size(); ++i) {
        const std::string &nm = d.names[static_cast<size_t>(t.slots[i])];
        if (skip_unit && nm == unit) continue;
        s += abbrev(nm);
        if (i + 1 < t.slots.size()) s += op_text(d, t.ops[i], !skip_unit);
    }
    return s;
}

}  // namespace

int anova_repeated_options(Tokenizer *tok, ParseRecord *rec, const YanovaDesign &d, bool aweighted,
                           RepeatedSpec *spec) {
    char buf[OPT_TEXT_SIZE];
    opt_words(tok, rec, "repeated", 3, buf, sizeof buf, ANOVA_REPEATED_MAX);
    for (const std::string &nm : split_term(buf)) {
        const int v = var_lookup(nm.c_str(), VL_EXISTING, 0);
        if (v < 0) return -v;
        const int s = slot_of(d, v);
        if (s < 0) return error(147);
        if (!(d.use[static_cast<size_t>(s)] & 2)) return error(144);
        if (std::find(spec->vars.begin(), spec->vars.end(), v) != spec->vars.end()) return error(141);
        spec->vars.push_back(v);
    }
    if (!spec->vars.empty() && aweighted) return err_line("aweights not allowed with repeated() option", 406);
    const bool rep = !spec->vars.empty();
    char bse[BSE_TEXT_SIZE];
    opt_words(tok, rec, "bse", 3, bse, sizeof bse, BSE_WORDS_MAX);
    if (bse[0]) {
        if (!rep)
            return err_line(d.old ? "bse option allowed only with repeated option"
                                  : "bse() option allowed only with repeated() option",
                            198);
        const char *invalid = d.old ? "bse option invalid" : "bse() option invalid";
        std::vector<std::pair<int32_t, uint8_t>> want;
        const std::vector<std::string> w = split_term(bse);
        for (size_t i = 0; i < w.size(); ++i) {
            const bool name_slot = i % 2 == 0;
            const bool is_op = w[i] == "|" || w[i] == (d.old ? "*" : "#");
            if (name_slot == is_op || (!name_slot && i + 1 == w.size())) return err_line(invalid, 198);
            if (!name_slot) continue;
            std::string nm = w[i];
            uint8_t kind = anova_name_kind(&nm, !d.old);
            const int v = var_lookup(nm.c_str(), VL_EXISTING, 0);
            if (v < 0) return -v;
            if (slot_of(d, v) < 0) return error(147);
            want.emplace_back(v, kind);
        }
        std::sort(want.begin(), want.end());
        for (size_t t = 0; t < d.terms.size() && spec->bse_term < 0; ++t) {
            std::vector<std::pair<int32_t, uint8_t>> have;
            for (size_t m = 0; m < d.terms[t].slots.size(); ++m)
                have.emplace_back(d.vars[static_cast<size_t>(d.terms[t].slots[m])],
                                  d.old ? ANOVA_KIND_FACTOR : d.terms[t].kinds[m]);
            std::sort(have.begin(), have.end());
            if (d.old) {
                for (auto &p : want) p.second = ANOVA_KIND_FACTOR;
            }
            if (have == want) spec->bse_term = static_cast<int>(t);
        }
        if (spec->bse_term < 0)
            return err_line(d.old ? "bse term not found in model" : "bse() term not found in model", 198);
    }
    const struct {
        const char *name;
        int min;
        int *out;
        const char *msg_a, *msg_b;
    } vars[] = {{"bseunit", 7, &spec->bseunit, "bseunit option allowed only with repeated option",
                 "option bseunit() allowed only with option repeated()"},
                {"grouping", 5, &spec->grouping, "grouping option allowed only with repeated option",
                 "option grouping() allowed only with option repeated()"}};
    for (const auto &o : vars) {
        opt_words(tok, rec, o.name, o.min, buf, sizeof buf, 1);
        if (!buf[0]) continue;
        if (!rep) return err_line(d.old ? o.msg_a : o.msg_b, 198);
        const int v = var_lookup(buf, VL_EXISTING, 0);
        if (v < 0) return -v;
        *o.out = v;
    }
    return 0;
}

int anova_repeated_setup(YanovaDesign *d, const RepeatedSpec &spec, const std::vector<int> &obs,
                         const std::vector<double> &w) {
    AnovaRepeated &R = d->rep;
    R = AnovaRepeated{};
    R.vars = spec.vars;
    const int n = static_cast<int>(spec.vars.size());
    const int ncomb = (1 << n) - 1;
    // The between-subjects error term.
    int bse = spec.bse_term;
    if (bse < 0) {
        std::vector<int32_t> coll;
        for (size_t s = 0; s < d->vars.size(); ++s)
            if ((d->use[s] & 2) && std::find(spec.vars.begin(), spec.vars.end(), d->vars[s]) == spec.vars.end())
                coll.push_back(d->vars[s]);
        if (!coll.empty() && coll.size() <= ANOVA_TERM_VARS_MAX) {
            std::sort(coll.begin(), coll.end());
            for (size_t t = 0; t < d->terms.size() && bse < 0; ++t) {
                const AnovaTerm &term = d->terms[t];
                std::vector<int32_t> have;
                bool factors = true;
                for (size_t m = 0; m < term.slots.size(); ++m) {
                    have.push_back(d->vars[static_cast<size_t>(term.slots[m])]);
                    factors = factors && term.kinds[m] == ANOVA_KIND_FACTOR;
                }
                std::sort(have.begin(), have.end());
                if (factors && have == coll) bse = static_cast<int>(t);
            }
        }
    }
    if (bse < 0 || bse >= static_cast<int>(d->terms.size()))
        return err_line("could not determine between-subject error term; use bse() option", 421);
    const AnovaTerm &bt = d->terms[static_cast<size_t>(bse)];
    R.bse_term = bse;
    if (int rc = term_df(*d, bt, &R.df_bse)) return rc;
    {
        std::map<std::vector<double>, int> cells;
        for (int i : obs) {
            std::vector<double> key;
            for (int32_t s : bt.slots) key.push_back(value(d->vars[static_cast<size_t>(s)], i));
            cells.emplace(key, 0);
        }
        R.N_bse = static_cast<double>(cells.size());
    }
    const int32_t unit = spec.bseunit > 0 ? spec.bseunit : d->vars[static_cast<size_t>(bt.slots[0])];
    R.subv = dsa_var_name(dsa_current, unit);
    if (spec.grouping > 0) R.pooled = dsa_var_name(dsa_current, spec.grouping);
    else R.pooled = term_text(*d, bt, true, R.subv);

    // Patterns, groups and subjects.
    std::map<std::vector<double>, int> patterns;
    for (int i : obs) {
        std::vector<double> key;
        for (int32_t v : spec.vars) key.push_back(value(v, i));
        patterns.emplace(key, 0);
    }
    int p = 0;
    for (auto &kv : patterns) kv.second = p++;
    std::map<std::vector<double>, std::vector<size_t>> subjects;   // (group key, unit) -> sample rows
    for (size_t r = 0; r < obs.size(); ++r) {
        const int i = obs[r];
        std::vector<double> key;
        if (spec.grouping > 0) {
            key.push_back(value(spec.grouping, i));
        } else {
            for (int32_t s : bt.slots)
                if (d->vars[static_cast<size_t>(s)] != unit) key.push_back(value(d->vars[static_cast<size_t>(s)], i));
        }
        key.push_back(value(unit, i));
        subjects[key].push_back(r);
    }
    const auto pattern_of = [&](size_t r) {
        std::vector<double> key;
        for (int32_t v : spec.vars) key.push_back(value(v, obs[r]));
        return patterns[key];
    };
    std::vector<double> S(static_cast<size_t>(p) * static_cast<size_t>(p), 0.0), s(static_cast<size_t>(p), 0.0),
        x(static_cast<size_t>(p));
    double h = 0, f = 0;
    std::vector<double> current_group;
    std::vector<size_t> first_complete;
    const auto close_group = [&]() {
        if (h > 0) {
            for (int j = 0; j < p; ++j)
                for (int l = 0; l < p; ++l) S[static_cast<size_t>(j * p + l)] -= s[static_cast<size_t>(j)] * s[static_cast<size_t>(l)] / h;
            f += h - 1;
        }
        h = 0;
        std::fill(s.begin(), s.end(), 0.0);
    };
    int counter = 0;
    for (const auto &kv : subjects) {
        if (break_poll(&counter) && out_break) return out_break;
        const std::vector<double> group(kv.first.begin(), kv.first.end() - 1);
        if (group != current_group) {
            close_group();
            current_group = group;
        }
        std::vector<size_t> rows = kv.second;
        std::sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return pattern_of(a) < pattern_of(b); });
        for (size_t k = 1; k < rows.size(); ++k)
            if (pattern_of(rows[k]) == pattern_of(rows[k - 1]))
                return err_line("could not determine between-subject basic unit; use bseunit() option", 422);
        const double w0 = w[rows[0]];
        for (size_t r : rows)
            if (w[r] != w0)
                return err_line("weights not constant for same observation across repeated variables", 407);
        if (static_cast<int>(rows.size()) != p) continue;
        if (first_complete.empty()) first_complete = rows;
        for (int j = 0; j < p; ++j) x[static_cast<size_t>(j)] = value(d->depvar, obs[rows[static_cast<size_t>(j)]]);
        for (int j = 0; j < p; ++j) {
            s[static_cast<size_t>(j)] += w0 * x[static_cast<size_t>(j)];
            for (int l = 0; l < p; ++l) S[static_cast<size_t>(j * p + l)] += w0 * x[static_cast<size_t>(j)] * x[static_cast<size_t>(l)];
        }
        h += w0;
    }
    close_group();
    const bool have_df = f > 0;
    if (have_df)
        for (double &v : S) v /= f;

    R.gg.assign(static_cast<size_t>(ncomb), -1.0);
    R.hf.assign(static_cast<size_t>(ncomb), -1.0);
    R.box.assign(static_cast<size_t>(ncomb), -1.0);
    int k = 0;
    for (int m = 1; m <= ncomb; ++m) {
        std::vector<int32_t> C, O;
        for (int l = 0; l < n; ++l) ((m >> l) & 1 ? C : O).push_back(spec.vars[static_cast<size_t>(l)]);
        const AnovaTerm *pure = nullptr;
        bool tested = false;
        for (const AnovaTerm &t : d->terms) {
            if (!term_has_vars(*d, t, C, O)) continue;
            if (term_within(*d, t, C)) pure = &t;
            tested = tested || t.error != ANOVA_ERR_ONLY;
        }
        if (!pure || !tested) continue;
        ++k;
        double df = 0;
        if (int rc = term_df(*d, *pure, &df)) return rc;
        const double box = df >= 1 ? 1 / df : system_missing;
        double gg = system_missing, hf = system_missing;
        if (have_df && !first_complete.empty()) {
            std::vector<std::vector<double>> M;
            for (size_t c = 0; c < C.size(); ++c) {
                std::vector<double> vals;
                for (size_t r : first_complete) vals.push_back(value(C[c], obs[r]));
                std::vector<std::vector<double>> rows;
                level_contrasts(vals, &rows);
                if (c == 0) {
                    M = rows;
                    continue;
                }
                std::vector<std::vector<double>> prod;
                for (const auto &a : M)
                    for (const auto &b : rows) {
                        std::vector<double> e(a.size());
                        for (size_t j = 0; j < a.size(); ++j) e[j] = a[j] * b[j];
                        prod.push_back(std::move(e));
                    }
                M = std::move(prod);
            }
            for (auto &row : M) {
                double ss = 0;
                for (double v : row) ss += v * v;
                const double nrm = std::sqrt(ss);
                if (nrm > 0)
                    for (double &v : row) v /= nrm;
            }
            const int r = static_cast<int>(M.size());
            std::vector<double> A(static_cast<size_t>(r) * static_cast<size_t>(r), 0.0);
            for (int i = 0; i < r; ++i)
                for (int l = 0; l <= i; ++l) {
                    double t = 0;
                    for (int a = 0; a < p; ++a)
                        for (int b = 0; b < p; ++b)
                            t += M[static_cast<size_t>(i)][static_cast<size_t>(a)] * S[static_cast<size_t>(a * p + b)] *
                                 M[static_cast<size_t>(l)][static_cast<size_t>(b)];
                    A[static_cast<size_t>(i * r + l)] = A[static_cast<size_t>(l * r + i)] = t;
                }
            double T = 0, Q = 0;
            for (int i = 0; i < r; ++i) {
                T += A[static_cast<size_t>(i * r + i)];
                for (int l = 0; l < r; ++l) Q += A[static_cast<size_t>(i * r + l)] * A[static_cast<size_t>(i * r + l)];
            }
            if (r > 0 && Q > 0) {
                gg = T * T / (r * Q);
                // Equal eigenvalues give exactly 1; rounding may land just above.
                if (gg > 1) gg = 1;
                if (box < system_missing && gg < box) gg = system_missing;
            }
            if (gg < system_missing) {
                hf = (R.N_bse * r * gg - 2) / (r * (R.df_bse - r * gg));
                if (!(hf > 0)) hf = system_missing;
            }
        }
        R.gg[static_cast<size_t>(m - 1)] = gg;
        R.hf[static_cast<size_t>(m - 1)] = hf;
        R.box[static_cast<size_t>(m - 1)] = box;
        std::string names;
        for (int32_t v : C) names += (names.empty() ? "" : " ") + std::string(dsa_var_name(dsa_current, v));
        const std::string kt = std::to_string(k);
        if (eresult_set_macro(("repvar" + kt).c_str(), names.c_str(), 0) ||
            eresult_set_scalar(("box" + kt).c_str(), box, 0) || eresult_set_scalar(("gg" + kt).c_str(), gg, 0) ||
            eresult_set_scalar(("hf" + kt).c_str(), hf, 0))
            return error(950);
    }
    std::string names;
    for (int32_t v : spec.vars) names += (names.empty() ? "" : " ") + std::string(dsa_var_name(dsa_current, v));
    if (eresult_set_macro("repvars", names.c_str(), 0) || eresult_set_scalar("N_bse", R.N_bse, 0) ||
        eresult_set_scalar("df_bse", R.df_bse, 0))
        return error(950);
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_E;
    const bool ok = matrix_put_dense("Srep", S.data(), p, p) != nullptr && matrix_default_stripes("Srep", MATNS_E) == 0;
    matrix_namespace = saved;
    return ok ? out_break : error(950);
}

namespace {

using Label = std::vector<std::string>;

Label label_of(const YanovaDesign &d, const AnovaTerm &t) {
    Label lines(1);
    for (size_t i = 0; i < t.slots.size(); ++i) {
        const std::string nm = abbrev(d.names[static_cast<size_t>(t.slots[i])]);
        const bool last = i + 1 == t.slots.size();
        if (lines.back().size() + (last ? 0 : 1) + nm.size() >= LABEL_COLS && lines.size() < LABEL_LINE_MAX)
            lines.emplace_back();
        lines.back() += nm;
        if (!last) lines.back() += op_text(d, t.ops[i], false);
    }
    return lines;
}

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

void pvalue(double p, bool last) {
    if (p < system_missing) {
        out_spaces(2);
        out_result_number("%7.4f", p);
    } else {
        out_class = OUT_RESULT;
        out_spaces(5);
        out_text(".");
        if (!last) out_spaces(3);
    }
}

double tail(double F, double d1, double d2, double e) {
    if (!(e < system_missing)) return system_missing;
    const double p = f_tail(F, e * d1, e * d2);
    return std::isnan(p) ? system_missing : p;
}

void rm_row(const Label &l, double F, double df1, double df2, double hf, double gg, double box) {
    out_class = OUT_TEXT;
    out_apply_class();
    bool first = true;
    for (const std::string &s : l) {
        if (s.empty()) break;
        if (!first) out_newline();
        first = false;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%24s {c |} ", s.c_str());
        out_tagl(buf);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.0f", df1);
    out_class = OUT_RESULT;
    out_text(buf);
    if (df1 != 0 && F < system_missing && F < F_SHOWN_LIMIT) {
        out_space();
        out_result_number("%8.2f", F);
        pvalue(tail(F, df1, df2, 1), false);
        pvalue(tail(F, df1, df2, hf), false);
        pvalue(tail(F, df1, df2, gg), false);
        pvalue(tail(F, df1, df2, box), true);
    }
    out_newline();
}

void rule(int w, const char *cross) {
    out_class = OUT_TEXT;
    out_apply_class();
    out_spaces(LABEL_COLS + 1 - w);
    char buf[64];
    std::snprintf(buf, sizeof buf, "{hline %d}{c %s}{hline 52}\n", w, cross);
    out_tagl(buf);
}

void eps_line(const char *label, double x) {
    out_class = OUT_TEXT;
    out_spaces(42);
    text(label);
    if (x < system_missing) {
        out_result_number("%7.4f", x);
    } else {
        out_class = OUT_RESULT;
        out_spaces(3);
        out_text(".");
    }
    out_newline();
}

void bse_block(const YanovaDesign &d) {
    const AnovaRepeated &R = d.rep;
    const AnovaTerm &bt = d.terms[static_cast<size_t>(R.bse_term)];
    out_newline();
    out_newline();
    text("Between-subjects error term:  ");
    text(term_text(d, bt, false, "").c_str());
    out_newline();
    out_spaces(21);
    text("Levels:  ");
    char nb[32];
    std::snprintf(nb, sizeof nb, "%d", static_cast<int>(R.N_bse));
    out_class = OUT_RESULT;
    out_text(nb);
    const int pad = 10 - static_cast<int>(std::strlen(nb));
    out_class = OUT_TEXT;
    if (pad > 0) out_spaces(pad);
    text("(");
    std::snprintf(nb, sizeof nb, "%d", static_cast<int>(R.df_bse));
    out_class = OUT_RESULT;
    out_text(nb);
    text(" df)");
    out_newline();
    out_spaces(5);
    text("Lowest b.s.e. variable:  ");
    text(abbrev(R.subv).c_str());
    out_newline();
    if (!R.pooled.empty()) {
        out_spaces(5);
        text("Covariance pooled over:  ");
        text(R.pooled.c_str());
        const int len = static_cast<int>(R.pooled.size());
        out_spaces(len > 8 ? 2 : 10 - len);
        text(R.vars.size() > 1 ? "(for repeated variables)" : "(for repeated variable)");
        out_newline();
    }
}

}  // namespace

int anova_repeated_report(const YanovaDesign &d, int w, const std::vector<AnovaTermStat> &st) {
    const AnovaRepeated &R = d.rep;
    if (R.vars.empty()) return 0;
    bse_block(d);
    const int n = static_cast<int>(R.vars.size());
    for (int m = 1; m <= (1 << n) - 1; ++m) {
        if (out_break) return out_break;
        const size_t e = static_cast<size_t>(m - 1);
        if (!(R.hf[e] > 0 && R.gg[e] > 0 && R.box[e] > 0)) continue;
        std::vector<int32_t> C, O;
        for (int l = 0; l < n; ++l) ((m >> l) & 1 ? C : O).push_back(R.vars[static_cast<size_t>(l)]);
        const AnovaTerm *pure = nullptr;
        for (const AnovaTerm &t : d.terms)
            if (term_has_vars(d, t, C, O) && term_within(d, t, C)) pure = &t;
        if (!pure) continue;
        out_newline();
        text(pure->slots.size() == 1 ? "Repeated variable: " : "Repeated variables: ");
        text(term_text(d, *pure, false, "").c_str());
        out_newline();
        const double hf = R.hf[e], gg = R.gg[e], box = R.box[e];
        eps_line("Huynh-Feldt epsilon        = ", hf);
        if (hf > 1 && hf < system_missing) {
            out_class = OUT_TEXT;
            out_spaces(42);
            text("*Huynh-Feldt epsilon reset to ");
            out_result_number("%6.4f", 1.0);
            out_newline();
        }
        eps_line("Greenhouse-Geisser epsilon = ", gg);
        eps_line("Box's conservative epsilon = ", box);
        out_newline();
        out_class = OUT_TEXT;
        out_apply_class();
        out_spaces(44);
        out_tagl("{hline 12} Prob > F {hline 12}\n");
        out_spaces(18);
        text("Source ");
        out_vbar();
        text("     df      F    Regular    H-F      G-G      Box");
        out_newline();
        rule(w, "+");
        const double hfu = hf > 1 && hf < system_missing ? 1 : hf;
        bool rule_pending = false, open = false, err_next = false;
        for (size_t i = 0; i < d.terms.size(); ++i) {
            const AnovaTerm &t = d.terms[i];
            const AnovaTermStat &a = st[i];
            const Label l = label_of(d, t);
            const double df = std::trunc(a.df);
            if (((t.error != ANOVA_ERR_ONLY && err_next) || t.error == ANOVA_ERR_ONLY) && open) {
                if (rule_pending) rule(w, "+");
                rm_row(l, system_missing, df, 0, hfu, gg, box);
                rule_pending = true;
                open = false;
            }
            if (t.error != ANOVA_ERR_ONLY && term_has_vars(d, t, C, O)) {
                if (rule_pending) rule(w, "+");
                rule_pending = false;
                rm_row(l, a.F, df, t.error == ANOVA_ERR_RESIDUAL ? d.sum.df_r : std::trunc(a.edf), hfu, gg, box);
                open = true;
            }
            err_next = t.error >= 0 && static_cast<size_t>(t.error) == i + 1;
        }
        if (open && !d.terms.empty() && d.terms.back().error == ANOVA_ERR_RESIDUAL) {
            rm_row({"Residual"}, system_missing, d.sum.df_r, 0, hfu, gg, box);
            rule_pending = true;
        }
        if (rule_pending) rule(w, "BT");
    }
    return out_break;
}
