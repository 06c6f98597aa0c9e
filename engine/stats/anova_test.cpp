#include "engine/stats/anova_test.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/anova_ss.h"
#include "engine/stats/anova_coding.h"
#include "engine/stats/anova_design.h"
#include "engine/stats/anova_table.h"

namespace {


bool looks_like_terms(const std::vector<std::string> &w) {
    for (const std::string &s : w) {
        if (s == "#" || s == "*" || s == "|" || s == "/") continue;
        const unsigned char c0 = static_cast<unsigned char>(s[0]);
        if (!(std::isalpha(c0) || c0 == '_')) return false;
        for (char ch : s)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.')) return false;
    }
    return true;
}


constexpr double SYM_ZERO = 1e-5;        // entries this small are not shown
constexpr double SYM_INT_LIMIT = 32000;  // larger values are not taken as integers
constexpr int SYM_LABEL_COL = 14;

// A coefficient's label: its term's names on the term's first cell, then
// the level numbers of the cell.
std::vector<std::string> coef_label(const YanovaDesign &d, int j) {
    if (j == anova_cons_col(d)) return {"_cons"};
    for (const AnovaTerm &t : d.terms)
        for (size_t c = 0; c < t.cols.size(); ++c) {
            if (t.cols[c] != j) continue;
            std::string names;
            for (size_t m = 0; m < t.slots.size(); ++m) {
                names += abbrev_varname(d.names[static_cast<size_t>(t.slots[m])].c_str(), 11);
                if (m + 1 < t.slots.size()) names += t.ops[m] == ANOVA_OP_NEST ? "|" : d.old ? "*" : "#";
            }
            std::string lv1(t.slots.size() == 1 ? 10 : 7, ' '), lv2;
            bool any = false;
            for (size_t m = 0; m < t.slots.size(); ++m) {
                std::string &dst = m < 4 ? lv1 : lv2;
                if (m && m != 4) dst += " ";
                int num = 0;
                if (t.kinds[m] == ANOVA_KIND_FACTOR) {
                    // Level numbers: the values when all of a variable's
                    // levels are integers 1 to 99 (always from version 11).
                    const double x = t.levels[c][m];
                    std::vector<double> lv;
                    for (const auto &cell : t.levels) lv.push_back(cell[m]);
                    std::sort(lv.begin(), lv.end());
                    lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
                    bool by_value = !d.old;
                    if (d.old) {
                        by_value = true;
                        for (double v : lv) by_value = by_value && v == std::trunc(v) && v > 0 && v <= ANOVA_LEVEL_NUMBER_MAX;
                    }
                    num = by_value ? static_cast<int>(x)
                                   : static_cast<int>(std::find(lv.begin(), lv.end(), x) - lv.begin()) + 1;
                }
                char buf[16];
                std::snprintf(buf, sizeof buf, num ? "%2d" : "  ", num);
                dst += buf;
                any = any || num != 0;
            }
            if (!any) return {names};
            if (c == 0) return {names, lv1, lv2};
            return {lv1, lv2};
        }
    return {""};
}

}  // namespace

std::string anova_symbolic_text(const std::vector<double> &col, const std::vector<int> &labels) {
    struct Entry {
        bool show = false, neg = false;
        int kind = 0;   // 0 integer, 1 fraction, 2 value
        double a = 0;
        int n = 0;
    };
    std::vector<Entry> e(col.size());
    for (size_t j = 0; j < col.size(); ++j) {
        Entry &x = e[j];
        x.neg = col[j] < 0;
        x.a = std::fabs(col[j]);
        if (x.a < SYM_ZERO) continue;
        x.show = true;
        const double D = std::trunc(x.a + 0.5);
        const double I = x.a < 1 ? std::trunc(1 / x.a + 0.5) : 0;
        if (x.a < SYM_INT_LIMIT && D >= 1 && std::fabs(x.a - D) < SYM_ZERO) {
            x.n = static_cast<int>(D);
        } else if (x.a < 1 && 1 / x.a < SYM_INT_LIMIT && I >= 1 && std::fabs(1 / x.a - I) < SYM_ZERO) {
            x.kind = 1;
            x.n = static_cast<int>(I);
        } else {
            x.kind = 2;
        }
    }
    const auto same = [](const Entry &a, const Entry &b) {
        return a.kind == b.kind && (a.kind == 2 ? a.a == b.a : a.n == b.n);
    };
    std::string out;
    std::vector<bool> done(col.size(), false);
    bool first = true;
    for (size_t j = 0; j < e.size(); ++j) {
        if (!e[j].show || done[j]) continue;
        std::vector<size_t> group{j};
        const bool unit = e[j].kind == 0 && e[j].n == 1 && !e[j].neg;
        if (!unit)
            for (size_t l = j + 1; l < e.size(); ++l) {
                if (!e[l].show || done[l]) continue;
                if (!same(e[l], e[j])) break;
                group.push_back(l);
            }
        if (first) out += e[j].neg ? "-" : " ";
        else out += std::string(" ") + (e[j].neg ? "-" : "+") + " ";
        first = false;
        char buf[64];
        if (e[j].kind == 0 && e[j].n != 1) {
            std::snprintf(buf, sizeof buf, "%d ", e[j].n);
            out += buf;
        } else if (e[j].kind == 1) {
            std::snprintf(buf, sizeof buf, "1/%d ", e[j].n);
            out += buf;
        } else if (e[j].kind == 2) {
            char num[FMT_RESULT_MAX + 1];
            out += std::string(format_number_to(num, "%8.0g", e[j].a)) + " ";
        }
        if (group.size() > 1) out += "(";
        for (size_t g = 0; g < group.size(); ++g) {
            const Entry &x = e[group[g]];
            if (g) out += (x.neg != e[j].neg) ? "-" : "+";
            std::snprintf(buf, sizeof buf, "r%d", labels[group[g]]);
            out += buf;
            done[group[g]] = true;
        }
        if (group.size() > 1) out += ")";
    }
    return out.empty() ? "0" : out;
}

