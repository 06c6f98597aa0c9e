// Standard errors of structural variance decompositions (see the header).
#include "engine/stats/var_sfevd_se.h"

#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/matrix_store.h"
#include "engine/stats/var_band_options.h"
#include "engine/stats/var_errbands.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr VarBandOpt kOpts[] = {
    {"stdsfevdm", 9, -1}, {"biga", 4, -1},    {"svari", 5, -1},    {"svarmid", 7, -1},
    {"tempa", 5, -1},     {"bigj", 4, -1},    {"tempb", 5, -1},    {"v2", 2, -1},
    {"svarg", 5, -1},     {"tempc", 5, -1},   {"svarq4j", 7, -1},  {"svarsighb", 9, -1},
    {"svarq4i", 7, -1},   {"svarsig0", 8, -1}, {"svarz", 5, -1},   {"tempd", 5, -1},
    {"tempe", 5, -1},     {"worka", 5, -1},   {"workb", 5, -1},    {"workc", 5, -1},
    {"eqs", 3, 1},        {"im1", 3, 0},
};
constexpr int kNOpts = sizeof kOpts / sizeof kOpts[0];

int find(const std::string &name, MatrixView *v) { return matrix_find_checked(name.c_str(), v); }

// A message that stands alone: written, flushed, then the standard 503.
int alone(const char *text) {
    out_class = OUT_ERROR;
    out_text(text);
    out_flush();
    return error(GMAT_RC_SHAPE);
}

double add_ext(double s, long double term) {
    return static_cast<double>(static_cast<long double>(s) + term);
}

struct Temp {
    const char *opt;
    int rows, cols;
};

int create(const VarBandRequest &r, const Temp &t, std::vector<std::string> *made) {
    MatrixView v;
    if (int rc = matrix_create(&v, r[t.opt].c_str(), MAT_DENSE, t.rows, t.cols)) return rc;
    made->push_back(r[t.opt]);
    return 0;
}

