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

// The screen shows numbers at %9.0g, the r() texts at full %18.0g.
constexpr char SCREEN_FORMAT[] = "%9.0g";
constexpr char TEXT_FORMAT[] = "%18.0g";

std::string number_text(double x, const char *fmt) {
    char buf[NUM_TEXT_SIZE];
    std::string s = format_number_to(buf, fmt, x);
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? s : s.substr(a);
}

std::string coef_label(const StripeElem &e, bool eqnames) {
    return eqnames && !e.eq.empty() ? "[" + e.eq + "]" + e.name : e.name;
}

// "x1 - 2*x2 = 3": terms with their signs, each term followed by a blank,
// so that a row without coefficients reads "= 3".
std::string row_text(const MatrixView &cns, int r, const Stripe &names, const char *fmt) {
    bool eqnames = false;
    for (const StripeElem &e : names) eqnames = eqnames || (!e.eq.empty() && e.eq != "_");
    std::string out;
    bool any = false;
    const int k = cns.cols - 1;
    for (int j = 0; j < k && j < static_cast<int>(names.size()); ++j) {
        const double c = matrix_elem(&cns, r, j);
        if (c == 0) continue;
        const double a = std::fabs(c);
        if (c < 0) out += "-";
        else if (any) out += "+";
        out += a == 1 ? " " : " " + number_text(a, fmt) + "*";
        out += coef_label(names[static_cast<size_t>(j)], eqnames) + " ";
        any = true;
    }
    return out + "= " + number_text(matrix_elem(&cns, r, k), fmt);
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
    if (post_r) {
        // The r() form returns the rows as texts instead of showing them.
        rresult_clear();
        for (int r = 0; r < cns.rows; ++r) {
            std::string text = row_text(cns, r, c.names, TEXT_FORMAT);
            text.erase(0, text.find_first_not_of(' '));
            const std::string name = "cns" + std::to_string(r + 1);
            if (rresult_set_macro(name.c_str(), text.c_str(), static_cast<int>(text.size()))) return error(950);
        }
        rresult_set_scalar("k", cns.rows, STAMP_VISIBLE);
        return 0;
    }
    for (int r = 0; r < cns.rows; ++r) {
        char head[NUM_TEXT_SIZE];
        std::snprintf(head, sizeof head, "{p 0 7}{space 1}{text:(%2d)}{space 1}", r + 1);
        std::string text = row_text(cns, r, c.names, SCREEN_FORMAT);
        if (text[0] == '-') text = "{space 1}" + text;
        if (out_tagl(head) || out_tagl(("{res}" + text + "{p_end}\n").c_str())) return out_break;
    }
    return 0;
}
