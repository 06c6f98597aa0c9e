// Factor scores after factor analysis (see the header).
#include "engine/stats/factor_scores.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/factor_analysis.h"
#include "engine/stats/factor_tables.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int SCOV_POSTED = 13;
constexpr int LEGACY_SCOV_FIRST = 3;

using Mat = std::vector<double>;

// Symmetric (generalized) inverse of an n x n matrix.
Mat sym_inverse(Mat a, int n) {
    if (n > 0) sweep_invert_ld(a.data(), n, 0, n - 1, nullptr, -1);
    return a;
}

// c (r x m) = a (r x n) b (n x m).
Mat mul(const Mat &a, const Mat &b, int r, int n, int m) {
    Mat c(static_cast<size_t>(r) * m, 0.0);
    for (int i = 0; i < r; ++i)
        for (int t = 0; t < n; ++t) {
            const double x = a[static_cast<size_t>(i) * n + t];
            for (int j = 0; j < m; ++j) c[static_cast<size_t>(i) * m + j] += x * b[static_cast<size_t>(t) * m + j];
        }
    return c;
}

struct Scoring {
    FactorRecord rec;
    int p = 0, nf = 0;
    bool bartlett = false, rotated = false;
    std::vector<int> vars;     // dataset indices of the analysed variables
    std::vector<int> newvars;  // the kept new variables
};

// The coefficients B (p x nf): 0 or 950.
int coefficients(Scoring *sc, Mat *B) {
    const FactorRecord &fr = sc->rec;
    const int p = sc->p, nf = sc->nf;
    Mat co, L, psi, ev;
    int r = 0, c = 0, lr = 0, lc = 0;
    if (!factor_matrix_fetch("Co", &co, &r, &c) || r != p || c != p) return 950;
    // Rotated scores before any rotation find no rotated loadings.
    if (!factor_matrix_fetch(sc->rotated ? "L" : "Ld", &L, &lr, &lc) || lr != p || lc < nf) return error(301);
    Mat sL(static_cast<size_t>(p) * nf);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < nf; ++j) sL[static_cast<size_t>(i) * nf + j] = L[static_cast<size_t>(i) * lc + j];
    if (fr.method == FACTOR_PC) {
        if (!factor_matrix_fetch("Ev", &ev, &r, &c) || static_cast<int>(ev.size()) < nf) return 950;
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < nf; ++j) sL[static_cast<size_t>(i) * nf + j] *= ev[static_cast<size_t>(j)];
    } else if (!factor_matrix_fetch("Psi", &psi, &r, &c) || static_cast<int>(psi.size()) < p) {
        return 950;
    }
    if (factor_matrix_put("sL", sL, p, nf)) return 950;
    if (sc->bartlett) {
        Mat pl = sL;   // Ψ⁻¹ L
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < nf; ++j) pl[static_cast<size_t>(i) * nf + j] /= psi[static_cast<size_t>(i)];
        Mat m(static_cast<size_t>(nf) * nf, 0.0);   // L' Ψ⁻¹ L
        for (int a = 0; a < nf; ++a)
            for (int b = 0; b < nf; ++b)
                for (int i = 0; i < p; ++i)
                    m[static_cast<size_t>(a) * nf + b] += sL[static_cast<size_t>(i) * nf + a] * pl[static_cast<size_t>(i) * nf + b];
        *B = mul(pl, sym_inverse(m, nf), p, nf, nf);
    } else {
        *B = mul(sym_inverse(co, p), sL, p, p, nf);
    }
    // A uniqueness of 0 leaves Bartlett's weights undefined: such
    // coefficients are missing rather than infinities.
    for (double &x : *B)
        if (!std::isfinite(x)) x = system_missing;
    if (fr.method != FACTOR_PC) {
        for (int j = 0; j < nf && j < SCOV_POSTED; ++j) {
            double s = 0;
            for (int i = 0; i < p; ++i) {
                const double x = psi[static_cast<size_t>(i)];
                const double d = x * x > 1 ? 0.0 : std::sqrt(1 - x * x);
                const double b = (*B)[static_cast<size_t>(i) * nf + j];
                s += b * d * b;
            }
            legacy_result_slots[LEGACY_SCOV_FIRST + j] = s;
        }
    }
    return factor_matrix_put("B", *B, p, nf);
}

