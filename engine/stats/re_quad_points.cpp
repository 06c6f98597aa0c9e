// Gauss-Hermite points for the random-effects quadrature commands.
#include "engine/stats/re_quad_points.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/num_quadrature.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/syntax/parse_record.h"

XtqQuadSpec *xtq_quad_spec = nullptr;

int xtre_gh_rule(int n, double *nodes, double *weights) {
    if (n <= 0) return 0;
    double *b = gauss_hermite_nodes(n);
    if (!b) return XTQ_RC_NO_ROOT;
    // The shared routine lists nodes ascending; the family wants them
    // descending, the largest first.
    for (int j = 0; j < n; ++j) {
        nodes[j] = b[n - 1 - j];
        weights[j] = b[n + n - 1 - j];
    }
    std::free(b);
    return 0;
}

int xtre_gh_nodes() {
    const XtqQuadSpec *q = xtq_quad_spec;
    const int n = q->npoints;
    if (n <= 0) return 0;
    std::vector<double> nodes(static_cast<size_t>(n)), weights(static_cast<size_t>(n));
    if (int rc = xtre_gh_rule(n, nodes.data(), weights.data())) return rc;
    // Only rows 1..n are written, whatever the dataset holds beyond them.
    for (int j = 1; j <= n; ++j) {
        dsa_set_num(dsa_current, q->node_var, j, nodes[static_cast<size_t>(j - 1)]);
        dsa_set_num(dsa_current, q->weight_var, j, weights[static_cast<size_t>(j - 1)]);
    }
    return 0;
}

namespace {

int points_error(const char *text) {
    err_line(text, 0);
    out_flush();
    return 459;
}

}  // namespace

int getquad_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);

    const int n = opt_int(&cmd_tok, rec, "quad", 4, XTQ_DEFAULT_POINTS);
    if (n > cur_N)
        return points_error("number of quadrature points must be less than or equal to number of obs");
    if (n > XTQ_MAX_POINTS)
        return points_error("number of quadrature points must be less than or equal to 195");
    int32_t vars[3] = {};
    if (opt_varlist(&cmd_tok, rec, "avar", 4, vars, 2) != 1)
        return err_line("avar() required and must contain 1 variable", 100);
    const int32_t node_var = vars[0];
    if (opt_varlist(&cmd_tok, rec, "wvar", 4, vars, 2) != 1)
        return err_line("wvar() required and must contain 1 variable", 100);
    const int32_t weight_var = vars[0];
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    XtqQuadSpec spec;
    spec.npoints = n;
    spec.node_var = node_var;
    spec.weight_var = weight_var;
    xtq_quad_spec = &spec;
    const int rc = xtre_gh_nodes();
    xtq_quad_spec = nullptr;
    return rc;
}

int xtq_parse_varlist() {
    // An empty optional list would be taken as every variable.
    const char *first_word = tok_peek_nonblank(&cmd_tok);
    if (*first_word == '\0' || *first_word == ',' || std::strncmp(first_word, "in ", 3) == 0)
        return error(102);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars == 0) return error(102);
    opt_clear_marks(rec);
    return 0;
}

int xtq_opt_var(ParseRecord *rec, const char *name, int minabbrev) {
    int32_t v[2] = {};
    return opt_varlist(&cmd_tok, rec, name, minabbrev, v, 1) == 1 ? v[0] : 0;
}

namespace {
struct ModelWord {
    const char *word;
    int minabbrev;
    int code;
};
constexpr ModelWord kModelWords[] = {
    {"probit", 3, XTQ_PROBIT}, {"logit", 4, XTQ_LOGIT}, {"poisson", 3, XTQ_POISSON},
    {"cloglog", 3, XTQ_CLOGLOG}, {"intreg", 3, XTQ_INTREG},
};
}  // namespace

int xtq_read_model(ParseRecord *rec, bool with_intreg, int *model) {
    int n = 0;
    for (const ModelWord &m : kModelWords) {
        if (m.code == XTQ_INTREG && !with_intreg) continue;
        if (opt_switch(&cmd_tok, rec, m.word, m.minabbrev, 0) == 1) {
            ++n;
            *model = m.code;
        }
    }
    return n;
}

int xtq_flushed_error(const std::string &text, int rc) {
    err_line(text.c_str(), 0);
    out_flush();
    return rc;
}

int xtq_load_row(const char *bname, int max_cols, std::vector<double> *b) {
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (int rc = matrix_find_checked(bname, &v)) return rc;
    if (v.cols > max_cols || v.cols < 1)
        return xtq_flushed_error(std::string("could not load vector ") + bname + " ", 198);
    if (v.rows != 1) return xtq_flushed_error("rowsof(beta) not 1 ", 198);
    b->assign(static_cast<size_t>(v.cols), 0.0);
    for (int j = 0; j < v.cols; ++j) (*b)[static_cast<size_t>(j)] = matrix_elem(&v, 0, j);
    return 0;
}
