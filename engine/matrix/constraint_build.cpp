#include "engine/matrix/constraint_build.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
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


// How a constraint text without a linear equation reads: a list of
// coefficients each set to 0 ("x1 [eq]x2"), all of an equation ("[eq]"),
// or their equality across two equations ("[eq1=eq2]", "[eq1=eq2]: x").
enum SpecKind { SPEC_MALFORMED = 0, SPEC_EQUATION = 1, SPEC_LIST = 2, SPEC_EQ_ALL = 3, SPEC_EQ_LIST = 4,
                SPEC_EQ_PAIR_ALL = 5, SPEC_EQ_PAIR_LIST = 6, SPEC_EMPTY = 7 };

SpecKind spec_kind(std::string *text) {
    std::string &t = *text;
    for (size_t p = t.find("=="); p != std::string::npos; p = t.find("==", p + 1)) t[p + 1] = ' ';
    const size_t s = t.find_first_not_of(" \t");
    if (s == std::string::npos || t[s] == ',') return SPEC_EMPTY;
    if (t[s] != '[') return t.find('=', s) != std::string::npos ? SPEC_EQUATION : SPEC_LIST;
    const size_t close = t.find(']', s);
    if (close == std::string::npos) return SPEC_MALFORMED;
    const bool pair = t.find('=', s) < close;
    if (t.find('=', close) != std::string::npos) return SPEC_EQUATION;
    const size_t n = t.find_first_not_of(" \t", close + 1);
    if (n != std::string::npos && t[n] == ':') return pair ? SPEC_EQ_PAIR_LIST : SPEC_EQ_LIST;
    if (n == std::string::npos || t[n] == ',') return pair ? SPEC_EQ_PAIR_ALL : SPEC_EQ_ALL;
    return SPEC_LIST;
}

struct EqSpan {
    std::string name;
    int begin;
    int end;
};

std::vector<EqSpan> equation_spans(const Stripe &names, int k) {
    std::vector<EqSpan> spans;
    for (int j = 0; j < k && j < static_cast<int>(names.size()); ++j) {
        const std::string &eq = names[static_cast<size_t>(j)].eq;
        if (spans.empty() || spans.back().name != eq) spans.push_back({eq, j, j + 1});
        else spans.back().end = j + 1;
    }
    return spans;
}

