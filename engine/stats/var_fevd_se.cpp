// Standard errors of forecast-error variance decompositions (see the
// header).
#include "engine/stats/var_fevd_se.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/matrix_store.h"
#include "engine/stats/var_band_options.h"
#include "engine/stats/var_errbands.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr char kPrefix[] = "internal _fevdstd error:";

// The option names in the order they are read, with their minimum
// abbreviations; the integers are marked.
constexpr VarBandOpt kOpts[] = {
    {"zp2a", 4, -1},     {"et", 2, -1},       {"phi", 3, -1},     {"ftempa", 6, -1},
    {"eqs", 3, 1},       {"im1", 3, 0},       {"zp2", 3, -1},     {"sigu", 4, -1},
    {"mse", 3, -1},      {"z3", 2, -1},       {"gname", 5, -1},   {"k2p", 3, 1},
    {"ftempb", 6, -1},   {"ftempc", 6, -1},   {"ftempd", 6, -1},  {"ksum", 4, 1},
    {"dname", 5, -1},    {"z6", 2, -1},       {"worka", 5, -1},   {"theta", 5, -1},
    {"omegas", 6, -1},   {"omegab", 6, -1},   {"z1name", 6, -1},  {"z4name", 6, -1},
    {"zp0name", 7, -1},  {"pname", 5, -1},    {"ftempe", 6, -1},  {"ftempf", 6, -1},
    {"ftempg", 6, -1},   {"hname", 5, -1},    {"littled", 7, -1}, {"dbar", 4, -1},
    {"v2", 2, -1},       {"sigsig", 6, -1},   {"omegaerr", 8, -1}, {"workb", 5, -1},
    {"workc", 5, -1},
};
constexpr int kNOpts = sizeof kOpts / sizeof kOpts[0];

std::string desc(const char *what) { return std::string(kPrefix) + " " + what; }

int find(const std::string &name, MatrixView *v) { return matrix_find_checked(name.c_str(), v); }

// Looks up name and checks its shape (and, with dense, its storage).
int input(const std::string &name, int rows, int cols, const char *what, MatrixView *v,
          bool dense = false) {
    if (int rc = find(name, v)) return rc;
    if (v->rows != rows || v->cols != cols) return gmat_dim_error(desc(what).c_str());
    if (dense && v->kind != MAT_DENSE) return gmat_kind_error(desc(what).c_str());
    return 0;
}

struct Temps {
    MatrixView zp2a, zp2, zp0, ftempe, ftempa, ftempc, ftempf, ftempb, z1, ftempg, littled, ftempd,
        z4, dbar, worka, workb, workc;
};

