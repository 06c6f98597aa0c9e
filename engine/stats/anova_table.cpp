#include "engine/stats/anova_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/expr/num_beta_dist.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/stats/anova_repeated.h"
#include "engine/stats/anova_ss.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/utf8.h"

namespace {

constexpr int LABEL_COLS = 24;       // labels right-aligned in these columns
constexpr int LABEL_LINE_MAX = 4;
constexpr int NAME_ABBREV = 11;
constexpr int LABEL_WIDTH_MIN = 10;
constexpr double F_SHOWN_LIMIT = 99999999;
constexpr int SSTYPE_TEXT_SIZE = 15;

using Label = std::vector<std::string>;

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

// One term's name over lines of at most 23 characters.
Label term_label(const YanovaDesign &d, const AnovaTerm &t) {
    Label lines(1);
    for (size_t i = 0; i < t.slots.size(); ++i) {
        const std::string nm = abbrev_varname(d.names[static_cast<size_t>(t.slots[i])].c_str(), NAME_ABBREV);
        const bool last = i + 1 == t.slots.size();
        if (lines.back().size() + (last ? 0 : 1) + nm.size() >= LABEL_COLS && !lines.back().empty() &&
            lines.size() < LABEL_LINE_MAX)
            lines.emplace_back();
        lines.back() += nm;
        if (!last) lines.back() += t.ops[i] == ANOVA_OP_NEST ? "|" : d.old ? "*" : "#";
    }
    return lines;
}

// The tested or error terms of a test on up to four lines.
Label selection_label(const YanovaDesign &d, const TermSelection &s) {
    Label lines(1);
    for (size_t ti = 0; ti < s.terms.size(); ++ti) {
        const AnovaTerm &t = s.terms[ti];
        for (size_t i = 0; i < t.slots.size(); ++i) {
            const std::string nm = abbrev_varname(d.names[static_cast<size_t>(t.slots[i])].c_str(), NAME_ABBREV);
            const bool sep = i + 1 < t.slots.size();
            if (lines.back().size() + (sep ? 1 : 0) + nm.size() >= LABEL_COLS + 1) {
                if (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
                if (lines.size() == LABEL_LINE_MAX) {
                    lines.back() = "etc.";
                    return lines;
                }
                lines.emplace_back();
            }
            lines.back() += nm;
            if (sep) lines.back() += t.ops[i] == ANOVA_OP_NEST ? "|" : d.old ? "*" : "#";
            else if (ti + 1 < s.terms.size()) lines.back() += " ";
        }
    }
    return lines;
}

int longest(const Label &l) {
    size_t m = 0;
    for (const std::string &s : l) m = std::max(m, s.size());
    return static_cast<int>(m);
}

void label_lines(const Label &l) {
    out_class = OUT_TEXT;
    out_apply_class();
    bool first = true;
    for (const std::string &s : l) {
        if (s.empty()) break;
        if (!first) out_newline();
        first = false;
        const int w = utf8_display_width(s.c_str(), static_cast<int>(s.size()));
        char buf[128];
        if (w >= 0 && w < LABEL_COLS) {
            out_spaces(LABEL_COLS - w);
            out_text(s.c_str());
            out_tagl(" {c |} ");
        } else {
            std::snprintf(buf, sizeof buf, "%24s {c |} ", s.c_str());
            out_tagl(buf);
        }
    }
}

// Below version 11 the numbers are one column wider and df has no commas.
void figures(bool old, double ss, double df, double F, double df_den) {
    out_result_number(old ? "%11.0g" : "%10.0g", df == 0 ? 0 : ss);
    if (old) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%6.0f", df);
        out_text(buf);
    } else {
        out_space();
        out_result_number("%10.0fc", df);
    }
    if (df != 0) {
        out_spaces(old ? 1 : 2);
        out_result_number(old ? "%11.0g" : "%10.0g", ss < system_missing ? ss / df : system_missing);
        out_spaces(old ? 3 : 2);
        if (F < system_missing && F < F_SHOWN_LIMIT) {
            out_result_number("%8.2f", F);
            out_spaces(old ? 4 : 1);
            out_result_number("%7.4f", f_tail(F, df, df_den));
        }
    }
    out_newline();
}

void row(const YanovaDesign &d, const Label &l, double ss, double F, double df, double df_den) {
    label_lines(l);
    figures(d.old, ss, df, F, df_den);
}

void blank_row() {
    out_class = OUT_TEXT;
    out_spaces(LABEL_COLS + 1);
    out_vbar();
    out_newline();
}

void rule(int w) {
    out_class = OUT_TEXT;
    out_apply_class();
    out_spaces(LABEL_COLS + 1 - w);
    char buf[64];
    std::snprintf(buf, sizeof buf, "{hline %d}{c +}{hline 52}\n", w);
    out_tagl(buf);
}

void column_heads(bool old, int sstype) {
    out_class = OUT_TEXT;
    out_spaces(18);
    text("Source ");
    out_vbar();
    if (old) {
        text(sstype == 1 ? "  Partial SS    df" : "    Seq. SS     df");
        text("       MS           F     Prob > F");
    } else {
        text(sstype == 1 ? " Partial SS         df" : "    Seq. SS         df");
        text("         MS        F    Prob>F");
    }
}

int header(const YanovaDesign &d, int sstype, int w) {
    const AnovaSummary &s = d.sum;
    const int indent = d.old ? 27 : 25;
    out_newline();
    out_class = OUT_TEXT;
    out_spaces(indent);
    text("Number of obs =");
    if (d.old) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%8.0f", s.N);
        out_class = OUT_RESULT;
        out_text(buf);
        out_class = OUT_TEXT;
        out_spaces(5);
    } else {
        out_space();
        out_result_number("%10.0fc", s.N);
        out_class = OUT_TEXT;
        out_spaces(4);
    }
    text("R-squared");
    out_spaces(5);
    text("=");
    if (s.r2 < system_missing) out_result_number("%8.4f", s.r2);
    if (out_newline()) return 1;
    out_class = OUT_TEXT;
    out_spaces(indent);
    text("Root MSE");
    out_spaces(6);
    text("=");
    if (!d.old) out_spaces(3);
    out_result_number("%8.0g", s.rmse);
    out_class = OUT_TEXT;
    out_spaces(d.old ? 5 : 4);
    text("Adj R-squared");
    out_space();
    text("=");
    if (s.r2_a < system_missing) out_result_number("%8.4f", s.r2_a);
    out_newline();
    out_newline();
    column_heads(d.old, sstype);
    if (out_newline()) return 1;
    rule(w);
    return out_break ? 1 : 0;
}