std::string trim(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The index of equation name ("#n" counts from 1); 303 reported when absent.
int equation_index(const std::string &raw, const std::vector<EqSpan> &spans, int *index) {
    const std::string name = trim(raw);
    if (name.empty()) return error(198);
    int n = 0;
    if (name[0] == '#' && name.size() > 1 && name.find_first_not_of("0123456789", 1) == std::string::npos &&
        text_to_int_strict(name.c_str() + 1, &n) == 0) {
        if (n >= 1 && n <= static_cast<int>(spans.size())) {
            *index = static_cast<int>(n - 1);
            return 0;
        }
    }
    for (size_t e = 0; e < spans.size(); ++e)
        if (spans[e].name == name) {
            *index = static_cast<int>(e);
            return 0;
        }
    return err_equation_not_found(name.c_str());
}

// The column of coefficient name within span e: exact, else the one name it
// abbreviates; -1 when none.
int find_in_span(const Stripe &names, const EqSpan &e, const std::string &name) {
    int found = -1, prefixed = 0;
    for (int j = e.begin; j < e.end; ++j) {
        const std::string &n = names[static_cast<size_t>(j)].name;
        if (n == name) return j;
        if (n.compare(0, name.size(), name) == 0) {
            found = j;
            ++prefixed;
        }
    }
    return prefixed == 1 ? found : -1;
}

int coef_not_found(const EqSpan &e, const std::string &name) {
    const std::string text = e.name.empty() || e.name == "_" ? name : "[" + e.name + "]" + name;
    return err_not_found(text.c_str());
}

// Reads "[eq]" or "[eq1=eq2]" at text[*pos]: the indexes (-1 when absent).
int read_bracket(const std::string &t, size_t *pos, const std::vector<EqSpan> &spans, int *eq1, int *eq2) {
    *eq1 = *eq2 = -1;
    const size_t close = t.find(']', *pos);
    if (close == std::string::npos) return error(198);
    const std::string inside = t.substr(*pos + 1, close - *pos - 1);
    const size_t eq = inside.find('=');
    if (int rc = equation_index(inside.substr(0, eq), spans, eq1)) return rc;
    if (eq != std::string::npos)
        if (int rc = equation_index(inside.substr(eq + 1), spans, eq2)) return rc;
    *pos = close + 1;
    return 0;
}

using Rows = std::vector<std::vector<double>>;

void add_unit_row(Rows *rows, int k, int col, int minus_col) {
    std::vector<double> row(static_cast<size_t>(k) + 1, 0.0);
    row[static_cast<size_t>(col)] = 1;
    if (minus_col >= 0) row[static_cast<size_t>(minus_col)] = minus_col == col ? 0 : -1;
    rows->push_back(std::move(row));
}

// [eq] or [eq1=eq2]: every coefficient of eq1 but _cons (with constant,
// _cons too; with common, only those that eq2 has as well).
int rows_equation_all(const std::string &t, size_t pos, const Stripe &names, const std::vector<EqSpan> &spans,
                      int k, Rows *rows, bool constant = false, bool common = false) {
    int eq1 = -1, eq2 = -1;
    if (int rc = read_bracket(t, &pos, spans, &eq1, &eq2)) return rc;
    const std::string rest = trim(t.substr(pos));
    if (!rest.empty() && rest[0] != ',') return error(198);
    const EqSpan &a = spans[static_cast<size_t>(eq1)];
    if (eq2 >= 0) {
        const EqSpan &b = spans[static_cast<size_t>(eq2)];
        if (!common && a.end - a.begin != b.end - b.begin) {
            out_class = OUT_ERROR;
            out_tagl("{p}variables differ between equations{break}\n");
            out_tagl("(to test equality of coefficients in common, specify option {bf:common})\n");
            out_tagl("{p_end}\n");
            return 111;
        }
    }
    for (int j = a.begin; j < a.end; ++j) {
        const std::string &name = names[static_cast<size_t>(j)].name;
        if (name == "_cons" && !constant) continue;
        int other = -1;
        if (eq2 >= 0) {
            const EqSpan &b = spans[static_cast<size_t>(eq2)];
            other = find_in_span(names, b, name);
            if (other < 0 && common) continue;
            if (other < 0) return coef_not_found(b, name);
        }
        add_unit_row(rows, k, j, other);
    }
    return 0;
}

// Lists of references: "x [eq]y _b[z]" or, after "[eq]:" / "[eq1=eq2]:",
// plain names.
int rows_list(const std::string &t, SpecKind kind, const Stripe &names, const std::vector<EqSpan> &spans, int k,
              Rows *rows) {
    size_t pos = t.find_first_not_of(" \t");
    int eq1 = -1, eq2 = -1;
    if (kind != SPEC_LIST) {
        if (int rc = read_bracket(t, &pos, spans, &eq1, &eq2)) return rc;
        pos = t.find(':', pos) + 1;
    }
    while (true) {
        pos = t.find_first_not_of(" \t", pos);
        if (pos == std::string::npos || t[pos] == ',') return 0;
        int prefix = -1, unused = -1;
        if (t[pos] == '[') {
            if (kind != SPEC_LIST) return error(198);
            if (int rc = read_bracket(t, &pos, spans, &prefix, &unused)) return rc;
            if (unused >= 0) return error(198);
        }
        size_t end = t.find_first_of(" \t,[", pos);
        if (end == std::string::npos) end = t.size();
        std::string name = t.substr(pos, end - pos);
        pos = end;
        if ((name == "_b" || name == "_coef") && pos < t.size() && t[pos] == '[') {
            const size_t close = t.find(']', pos);
            if (close == std::string::npos) return error(198);
            name = trim(t.substr(pos + 1, close - pos - 1));
            pos = close + 1;
            const size_t colon = name.find(':');
            if (colon != std::string::npos) {
                if (prefix >= 0 || kind != SPEC_LIST) return error(198);
                if (int rc = equation_index(name.substr(0, colon), spans, &prefix)) return rc;
                name = trim(name.substr(colon + 1));
            }
        }
        if (name.empty()) return error(198);
        if (kind != SPEC_LIST) {
            const EqSpan &a = spans[static_cast<size_t>(eq1)];
            const int col = find_in_span(names, a, name);
            if (col < 0) return coef_not_found(a, name);
            int other = -1;
            if (eq2 >= 0) {
                const EqSpan &b = spans[static_cast<size_t>(eq2)];
                other = find_in_span(names, b, name);
                if (other < 0) return coef_not_found(b, name);
            }
            add_unit_row(rows, k, col, other);
            continue;
        }
        if (prefix >= 0) {
            const EqSpan &a = spans[static_cast<size_t>(prefix)];
            const int col = find_in_span(names, a, name);
            if (col < 0) return coef_not_found(a, name);
            add_unit_row(rows, k, col, -1);
            continue;
        }
        // Without a prefix the name is constrained in every equation that
        // has it; a one-equation model must have it.
        bool any = false;
        for (const EqSpan &e : spans) {
            const int col = find_in_span(names, e, name);
            if (col < 0) continue;
            add_unit_row(rows, k, col, -1);
            any = true;
        }
        if (!any) return coef_not_found(spans.size() == 1 ? spans[0] : EqSpan{"", 0, 0}, name);
    }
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
    std::string spec = t;
    const SpecKind kind = spec_kind(&spec);
    Rows rows;
    if (kind == SPEC_EMPTY) return 0;
    if (kind == SPEC_MALFORMED) return error(198);
    if (kind == SPEC_EQUATION) {
        std::vector<double> row(static_cast<size_t>(k) + 1, 0.0);
        const size_t eq = spec.find('=');
        const std::string lhs = spec.substr(0, eq), rhs = spec.substr(eq + 1);
        if (blank(lhs) || blank(rhs) || rhs.find('=') != std::string::npos) return error(198);
        if (int rc = add_side(&row, lhs, est, false)) return rc;
        if (int rc = add_side(&row, rhs, est, true)) return rc;
        rows.push_back(std::move(row));
    } else {
        const std::vector<EqSpan> spans = equation_spans(c.names, k);
        if (spans.empty()) return error(302);
        const int rc = kind == SPEC_EQ_ALL || kind == SPEC_EQ_PAIR_ALL
                           ? rows_equation_all(spec, spec.find('['), c.names, spans, k, &rows)
                           : rows_list(spec, kind, c.names, spans, k, &rows);
        if (rc != 0) return rc;
        if (rows.empty()) return error(302);
    }
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView existing;
    if (matrix_find(CNS, &existing) != nullptr && existing.rows + static_cast<int>(rows.size()) > matsize)
        return error(908);
    CnsAppendSpec append;
    append.name = CNS;
    append.k = k;
    append.accumulate = true;
    for (const std::vector<double> &row : rows)
        if (int rc = cns_append_row(row.data(), &append, false)) return rc;
    return 0;
}

int cns_list_rows(const char *text, bool constant, bool common, std::vector<std::vector<double>> *rows) {
    CoefNames c;
    if (int rc = coef_names(&c)) return rc;
    const int k = c.b.cols;
    if (k >= matsize) return error(908);
    std::string spec = text != nullptr ? text : "";
    const SpecKind kind = spec_kind(&spec);
    if (kind == SPEC_MALFORMED || kind == SPEC_EQUATION || kind == SPEC_EMPTY) return error(198);
    const std::vector<EqSpan> spans = equation_spans(c.names, k);
    if (spans.empty()) return error(302);
    const int rc = kind == SPEC_EQ_ALL || kind == SPEC_EQ_PAIR_ALL
                       ? rows_equation_all(spec, spec.find('['), c.names, spans, k, rows, constant, common)
                       : rows_list(spec, kind, c.names, spans, k, rows);
    if (rc != 0) return rc;
    return rows->empty() ? error(302) : 0;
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
