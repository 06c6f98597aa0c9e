#include "engine/matrix/constraint_build.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/data/constraint_rows.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/system/constraint_row.h"
#include "engine/system/settings.h"

namespace {

constexpr char CNS[] = "Cns";
constexpr int NO_STRIPE = 9502;
constexpr int NO_B = 9503;
constexpr int NUM_TEXT_SIZE = 64;

struct CoefNames {
    Stripe names;
    MatrixView b;
};

int coef_names(CoefNames *c) {
    matrix_namespace = MATNS_ESTIMATION;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &c->names) != 0) return NO_STRIPE;
    if (matrix_find("_b", &c->b) == nullptr) return NO_B;
    return 0;
}

// Compiles text as a numeric expression on the command tokenizer, which is
// put back afterwards so that the caller's line stays where it was.
int compile_side(std::string text, ExprProgram *prog) {
    const Tokenizer saved = cmd_tok;
    tok_init(&cmd_tok, text.data());
    expr_prog_clear(prog);
    int rc = expr_compile_std(prog, EXPR_NUMERIC, false, false);
    if (rc == 0 && tok_peek_nonblank(&cmd_tok) != nullptr && *tok_peek_nonblank(&cmd_tok) != 0) {
        expr_prog_destroy(prog);
        rc = error(198);
    }
    cmd_tok = saved;
    return rc;
}

int add_side(std::vector<double> *row, const std::string &text, const ConstraintEst &est, bool right) {
    ExprProgram prog;
    if (int rc = compile_side(text, &prog)) return rc;
    const int rc = expr_to_constraint(row->data(), &prog, est, right);
    expr_prog_destroy(&prog);
    return rc;
}

bool blank(const std::string &s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::string number_text(double x) {
    char buf[NUM_TEXT_SIZE];
    std::string s = format_number_to(buf, "%12.0g", x);
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? s : s.substr(a);
}

std::string coef_label(const StripeElem &e, bool eqnames) {
    return eqnames && !e.eq.empty() ? "[" + e.eq + "]" + e.name : e.name;
}

std::string row_text(const MatrixView &cns, int r, const Stripe &names) {
    bool eqnames = false;
    for (const StripeElem &e : names) eqnames = eqnames || (!e.eq.empty() && e.eq != "_");
    std::string out;
    const int k = cns.cols - 1;
    for (int j = 0; j < k && j < static_cast<int>(names.size()); ++j) {
        const double c = matrix_elem(&cns, r, j);
        if (c == 0) continue;
        const double a = std::fabs(c);
        const std::string term = (a == 1 ? "" : number_text(a) + "*") + coef_label(names[static_cast<size_t>(j)], eqnames);
        if (out.empty()) out = (c < 0 ? "- " : "") + term;
        else out += (c < 0 ? " - " : " + ") + term;
    }
    if (out.empty()) out = "0";
    return out + " = " + number_text(matrix_elem(&cns, r, k));
}

}  // namespace

int cns_add_defined(const char *text) {
    const std::string t = text != nullptr ? text : "";
    const size_t start = t.find_first_not_of(" \t");
    if (start == std::string::npos || t[start] == ',') return 0;
    CoefNames c;
    if (int rc = coef_names(&c)) return rc;
    const int k = c.b.cols;
    if (k >= matsize) return error(908);
    ConstraintEst est;
    est.width = k;
    est.cols = &c.names;
    std::vector<double> row(static_cast<size_t>(k) + 1, 0.0);
    const size_t eq = t.find('=');
    if (eq != std::string::npos) {
        const std::string lhs = t.substr(0, eq), rhs = t.substr(eq + 1);
        if (blank(lhs) || blank(rhs) || rhs.find('=') != std::string::npos) return error(198);
        if (int rc = add_side(&row, lhs, est, false)) return rc;
        if (int rc = add_side(&row, rhs, est, true)) return rc;
    } else if (int rc = add_side(&row, t, est, false)) {
        return rc;
    }
    CnsAppendSpec spec;
    spec.name = CNS;
    spec.k = k;
    spec.accumulate = true;
    matrix_namespace = MATNS_ESTIMATION;
    return cns_append_row(row.data(), &spec, false);
}

int cns_show(bool post_r) {
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView cns;
    if (matrix_find(CNS, &cns) == nullptr) return 0;
    CoefNames c;
    if (int rc = coef_names(&c)) return rc;
    matrix_namespace = MATNS_ESTIMATION;
    matrix_find(CNS, &cns);
    for (int r = 0; r < cns.rows; ++r) {
        char head[NUM_TEXT_SIZE];
        std::snprintf(head, sizeof head, " (%2d)  ", r + 1);
        out_class = OUT_TEXT;
        if (out_text(head) || out_text(row_text(cns, r, c.names).c_str()) || out_newline()) return out_break;
    }
    if (post_r) {
        rresult_clear();
        rresult_set_scalar("k", cns.rows, STAMP_VISIBLE);
    }
    return 0;
}