int fill_scores(ParseRecord *rec, const Scoring &sc, const Mat &B) {
    const FactorRecord &fr = sc.rec;
    const int p = sc.p, nf = sc.nf;
    Mat mean, sd;
    int r = 0, c = 0;
    const bool center = !fr.covariance && !(fr.method == FACTOR_PC && !fr.constant);
    const bool scale = !fr.covariance;
    if (center && !factor_matrix_fetch("Mean", &mean, &r, &c)) return 950;
    if (scale && !factor_matrix_fetch("SD", &sd, &r, &c)) return 950;
    Mat z(static_cast<size_t>(p));
    BreakPoller poll;
    for (int obs = 1; obs <= cur_N; ++obs) {
        if (poll.step()) return out_break;
        bool ok = obs >= rec->in_first && obs <= rec->in_last && (!rec->has_if || ifpgm_true(rec, obs));
        for (int i = 0; ok && i < p; ++i) {
            double x = dsa_get_num(dsa_current, sc.vars[static_cast<size_t>(i)], obs);
            if (num_is_missing(x)) {
                ok = false;
                break;
            }
            if (center) x -= mean[static_cast<size_t>(i)];
            if (scale) x /= sd[static_cast<size_t>(i)];
            z[static_cast<size_t>(i)] = x;
        }
        for (int j = 0; j < nf; ++j) {
            double s = system_missing;
            if (ok) {
                s = 0;
                for (int i = 0; i < p; ++i) s += B[static_cast<size_t>(i) * nf + j] * z[static_cast<size_t>(i)];
                if (!std::isfinite(s) || num_is_missing(s)) s = system_missing;
            }
            dsa_set_num(dsa_current, sc.newvars[static_cast<size_t>(j)], obs, s);
        }
    }
    if (int rc = cond_eval_take()) return error(rc);
    return 0;
}

int score_run(ParseRecord *rec) {
    const bool bartlett = opt_switch(&cmd_tok, rec, "bartlett", 1, 0) != 0;
    const bool rotate = opt_switch(&cmd_tok, rec, "rotate", 1, 0) != 0;
    const bool norotate = opt_switch(&cmd_tok, rec, "norotate", 3, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const FactorRecord *saved = est_kind == EST_KIND_FACTOR ? factor_record_fetch() : nullptr;
    if (saved == nullptr) return error(301);
    Scoring sc;
    sc.rec = *saved;
    sc.p = sc.rec.p;
    const std::vector<std::string> names = factor_names_fetch();
    if (static_cast<int>(names.size()) != sc.p) return error(301);
    for (const std::string &nm : names) {
        const int v = var_lookup(nm.c_str(), VL_EXISTING, varabbrev ? 0 : 1);
        if (v <= 0) return v < 0 ? -v : 111;
        sc.vars.push_back(v);
    }
    const int m = sc.rec.method;
    sc.bartlett = bartlett && (m == FACTOR_PF || m == FACTOR_ML || m == FACTOR_IPF);
    sc.rotated = rotate ? true : norotate ? false : sc.rec.rotated != 0;
    if (!rotate && !norotate) {
        out_class = OUT_TEXT;
        out_spaces(12);
        std::string t = "(based on ";
        if (!sc.rotated) t += "un";
        t += "rotated ";
        t += m == FACTOR_PC ? "principal components" : "factors";
        t += ")";
        out_text(t.c_str());
        out_newline();
    }
    sc.nf = sc.rotated ? sc.rec.k_rotated : sc.rec.k;
    const int given = rec->nvars;
    if (given > 0 && given != sc.nf) {
        out_newline();
        out_class = OUT_TEXT;
        out_spaces(12);
        if (given > sc.nf) {
            out_text("(excess variables dropped)");
            out_newline();
            for (int i = given - 1; i >= sc.nf; --i) dsa_drop_var(dsa_current, rec->vl_vr[i], true);
        } else {
            const int left = sc.nf - given;
            char buf[64];
            std::snprintf(buf, sizeof buf, "(%d scoring%snot used)", left, left == 1 ? " " : "s ");
            out_text(buf);
            out_newline();
            sc.nf = given;
        }
    }
    for (int i = 0; i < given && i < sc.nf; ++i) sc.newvars.push_back(rec->vl_vr[i]);
    Mat B;
    if (int rc = coefficients(&sc, &B)) return rc;
    FactorRecord shown = sc.rec;
    shown.score_cols = sc.nf;
    shown.rotated = sc.rotated;
    if (int rc = factor_show_loadings(shown, FACTOR_SHOW_SCORING)) return rc;
    if (given == 0) return 0;
    if (int rc = fill_scores(rec, sc, B)) return rc;
    if (scratch_var_floor < cur_K) scratch_var_floor = cur_K;
    return 0;
}

}  // namespace

int score_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 0;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const OutputStateGuard saved;
    return score_run(rec);
}