int run(const VarBandRequest &r, std::vector<std::string> *made) {
    const int n = r.num("eqs"), s = r.num("im1") + 1;
    MatrixView J, psi, V2, S0, A0, G0, Z0, out;
    for (auto [name, view] : {std::pair{r["bigj"], &J}, {r["svari"], &psi}, {r["v2"], &V2},
                              {r["svarsig0"], &S0}, {r["biga"] + "0", &A0}, {r["svarg"] + "0", &G0},
                              {r["svarz"] + "0", &Z0}, {r["stdsfevdm"], &out}})
        if (int rc = find(name, view)) return rc;
    // The result is written at rows and columns 0..n-1, element by element.
    if (out.rows < n || out.cols < n) return gmat_dim_error("stdsfevdm");
    if (out.kind != MAT_DENSE) return gmat_kind_error("stdsfevdm");
    const int c = J.rows, d = psi.rows, e = psi.cols;
    const int g0rows = G0.rows, v2rows = V2.rows, s0rows = S0.rows, a0rows = A0.rows;
    for (const Temp &t : {Temp{"tempa", c, c}, Temp{"worka", a0rows, c}, Temp{"tempb", c, c}})
        if (int rc = create(r, t, made)) return rc;
    if (c * d < 1 || c * e < 1) {
        out_class = OUT_ERROR;
        out_tagl("{p 0 4 2}\nsvarq4i improperly allocated\n{p_end}\n");
        return error(GMAT_RC_SHAPE);
    }
    for (const Temp &t : {Temp{"svarq4i", c * d, c * e}, Temp{"svarq4j", c * d, c * e},
                          Temp{"svarmid", n * n, 1}, Temp{"tempc", g0rows, g0rows},
                          Temp{"workb", v2rows, g0rows}, Temp{"tempd", c * d, c * d},
                          Temp{"workc", s0rows, c * d}, Temp{"svarsighb", c * d, c * d}})
        if (int rc = create(r, t, made)) return rc;
    if (c * d != g0rows) return alone("svarq4j has different number of rows than svargi\n");
    if (int rc = create(r, Temp{"tempe", c * d, 1}, made)) return rc;

    // Creating moves the store: every view is taken after the last one.
    MatrixView tempa, worka, tempb, q4i, q4j, mid, tempc, workb, tempd, workc, sighb, tempe;
    for (auto [name, view] :
         {std::pair{"tempa", &tempa}, {"worka", &worka}, {"tempb", &tempb}, {"svarq4i", &q4i},
          {"svarq4j", &q4j}, {"svarmid", &mid}, {"tempc", &tempc}, {"workb", &workb},
          {"tempd", &tempd}, {"workc", &workc}, {"svarsighb", &sighb}, {"tempe", &tempe}})
        if (int rc = find(r[name], view)) return rc;
    for (auto [name, view] : {std::pair{r["bigj"], &J}, {r["svari"], &psi}, {r["v2"], &V2},
                              {r["svarsig0"], &S0}, {r["stdsfevdm"], &out}})
        if (int rc = find(name, view)) return rc;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) matrix_set_elem(&out, i, j, 0.0);

    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int row = j * n + i;  // 0-based row of the pair in the Z matrices
            for (int k = 0; k < s; ++k) {
                MatrixView Ak, Gk, Zk;
                const std::string ks = std::to_string(k);
                if (int rc = find(r["biga"] + ks, &Ak)) return rc;
                if (int rc = find(r["svarg"] + ks, &Gk)) return rc;
                if (int rc = gmat_quadform(&J, &Ak, &J, &worka, &tempa)) return rc;
                if (int rc = gmat_kron(&psi, &tempa, &q4i)) return rc;
                gmat_fill(&mid, 0.0);
                for (int l = 0; l < s; ++l) {
                    MatrixView Al, Gl, Zl;
                    const std::string ls = std::to_string(l);
                    if (int rc = find(r["biga"] + ls, &Al)) return rc;
                    if (int rc = find(r["svarg"] + ls, &Gl)) return rc;
                    if (int rc = gmat_quadform(&J, &Al, &J, &worka, &tempb)) return rc;
                    if (int rc = gmat_kron(&psi, &tempb, &q4j)) return rc;
                    if (int rc = gmat_quadform(&Gk, &V2, &Gl, &workb, &tempc)) return rc;
                    if (int rc = gmat_quadform(&q4i, &S0, &q4j, &workc, &tempd)) return rc;
                    if (int rc = gmat_add(&tempc, &tempd, &sighb)) return rc;
                    if (int rc = find(r["svarz"] + ls, &Zl)) return rc;
                    if (row >= Zl.rows) return alone("the row specified in the matrix product is out of range\n");
                    if (sighb.cols != Zl.cols)
                        return alone("the second matrix does not have the correct number of columns\n");
                    if (tempe.rows != sighb.rows || tempe.cols != 1) return gmat_dim_error("output vector");
                    for (int a = 0; a < sighb.rows; ++a) {
                        double sum = 0;
                        for (int b = 0; b < sighb.cols; ++b)
                            sum = add_ext(sum, static_cast<long double>(matrix_elem(&sighb, a, b)) *
                                                   matrix_elem(&Zl, row, b));
                        matrix_set_elem(&tempe, a, 0, sum);
                    }
                    if (int rc = gmat_add_into(&mid, &tempe)) return rc;
                }
                if (int rc = find(r["svarz"] + ks, &Zk)) return rc;
                if (row >= Zk.rows) return alone("the row specified in the inner product is out of range\n");
                if (mid.rows != Zk.cols || mid.cols != 1) return gmat_dim_error("column vector");
                double sum = 0;
                for (int b = 0; b < Zk.cols; ++b)
                    sum = add_ext(sum, static_cast<long double>(matrix_elem(&Zk, row, b)) *
                                           matrix_elem(&mid, b, 0));
                matrix_set_elem(&out, i, j, matrix_elem(&out, i, j) + sum);
            }
        }
    return 0;
}

}  // namespace

int sfevdstd_cmd(int) {
    VarBandRequest r(kOpts, kNOpts);
    if (int rc = r.parse(&cmd_parse)) return rc;
    return varband_run_plain([&](std::vector<std::string> *made) { return run(r, made); });
}
