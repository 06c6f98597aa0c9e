#include "engine/matrix/estimation_header.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/output/int_text.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int RIGHT_COLUMN = 50;
constexpr int CAPTION_WIDTH = 16;
constexpr int CONVERGENCE_NOTE_WIDTH = 24;
constexpr int TEST_TYPE_CHARS = 4;
constexpr double CHI_EXP_ABOVE = 10000000;
constexpr double R2_EXP_ABOVE = 1000;

double e_scalar(const char *name) {
    return eresult_find(name) == RESULT_SCALAR ? result_last_value() : system_missing;
}

void pad_to(int used) {
    if (RIGHT_COLUMN - used > 0) out_spaces(RIGHT_COLUMN - used);
}

void result(const char *fmt, double x) {
    char buf[FMT_RESULT_MAX + 1];
    out_class = OUT_RESULT;
    out_text(format_number_to(buf, fmt, x));
    out_class = OUT_TEXT;
}

// The criterion label with its first letter upper-cased, " = " and the log
// likelihood; returns the columns written.
int ll_part(const EstHeaderState &st) {
    std::string label = st.criterion;
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    label += " = ";
    out_text(label.c_str());
    char buf[FMT_RESULT_MAX + 1];
    format_number_to(buf, "%10.0g", st.log_likelihood);
    out_class = OUT_RESULT;
    out_text(buf);
    out_class = OUT_TEXT;
    return static_cast<int>(label.size() + std::strlen(buf));
}

}  // namespace

void esthdr_nobs_line(const EstHeaderState &st, const char *title) {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_newline();
    int used;
    if (st.status == EST_STATUS_ITER_LIMIT || st.status == EST_STATUS_QUESTIONABLE) {
        if (title && title[0]) {
            out_text(title);
            out_newline();
        }
        out_tagl("{bf:convergence not achieved}");
        used = CONVERGENCE_NOTE_WIDTH;
    } else {
        out_text(title ? title : "");
        used = title ? static_cast<int>(std::strlen(title)) : 0;
    }
    pad_to(used);
    out_text("Number of obs   = ");
    char buf[40];
    out_class = OUT_RESULT;
    out_text(int_text_right(buf, 10, st.nobs));
    out_class = OUT_TEXT;
    out_newline();
}

void esthdr_model_test(const EstHeaderState &st) {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    const double chi = e_scalar("chi2");
    const double dfm = e_scalar("df_m");
    const int df = dfm < system_missing ? static_cast<int>(std::floor(dfm + 0.5)) : 0;
    // A model tested by F is labelled and tested as F, so that the statistic
    // and its p-value always belong together.
    const double F = e_scalar("F");
    const double dfr = e_scalar("df_r");
    const bool f_test = !(chi < system_missing) && F < system_missing;
    const bool has_r2 = eresult_find("r2_p") == RESULT_SCALAR;
    const double r2 = has_r2 ? result_last_value() : system_missing;
    std::string type;
    if (eresult_find("chi2type") == RESULT_MACRO) {
        char buf[64];
        type = result_last_text(buf, TEST_TYPE_CHARS + 1);
    }
    const bool link = type == "Wald" && !(chi < system_missing) && !f_test;

    char buf[FMT_RESULT_MAX + 1];
    int used = 0;
    if (st.status == EST_STATUS_ITER_LIMIT) {
        std::snprintf(buf, sizeof buf, "(stopped after %d iterations)", st.iterations);
        out_text(buf);
        used = static_cast<int>(std::strlen(buf));
    } else if (st.status == EST_STATUS_QUESTIONABLE) {
        out_text("(estimated coefficients questionable)");
        used = 37;
    } else if ((st.status == EST_STATUS_CONVERGED_COEF && st.coef_tol_note) ||
               (st.status == EST_STATUS_CONVERGED_LL && st.ll_tol_note)) {
        const bool coef = st.status == EST_STATUS_CONVERGED_COEF;
        std::string t = coef ? "(coefficient tolerance " : "(log-likelihood tolerance ";
        std::string v = format_number_to(buf, "%9.0g", coef ? st.coef_tolerance : st.ll_tolerance);
        v.erase(0, v.find_first_not_of(' '));
        t += v + ")";
        out_text(t.c_str());
        used = static_cast<int>(t.size());
    }
    pad_to(used);
    int caption = 0;
    char d[40];
    if (f_test) {
        std::snprintf(d, sizeof d, "F(%d,", df);
        out_text(d);
        caption += static_cast<int>(std::strlen(d));
        std::snprintf(d, sizeof d, "%.0f", dfr < system_missing ? dfr : 0.0);
        out_class = OUT_RESULT;
        out_text(d);
        out_class = OUT_TEXT;
        out_text(")");
        caption += static_cast<int>(std::strlen(d)) + 1;
    } else {
        if (link) out_tagl("{help j_robustsingular:");
        if (!type.empty()) {
            out_text((type + " ").c_str());
            caption += static_cast<int>(type.size()) + 1;
        }
        std::snprintf(d, sizeof d, "%d", df);
        out_text("chi2(");
        if (link) {
            out_tagl(d);
            out_tagl(")}");
        } else {
            out_class = OUT_RESULT;
            out_text(d);
            out_class = OUT_TEXT;
            out_text(")");
        }
        caption += 5 + static_cast<int>(std::strlen(d)) + 1;
    }
    if (CAPTION_WIDTH - caption > 0) out_spaces(CAPTION_WIDTH - caption);
    out_text("= ");
    const double stat = f_test ? F : chi;
    result(std::fabs(stat) > CHI_EXP_ABOVE && stat < system_missing ? "%10.0e" : "%10.2f", stat);
    out_newline();
    used = has_r2 ? 0 : ll_part(st);
    pad_to(used);
    if (f_test) {
        out_text("Prob > F        = ");
        result("%10.4f", dfr < system_missing ? f_tail(F, df, dfr) : system_missing);
    } else {
        out_text("Prob > chi2     = ");
        result("%10.4f", chi < system_missing ? chi2_tail(chi, df) : system_missing);
    }
    out_newline();
    if (has_r2) {
        pad_to(ll_part(st));
        out_text("Pseudo R2       = ");
        result(std::fabs(r2) > R2_EXP_ABOVE && r2 < system_missing ? "%10.0e" : "%10.4f", r2);
        out_newline();
    }
    out_newline();
}

namespace {
// Criterion names are short phrases such as "log pseudolikelihood".
constexpr int ESTHDR_CRIT_TEXT_SIZE = 64;
}  // namespace

void esthdr_show_posted(const char *title) {
    EstHeaderState st;
    st.log_likelihood = eresult_get_scalar("ll");
    st.coef_tolerance = st.ll_tolerance = 0;
    st.nobs = static_cast<int32_t>(eresult_get_scalar("N"));
    st.iterations = static_cast<int32_t>(eresult_get_scalar("ic"));
    st.coef_tol_note = st.ll_tol_note = 0;
    st.status = static_cast<uint8_t>(eresult_get_scalar("ml_state"));
    char crit[ESTHDR_CRIT_TEXT_SIZE] = {};
    eresult_get_macro("crittype", crit, sizeof crit);
    st.criterion = crit;
    esthdr_nobs_line(st, title);
    esthdr_model_test(st);
}
