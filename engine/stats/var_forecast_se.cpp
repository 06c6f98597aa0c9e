// Parameter-uncertainty term of VAR forecast errors (see the header).
#include "engine/stats/var_forecast_se.h"

#include <climits>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/stats/var_errbands.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int VARF_NAME_MAX = 128;
constexpr int VARF_UNSET = INT_MIN;

struct Request {
    std::string qt, zt, btp, theta, omh, v2, tempa, tempb, tempc, work;
    int touse = 0, constant = 0, step = 0, eqs = 0, vcols = 0;
};

bool read_name(ParseRecord *rec, const char *opt, int minabbrev, std::string *out) {
    char buf[VARF_NAME_MAX + 1] = {};
    opt_text(&cmd_tok, rec, opt, minabbrev, buf, sizeof buf);
    // One word only.
    for (const char *p = buf; *p; ++p)
        if (*p == ' ' || *p == '\t') return false;
    *out = buf;
    return !out->empty();
}

bool read_int(ParseRecord *rec, const char *opt, int minabbrev, int lo, int *out) {
    *out = opt_int(&cmd_tok, rec, opt, minabbrev, VARF_UNSET);
    return *out != VARF_UNSET && *out >= lo;
}

int find(const std::string &name, MatrixView *v) {
    matrix_namespace = MATNS_PLAIN;
    return matrix_find_checked(name.c_str(), v);
}

int run(const Request &r, const ParseRecord *rec, std::vector<std::string> *made) {
    const int p = rec->nvars;
    const int d = r.constant == 1 ? p + 1 : p;
    const int n = r.eqs, K = r.vcols;
    struct Temp {
        const std::string *name;
        int rows, cols;
    };
    const Temp temps[] = {{&r.tempa, 1, d}, {&r.tempb, n, K}, {&r.tempc, n, n},
                          {&r.work, K, n},  {&r.zt, 1, d},    {&r.qt, n, K}};
    for (const Temp &t : temps) {
        MatrixView v;
        if (int rc = matrix_create(&v, t.name->c_str(), MAT_DENSE, t.rows, t.cols)) return rc;
        made->push_back(*t.name);
        gmat_fill(&v, 0.0);
    }
    MatrixView tempa, tempb, tempc, work, zt, qt, v2, omh;
    for (auto [name, view] : {std::pair{&r.tempa, &tempa}, {&r.tempb, &tempb}, {&r.tempc, &tempc},
                              {&r.work, &work}, {&r.zt, &zt}, {&r.qt, &qt}, {&r.v2, &v2}, {&r.omh, &omh}})
        if (int rc = find(*name, view)) return rc;
    if (omh.kind != MAT_DENSE && omh.kind != MAT_SYMMETRIC) {
        out_class = OUT_ERROR;
        out_text("(internal _varfstd error) matrix OMh");
        return gmat_kind_error("");
    }
    gmat_fill(&omh, 0.0);

    // The per-step matrices do not move while no matrix is created.
    std::vector<MatrixView> btp(static_cast<size_t>(r.step)), theta(static_cast<size_t>(r.step));
    for (int o = 0; o < r.step; ++o) {
        if (int rc = find(r.btp + std::to_string(o), &btp[static_cast<size_t>(o)])) return rc;
        if (int rc = find(r.theta + std::to_string(o), &theta[static_cast<size_t>(o)])) return rc;
    }
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    int poll = 0;
    for (int t = first; t <= last; ++t) {
        if (break_poll(&poll) && out_break) return out_break;
        if (dsa_get_num(dsa_current, r.touse, t) == 0) continue;
        gmat_fill(&qt, 0.0);
        int c = 0;
        if (r.constant == 1) matrix_set_elem(&zt, 0, c++, 1.0);
        for (int k = 0; k < p; ++k) {
            const double x = dsa_get_num(dsa_current, rec->vl_vr[k], t);
            matrix_set_elem(&zt, 0, c++, num_is_missing(x) ? 0.0 : x);
        }
        for (int o = 0; o < r.step; ++o) {
            const MatrixView &B = btp[static_cast<size_t>(r.step - 1 - o)];
            const MatrixView &Th = theta[static_cast<size_t>(o)];
            if (int rc = gmat_mul(&zt, &B, &tempa)) return rc;
            if (Th.rows != n || Th.cols * B.cols != K) return gmat_dim_error("tempb matrix");
            if (int rc = gmat_kron(&tempa, &Th, &tempb)) return rc;
            if (int rc = gmat_add_into(&qt, &tempb)) return rc;
        }
        if (int rc = gmat_quadform(&qt, &v2, &qt, &work, &tempc)) return rc;
        if (!(tempc.rows == omh.rows && tempc.cols == omh.cols)) return gmat_dim_error("second matrix");
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // A packed matrix stores (i, j) and (j, i) once.
                if (omh.kind == MAT_SYMMETRIC && j > i) continue;
                matrix_set_elem(&omh, i, j, matrix_elem(&omh, i, j) + matrix_elem(&tempc, i, j));
            }
    }
    return 0;
}

int parse(Request *r, ParseRecord *rec) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool names = read_name(rec, "qt", 2, &r->qt) && read_name(rec, "zt", 2, &r->zt) &&
                       read_name(rec, "btp", 3, &r->btp) && read_name(rec, "theta", 5, &r->theta) &&
                       read_name(rec, "omh", 3, &r->omh) && read_name(rec, "v2", 2, &r->v2) &&
                       read_name(rec, "tempa", 5, &r->tempa) && read_name(rec, "tempb", 5, &r->tempb) &&
                       read_name(rec, "tempc", 5, &r->tempc) && read_name(rec, "work", 4, &r->work);
    if (!names) return error(198);
    int32_t v[2] = {};
    if (opt_varlist(&cmd_tok, rec, "touse", 5, v, 1) != 1) return error(198);
    r->touse = v[0];
    if (!read_int(rec, "constant", 8, 0, &r->constant) || !read_int(rec, "step", 4, 1, &r->step) ||
        !read_int(rec, "eqs", 3, 1, &r->eqs) || !read_int(rec, "vcols", 4, 1, &r->vcols))
        return error(198);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    return parse_tsops_materialize(rec);
}

}  // namespace

int varfstd_cmd(int) {
    Request r;
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse(&r, rec)) return rc;
    std::vector<std::string> made;
    const int rc = run(r, rec, &made);
    matrix_namespace = MATNS_PLAIN;
    for (const char *name : {r.qt.c_str(), r.zt.c_str(), r.work.c_str(), r.tempc.c_str(), r.tempb.c_str(),
                             r.tempa.c_str()})
        for (const std::string &m : made)
            if (m == name) {
                matrix_drop_name(name);
                break;
            }
    return rc;
}
