// The eigenvalue and loadings tables of factor analysis (see the header).
#include "engine/stats/factor_tables.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/break_poll.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/factor_analysis.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int BLOCK_COLUMNS = 6;
constexpr int LAMBDAS_POSTED = 13;
constexpr int LEGACY_LAMBDA_FIRST = 7;
constexpr int NAME_WIDTH = 12;
constexpr int CELL_UNITS = 11;

const char *method_text(int method) {
    switch (method) {
    case FACTOR_PC: return "principal components";
    case FACTOR_PCF: return "principal component factors";
    case FACTOR_ML: return "maximum likelihood factors";
    case FACTOR_IPF: return "iterated principal factors";
    default: return "principal factors";
    }
}

void put(int cls, const char *text) {
    out_class = cls;
    out_text(text);
}

void put_num(const char *fmt, double x) {
    char buf[FMT_RESULT_MAX + 1];
    put(OUT_RESULT, format_number_to(buf, fmt, x));
}

int loadings_block(const FactorRecord &rec, const char *title, const std::vector<double> &m, int mcols,
                   const std::vector<double> &psi, const std::vector<std::string> &names, int s, int e,
                   bool uniq) {
    char buf[128];
    out_newline();
    out_class = OUT_TEXT;
    out_spaces(15);
    out_text(title);
    out_newline();
    out_tagl("    Variable {c |}");
    for (int j = s; j < e; ++j) {
        if (j > s) out_spaces(4);
        std::snprintf(buf, sizeof buf, "%7d", j + 1);
        out_text(buf);
    }
    if (uniq) {
        if (e > s) out_spaces(4);
        out_text("Uniqueness");
    }
    out_newline();
    std::snprintf(buf, sizeof buf, "{hline 13}{c +}{hline %d}\n", CELL_UNITS * (e - s + (uniq ? 1 : 0)) - 1);
    out_tagl(buf);
    BreakPoller poll;
    for (int i = 0; i < rec.p; ++i) {
        if (poll.step()) return out_break;
        out_class = OUT_TEXT;
        const char *nm = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)].c_str() : "";
        std::snprintf(buf, sizeof buf, "%12s {c |} ", abbrev_varname(nm, NAME_WIDTH));
        out_tagl(buf);
        for (int j = s; j < e; ++j) {
            if (j > s) out_spaces(2);
            put_num("%9.5f", m[static_cast<size_t>(i) * mcols + j]);
        }
        if (uniq) {
            if (e > s) out_spaces(2);
            put_num("%9.5f", i < static_cast<int>(psi.size()) ? psi[static_cast<size_t>(i)] : system_missing);
        }
        out_newline();
    }
    return out_break;
}

}  // namespace

int factor_eigen_table(const FactorRecord &rec) {
    char buf[160];
    out_newline();
    out_class = OUT_TEXT;
    out_spaces(12);
    out_text("(");
    out_text(method_text(rec.method));
    out_text("; ");
    if (rec.citerate != -1) {
        std::snprintf(buf, sizeof buf, "%d", rec.citerate);
        put(OUT_RESULT, buf);
        put(OUT_TEXT, rec.citerate == 1 ? " iteration; " : " iterations; ");
    }
    std::snprintf(buf, sizeof buf, "%d", rec.k);
    put(OUT_RESULT, buf);
    put(OUT_TEXT, rec.method == FACTOR_PC ? " component" : " factor");
    if (rec.k != 1) out_text("s");
    out_text(" retained)\n");
    std::string header = "Component    Eigenvalue     Difference    Proportion    Cumulative\n";
    if (rec.method != FACTOR_PC) header.replace(0, 9, "  Factor ");
    if (rec.method == FACTOR_ML) header.replace(13, 10, "Variance  ");
    out_text(header.c_str());
    out_tagl("{hline 66}\n");

    std::vector<double> ev;
    int rows = 0, cols = 0;
    if (!factor_matrix_fetch("Ev", &ev, &rows, &cols)) return out_break;
    double total = 0;
    for (double x : ev)
        if (!num_is_missing(x)) total += x;
    double cum = 0;
    BreakPoller poll;
    const int n = static_cast<int>(ev.size());
    for (int i = 0; i < n && !num_is_missing(ev[static_cast<size_t>(i)]); ++i) {
        if (poll.step()) return out_break;
        const double lam = ev[static_cast<size_t>(i)];
        std::snprintf(buf, sizeof buf, "%6d", i + 1);
        put(OUT_TEXT, buf);
        out_spaces(3);
        put_num("%12.5f", lam);
        if (i < LAMBDAS_POSTED) {
            legacy_result_slots[LEGACY_LAMBDA_FIRST + i] = lam;
            std::snprintf(buf, sizeof buf, "lambda%d", i + 1);
            rresult_set_scalar(buf, lam, STAMP_VISIBLE);
        }
        out_spaces(4);
        const bool last = i + 1 >= n || num_is_missing(ev[static_cast<size_t>(i) + 1]);
        put_num("%12.5f", last ? system_missing : lam - ev[static_cast<size_t>(i) + 1]);
        out_spaces(5);
        const double prop = lam / total;
        put_num("%7.4f", prop);
        out_spaces(8);
        cum += prop;
        put_num("%7.4f", cum);
        out_newline();
    }
    return out_break;
}

int factor_show_loadings(const FactorRecord &rec, int mode) {
    const char *mat = mode == FACTOR_SHOW_SCORING ? "B" : mode == FACTOR_SHOW_ROTATED ? "L" : "Ld";
    const int b = mode == FACTOR_SHOW_SCORING ? rec.score_cols : mode == FACTOR_SHOW_ROTATED ? rec.k_rotated : rec.k;
    const bool pc = rec.method == FACTOR_PC;
    const bool u = !pc && mode != FACTOR_SHOW_SCORING;
    std::string title;
    if (mode == FACTOR_SHOW_SCORING) title = "Scoring Coefficients";
    else if (pc) title = "Eigenvectors";
    else title = std::string(mode == FACTOR_SHOW_ROTATED ? "Rotated " : "") + "Factor Loadings";

    std::vector<double> m, psi;
    int rows = 0, cols = 0, prow = 0, pcol = 0;
    const std::vector<std::string> names = factor_names_fetch();
    if (names.empty()) return 950;
    if (b > 0 && !factor_matrix_fetch(mat, &m, &rows, &cols)) return 950;
    if (u && !factor_matrix_fetch("Psi", &psi, &prow, &pcol)) return 950;
    if (b > 0 && (rows < rec.p || cols < b)) return 950;

    const int c = b + (u ? 1 : 0);
    int s = 0;
    while (mode == FACTOR_SHOW_SCORING ? s < b : s < c) {
        int e = s + BLOCK_COLUMNS;
        bool with_u = false;
        if (e >= b + (pc ? 0 : 1)) {
            e = b;
            with_u = u;
        }
        if (int rc = loadings_block(rec, title.c_str(), m, cols, psi, names, s, e, with_u)) return rc;
        if (e == b && (with_u || !u)) break;
        s = e;
    }
    if (by_state != 0) out_newline();
    int count = 0;
    break_poll_pump(&count);
    return out_break;
}