namespace {

int symbolic(const YanovaDesign &d, const TermSelection &tested) {
    const int k = d.k, cons = anova_cons_col(d);
    std::vector<double> rows;
    std::vector<int> idx;
    if (!tested.terms.empty()) {
        AnovaHypothesis H;
        if (int rc = anova_partial_hypothesis(d, tested, &H)) return rc;
        rows = H.rows;
        idx = H.tested;
    } else {
        rows = d.basis;
        for (int j = 0; j < k; ++j) idx.push_back(j);
    }
    // The constant is r0 and the other coefficients r1, r2 ... in order.
    std::vector<int> labels;
    for (int j : idx) labels.push_back(j == cons ? 0 : (cons >= 0 && j > cons ? j : j + 1));
    for (int i = 0; i < k; ++i) {
        std::vector<double> col;
        for (size_t r = 0; r < idx.size(); ++r) col.push_back(rows[r * static_cast<size_t>(k) + static_cast<size_t>(i)]);
        const std::vector<std::string> lab = coef_label(d, i);
        out_class = OUT_TEXT;
        std::string last;
        bool firstline = true;
        for (const std::string &l : lab) {
            if (l.empty()) continue;
            if (!firstline) out_newline();
            out_text(l.c_str());
            last = l;
            firstline = false;
        }
        if (static_cast<int>(last.size()) >= SYM_LABEL_COL) {
            out_newline();
            out_spaces(SYM_LABEL_COL);
        } else {
            out_spaces(SYM_LABEL_COL - static_cast<int>(last.size()));
        }
        out_class = OUT_RESULT;
        out_text(anova_symbolic_text(col, labels).c_str());
        if (out_newline()) return 1;
    }
    return 0;
}

}  // namespace

bool anova_test_route(int anova, int *rc) {
    const YanovaDesign *d = anova_current();
    if (!d) {
        if (!anova) return false;
        *rc = error(301);
        return true;
    }
    std::string text = cmd_tok.c_ptr ? cmd_tok.c_ptr : "";
    std::string opts;
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        opts = text.substr(comma + 1);
        text.resize(comma);
    }
    const std::vector<std::string> w = anova_term_words(text, "#*|/", false);
    if (!w.empty() && !anova && !looks_like_terms(w)) return false;
    const size_t o0 = opts.find_first_not_of(" \t");
    const size_t o1 = opts.find_last_not_of(" \t");
    const std::string opt = o0 == std::string::npos ? "" : opts.substr(o0, o1 - o0 + 1);
    const bool sym = !opt.empty() && std::string("symbolic").compare(0, opt.size(), opt) == 0;
    if (!opt.empty() && !sym) {
        if (!anova) return false;
        *rc = err_line(("option " + opt + " not allowed").c_str(), 198);
        return true;
    }
    if (w.empty()) {
        if (!sym) return false;
        *rc = symbolic(*d, TermSelection{});
        return true;
    }
    rresult_reset();
    if (w[0] == "/") {
        *rc = error(198);
        return true;
    }
    TermSelection tested, err;
    size_t i = 0;
    if ((*rc = yanova_parse_term_words(*d, w, &i, "anova", true, &tested))) return true;
    if ((*rc = termsel_match_design(*d, &tested))) return true;
    if (i < w.size() && sym) {
        *rc = error(198);
        return true;
    }
    if (sym) {
        *rc = symbolic(*d, tested);
        return true;
    }
    if (i < w.size()) {
        ++i;
        if ((*rc = yanova_parse_term_words(*d, w, &i, "anova", true, &err))) return true;
        if (err.terms.empty() || i < w.size()) {
            *rc = error(198);
            return true;
        }
        if ((*rc = termsel_match_design(*d, &err))) return true;
    }
    *rc = anova_term_test(*d, tested, err);
    return true;
}