int show(const YanovaDesign &d, int sstype, const std::vector<AnovaTermStat> &st) {
    const AnovaSummary &s = d.sum;
    std::vector<Label> labels;
    int w = LABEL_WIDTH_MIN;
    for (const AnovaTerm &t : d.terms) {
        labels.push_back(term_label(d, t));
        w = std::max(w, longest(labels.back()));
    }
    w += 1;
    if (header(d, sstype, w)) return 1;
    row(d, {"Model"}, s.mss, s.F, s.df_m, s.df_r);
    blank_row();
    bool pending = false;
    for (size_t i = 0; i < d.terms.size(); ++i) {
        const AnovaTerm &t = d.terms[i];
        const AnovaTermStat &a = st[i];
        if (t.error == ANOVA_ERR_ONLY || pending) {
            row(d, labels[i], a.ss, system_missing, a.df, s.df_r);
            rule(w);
        }
        if (t.error == ANOVA_ERR_RESIDUAL) row(d, labels[i], a.ss, a.F, a.df, s.df_r);
        else if (t.error >= 0) row(d, labels[i], a.ss, a.F, a.df, a.edf);
        pending = t.error >= 0 && static_cast<size_t>(t.error) == i + 1;
    }
    blank_row();
    row(d, {"Residual"}, s.rss, system_missing, s.df_r, s.df_r);
    rule(w);
    row(d, {"Total"}, s.tss, system_missing, s.df_r + s.df_m, s.df_r);
    if (!d.rep.vars.empty())
        if (int rc = anova_repeated_report(d, w, st)) return rc;
    return out_break;
}

double e_scalar(const char *stem, size_t i) {
    const std::string nm = stem + std::to_string(i + 1);
    return eresult_find(nm.c_str()) == RESULT_SCALAR ? result_last_value() : system_missing;
}

}  // namespace

int anova_ss_table(const YanovaDesign &d, bool display) {
    char sst[SSTYPE_TEXT_SIZE] = {};
    eresult_get_macro("sstype", sst, sizeof sst);
    const bool posted_partial = std::strcmp(sst, "partial") == 0;
    if (!display) return anova_ss_post(d);
    std::vector<AnovaTermStat> st;
    if ((d.sstype == 1) == posted_partial) {
        for (size_t i = 0; i < d.terms.size(); ++i) {
            AnovaTermStat a;
            a.ss = e_scalar("ss_", i);
            a.df = static_cast<double>(static_cast<long long>(e_scalar("df_", i)));
            a.F = e_scalar("F_", i);
            const double dd = e_scalar("dfdenom_", i);
            a.edf = dd < system_missing ? static_cast<double>(static_cast<long long>(dd)) : 0;
            st.push_back(a);
        }
    } else if (int rc = anova_term_stats(d, d.sstype, &st)) {
        return rc;
    }
    return show(d, d.sstype, st);
}

int anova_term_test(const YanovaDesign &d, const TermSelection &tested, const TermSelection &err) {
    if (tested.terms.empty()) return 0;
    const double mse = anova_mse(d);
    AnovaHypothesis H;
    double ss = 0, F = 0, df = 0;
    if (int rc = anova_partial_hypothesis(d, tested, &H)) return rc;
    if (int rc = anova_hypothesis_ss(d, H, mse, &ss, &F, &df)) return rc;
    double ess = d.sum.rss, edf = d.sum.df_r;
    if (!err.terms.empty()) {
        AnovaHypothesis E;
        double f = 0;
        if (int rc = anova_partial_hypothesis(d, err, &E)) return rc;
        if (int rc = anova_hypothesis_ss(d, E, mse, &ess, &f, &edf)) return rc;
        F = df != 0 && edf != 0 && ess != 0 && ess < system_missing && ss < system_missing
                ? (ss / df) / (ess / edf)
                : system_missing;
    }
    const Label tl = selection_label(d, tested);
    int w = std::max(LABEL_WIDTH_MIN, longest(tl));
    Label el;
    if (!err.terms.empty()) {
        el = selection_label(d, err);
        w = std::max(w, longest(el));
    }
    w += 1;
    out_class = OUT_TEXT;
    out_newline();
    column_heads(d.old, 1);
    out_newline();
    rule(w);
    if (out_break) return 1;
    row(d, tl, ss, F, df, edf);
    if (err.terms.empty()) row(d, {"Residual"}, ess, system_missing, edf, edf);
    else row(d, el, ess, system_missing, edf, edf);
    const struct {
        const char *name;
        double v;
    } res[] = {{"ss", ss}, {"df", df}, {"rss", ess}, {"df_r", edf}, {"F", F}};
    int slot = 2;
    for (const auto &r : res) {
        if (rresult_set_scalar(r.name, r.v, 0)) return error(950);
        legacy_result_slots[slot++] = r.v;
    }
    return out_break;
}