int run(const VarBandRequest &r, std::vector<std::string> *made) {
    const int n = r.num("eqs"), h = r.num("im1") + 1, k2p = r.num("k2p"), ks = r.num("ksum");
    Temps t;
    const struct {
        const char *opt;
        MatrixView *view;
        int rows, cols;
    } temps[] = {{"zp2a", &t.zp2a, 1, n},      {"zp2", &t.zp2, 1, n},
                 {"zp0name", &t.zp0, 1, n},    {"ftempe", &t.ftempe, 1, n},
                 {"ftempa", &t.ftempa, 1, n * n}, {"ftempc", &t.ftempc, 1, n * n},
                 {"ftempf", &t.ftempf, 1, n * n}, {"ftempb", &t.ftempb, 1, k2p},
                 {"z1name", &t.z1, 1, k2p},    {"ftempg", &t.ftempg, 1, k2p},
                 {"littled", &t.littled, 1, k2p}, {"ftempd", &t.ftempd, 1, ks},
                 {"z4name", &t.z4, 1, ks},     {"dbar", &t.dbar, 1, ks},
                 {"worka", &t.worka, n, 1},    {"workb", &t.workb, k2p, 1},
                 {"workc", &t.workc, ks, 1}};
    for (const auto &tm : temps) {
        MatrixView v;
        if (int rc = matrix_create(&v, r[tm.opt].c_str(), MAT_DENSE, tm.rows, tm.cols)) return rc;
        made->push_back(r[tm.opt]);
    }
    // Creating moves the store: every view is taken after the last one.
    for (const auto &tm : temps)
        if (int rc = find(r[tm.opt], tm.view)) return rc;

    const std::string last = std::to_string(h - 1);
    MatrixView phi, sigu, mse, G, D, theta, omegas, omegab, P, H, V2, sigsig, omegaerr;
    if (int rc = input(r["phi"] + last, n, n, "phi_im1", &phi)) return rc;
    if (int rc = input(r["sigu"], n, n, "sigu", &sigu)) return rc;
    if (int rc = input(r["mse"], n, 1, "mse matrix", &mse)) return rc;
    if (int rc = input(r["gname"] + last, n * n, k2p, "g_im1", &G)) return rc;
    if (int rc = input(r["dname"], n * n, ks, "D", &D)) return rc;
    if (int rc = input(r["theta"] + last, n, n, "theta_im1", &theta)) return rc;
    if (int rc = input(r["omegas"], n, n, "omega_s", &omegas, true)) return rc;
    if (int rc = input(r["omegab"], n, n, "omega", &omegab, true)) return rc;
    if (int rc = input(r["pname"], n, n, "P matrix", &P)) return rc;
    if (int rc = input(r["hname"], n * n, ks, "H matrix", &H)) return rc;
    if (int rc = input(r["v2"], k2p, k2p, "V2 matrix", &V2)) return rc;
    if (int rc = input(r["sigsig"], ks, ks, "sigisg matrix", &sigsig)) return rc;
    if (int rc = input(r["omegaerr"], n, n, "omegaerr  matrix", &omegaerr, true)) return rc;

    for (int j = 0; j < n; ++j) {
        MatrixView ej, z3, z6;
        const std::string js = std::to_string(j + 1);
        if (int rc = input(r["et"] + js, 1, n, "et_j3", &ej)) return rc;
        if (int rc = input(r["z3"] + js, 1, k2p, "z3_j3", &z3)) return rc;
        if (int rc = input(r["z6"] + js, 1, ks, "z6_j3", &z6)) return rc;
        if (int rc = gmat_mul(&ej, &phi, &t.zp2a)) return rc;
        if (int rc = gmat_mul(&t.zp2a, &sigu, &t.zp2)) return rc;
        double q = 0;
        if (int rc = gmat_inner(&t.zp2, &t.zp2a, &q)) return rc;
        matrix_set_elem(&mse, j, 0, matrix_elem(&mse, j, 0) + q);
        if (int rc = gmat_kron(&t.zp2, &ej, &t.ftempa)) return rc;
        if (int rc = gmat_mul(&t.ftempa, &G, &t.ftempb)) return rc;
        if (int rc = gmat_add_into(&z3, &t.ftempb)) return rc;
        if (int rc = gmat_kron(&t.zp2a, &t.zp2a, &t.ftempc)) return rc;
        if (int rc = gmat_mul(&t.ftempc, &D, &t.ftempd)) return rc;
        if (int rc = gmat_add_into(&z6, &t.ftempd)) return rc;
        for (int i = 0; i < n; ++i) {
            MatrixView ei;
            if (int rc = input(r["et"] + std::to_string(i + 1), 1, n, "et_i3", &ei)) return rc;
            double qs = 0;
            if (int rc = gmat_quadform_scalar(&ej, &theta, &ei, &t.worka, &qs)) return rc;
            matrix_set_elem(&omegas, j, i, matrix_elem(&omegas, j, i) + qs * qs);
            const double m = matrix_elem(&mse, j, 0);
            if (!(m > 0)) {
                out_class = OUT_ERROR;
                out_text((std::string(kPrefix) + " mse is not greater than zero\n").c_str());
                out_flush();
                return GMAT_RC_KIND;
            }
            matrix_set_elem(&omegab, j, i, matrix_elem(&omegas, j, i) / m);
            gmat_fill(&t.z1, 0.0);
            gmat_fill(&t.z4, 0.0);
            double s = 0;
            for (int c = 0; c < h; ++c) {
                const std::string cs = std::to_string(c);
                MatrixView phic, Gc;
                if (int rc = find(r["phi"] + cs, &phic)) return rc;
                if (int rc = find(r["gname"] + cs, &Gc)) return rc;
                if (int rc = gmat_mul(&ej, &phic, &t.zp0)) return rc;
                double w = 0;
                if (int rc = gmat_quadform_scalar(&t.zp0, &P, &ei, &t.worka, &w)) return rc;
                if (int rc = gmat_mul_t(&ei, &P, &t.ftempe)) return rc;
                if (int rc = gmat_kron(&t.ftempe, &ej, &t.ftempf)) return rc;
                gmat_scale(&t.ftempf, w);
                if (int rc = gmat_mul(&t.ftempf, &Gc, &t.ftempg)) return rc;
                if (int rc = gmat_add_into(&t.z1, &t.ftempg)) return rc;
                s += w * w;
                if (int rc = gmat_kron(&ei, &t.zp0, &t.ftempf)) return rc;
                gmat_scale(&t.ftempf, w);
                if (int rc = gmat_mul(&t.ftempf, &H, &t.ftempd)) return rc;
                if (int rc = gmat_add_into(&t.z4, &t.ftempd)) return rc;
            }
            // littled = (2/m^2)(m z1 - s z3<j>), dbar = (1/m^2)(2m z4 - s z6<j>);
            // ftempb and ftempd are free again and hold the subtrahends.
            if (int rc = gmat_scale_into(&t.z1, m, &t.littled)) return rc;
            if (int rc = gmat_scale_into(&z3, s, &t.ftempb)) return rc;
            if (int rc = gmat_sub(&t.littled, &t.ftempb, &t.littled)) return rc;
            gmat_scale(&t.littled, 2 / (m * m));
            if (int rc = gmat_scale_into(&t.z4, 2 * m, &t.dbar)) return rc;
            if (int rc = gmat_scale_into(&z6, s, &t.ftempd)) return rc;
            if (int rc = gmat_sub(&t.dbar, &t.ftempd, &t.dbar)) return rc;
            gmat_scale(&t.dbar, 1 / (m * m));
            double a = 0, b = 0;
            if (int rc = gmat_quadform_scalar(&t.littled, &V2, &t.littled, &t.workb, &a)) return rc;
            if (int rc = gmat_quadform_scalar(&t.dbar, &sigsig, &t.dbar, &t.workc, &b)) return rc;
            matrix_set_elem(&omegaerr, j, i, a + b);
        }
    }
    return 0;
}

}  // namespace

int fevdstd_cmd(int) {
    VarBandRequest r(kOpts, kNOpts);
    if (int rc = r.parse(&cmd_parse)) return rc;
    return varband_run_plain([&](std::vector<std::string> *made) { return run(r, made); });
}
