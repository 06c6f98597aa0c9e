#include "engine/stats/regress_output.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/expr/num_beta_dist.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/int_text.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int PANEL_LABEL = 16;
constexpr int SHORT_INDENT = 48;
constexpr int ROW_LABEL = 12;
constexpr int DF_WIDTH = 9;
constexpr double N_COMMAS_MAX = 9999999;
constexpr double F_SHOWN_MAX = 99999;

double e_num(const char *name) {
    return eresult_find(name) == RESULT_SCALAR ? result_last_value() : system_missing;
}

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

void num(const char *fmt, double x) {
    char buf[FMT_RESULT_MAX + 1];
    out_class = OUT_RESULT;
    out_text(format_number_to(buf, fmt, x));
    out_class = OUT_TEXT;
}

void padded(const char *label, int width) {
    text(label);
    const int n = width - static_cast<int>(std::strlen(label));
    if (n > 0) out_spaces(n);
}

void nobs(double N) {
    char buf[64];
    if (N <= N_COMMAS_MAX) int_text_commas(buf, 10, static_cast<int>(N));
    else std::snprintf(buf, sizeof buf, "%10.0f", N);
    out_class = OUT_RESULT;
    out_text(buf);
    out_class = OUT_TEXT;
}

// "F(2, 29)" with the single blank only while the pair is short.
std::string f_label(double dfm, double dfr) {
    char a[40], b[40];
    std::snprintf(a, sizeof a, "%.0f,", dfm);
    std::snprintf(b, sizeof b, "%.0f", dfr);
    std::string s = std::string("F(") + a;
    if (std::strlen(a) + std::strlen(b) < 12) s += " ";
    return s + b + ")";
}

void f_value(double F, bool short_form) {
    const bool big = F > F_SHOWN_MAX && F < system_missing;
    if (short_form) text(big ? "  >  " : "  =  ");
    else text(big ? "> " : "= ");
    num("%9.2f", big ? F_SHOWN_MAX : F);
}

double f_prob(double F, double dfm, double dfr) {
    return F < system_missing && dfm > 0 && dfr > 0 ? f_tail(F, dfm, dfr) : system_missing;
}

void anova_row(const char *label, double ss, double df, bool with_stats) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*s", ROW_LABEL, label);
    text(buf);
    out_tagl(" {c |} ");
    num("%11.0g", ss);
    out_spaces(1);
    const int w = with_stats ? DF_WIDTH : DF_WIDTH + 2;
    int_text_commas(buf, w, static_cast<int>(df));
    if (static_cast<int>(std::strlen(buf)) > w) std::snprintf(buf, sizeof buf, "%*.0f", w, df);
    out_class = OUT_RESULT;
    out_text(buf);
    out_spaces(1);
    num("%11.0g", df > 0 ? ss / df : system_missing);
    out_spaces(3);
}

}  // namespace

int regress_anova_table(const char *ivtitle) {
    const double N = e_num("N"), dfm = e_num("df_m"), dfr = e_num("df_r"), F = e_num("F");
    const double mss = e_num("mss"), rss = e_num("rss"), r2 = e_num("r2"), r2a = e_num("r2_a");
    const double rmse = e_num("rmse");
    const double tss = mss < system_missing && rss < system_missing ? mss + rss : system_missing;
    const double dft = dfm + dfr;
    out_class = OUT_TEXT;
    out_newline();
    if (ivtitle && ivtitle[0]) {
        text(ivtitle);
        out_newline();
        out_newline();
    }
    text("      Source ");
    out_tagl("{c |}");
    text("       SS           df       MS      ");
    padded("Number of obs", PANEL_LABEL);
    text("= ");
    nobs(N);
    out_newline();
    out_tagl("{hline 13}{c +}{hline 34}   ");
    padded(f_label(dfm, dfr).c_str(), PANEL_LABEL);
    f_value(F, false);
    out_newline();
    anova_row("Model", mss, dfm, true);
    padded("Prob > F", PANEL_LABEL);
    text("=");
    num("%10.4f", f_prob(F, dfm, dfr));
    out_newline();
    anova_row("Residual", rss, dfr, true);
    padded("R-squared", PANEL_LABEL);
    text("=");
    num("%10.4f", r2);
    out_newline();
    out_tagl("{hline 13}{c +}{hline 34}   ");
    padded("Adj R-squared", PANEL_LABEL);
    text("=");
    num("%10.4f", r2a);
    out_newline();
    anova_row("Total", tss, dft, true);
    text("Root MSE        =   ");
    num("%7.0g", rmse);
    out_newline();
    out_newline();
    return out_break;
}

int regress_short_header(const char *title, bool absorbed) {
    const double N = e_num("N"), dfm = e_num("df_m"), dfr = e_num("df_r"), F = e_num("F");
    const double r2 = e_num("r2"), rmse = e_num("rmse");
    out_class = OUT_TEXT;
    out_newline();
    padded((std::string(title) + (absorbed ? ", absorbing indicators" : "")).c_str(), SHORT_INDENT);
    text("Number of obs     = ");
    nobs(N);
    out_newline();
    out_spaces(SHORT_INDENT);
    const std::string fl = f_label(dfm, dfr);
    if (F < system_missing) {
        padded(fl.c_str(), PANEL_LABEL);
    } else {
        out_tagl("{help j_robustsingular:");
        text(fl.c_str());
        out_tagl("}");
        const int n = PANEL_LABEL - static_cast<int>(fl.size());
        if (n > 0) out_spaces(n);
    }
    f_value(F, true);
    out_newline();
    out_spaces(SHORT_INDENT);
    padded("Prob > F", PANEL_LABEL);
    text("  = ");
    num("%10.4f", f_prob(F, dfm, dfr));
    out_newline();
    out_spaces(SHORT_INDENT);
    padded("R-squared", PANEL_LABEL);
    text("  = ");
    num("%10.4f", r2);
    out_newline();
    if (absorbed) {
        out_spaces(SHORT_INDENT);
        padded("Adj R-squared", PANEL_LABEL);
        text("  = ");
        num("%10.4f", e_num("r2_a"));
        out_newline();
    }
    out_spaces(SHORT_INDENT);
    text("Root MSE          =    ");
    num("%7.0g", rmse);
    out_newline();
    out_newline();
    return out_break;
}
