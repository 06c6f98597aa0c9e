#include "engine/stats/wald_test.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/constraint_build.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/anova_test.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr char RR_NAME[] = "Rr";
constexpr int LINE_SIZE = 512;

struct Results {
    std::vector<double> b, V;
    std::vector<std::string> names;
    std::vector<std::string> eqs;    // equation of each column ("" for none)
    int k = 0;
};

int load_results(Results *r) {
    if (est_kind == 0) return error(301);
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView bv, vv;
    const bool hb = matrix_find("_b", &bv) != nullptr;
    const bool hv = matrix_find("VCE", &vv) != nullptr;
    matrix_namespace = saved;
    if (!hb) return error(301);
    if (!hv) return error(321);
    Stripe s;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &s) != 0) return error(301);
    r->k = bv.cols;
    if (vv.rows != r->k || vv.cols != r->k || static_cast<int>(s.size()) != r->k) return error(503);
    r->b.resize(static_cast<size_t>(r->k));
    r->V.resize(static_cast<size_t>(r->k) * static_cast<size_t>(r->k));
    matrix_view_to_dense(&bv, r->b.data());
    matrix_view_to_dense(&vv, r->V.data());
    for (const StripeElem &e : s) {
        r->names.push_back(e.name);
        r->eqs.push_back(e.eq);
    }
    return 0;
}

bool has_equations(const Results &r) {
    for (const std::string &e : r.eqs)
        if (!e.empty() && e != "_") return true;
    return false;
}

// Whether equation text (a name or "#n", counting from 1) names the
// equation of column j.
bool in_equation(const Results &r, int j, const std::string &eq) {
    if (eq.size() > 1 && eq[0] == '#' && eq.find_first_not_of("0123456789", 1) == std::string::npos) {
        int n = 0;
        for (int c = 0; c <= j; ++c)
            if (c == 0 || r.eqs[static_cast<size_t>(c)] != r.eqs[static_cast<size_t>(c - 1)]) ++n;
        return std::to_string(n) == eq.substr(1);
    }
    return r.eqs[static_cast<size_t>(j)] == eq;
}

// End of a factor-variable name that starts with a level ("2.grp",
// "1b.a#c.x"), or null when p starts no such name.
const char *fv_name_end(const char *p) {
    const char *q = p;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    if (q == p) return nullptr;
    while (*q == 'b' || *q == 'o' || *q == 'n') ++q;
    if (*q != '.' || !(std::isalpha(static_cast<unsigned char>(q[1])) || q[1] == '_')) return nullptr;
    ++q;
    while (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_' || *q == '.' || *q == '#') ++q;
    return q;
}

// A coefficient name without its base and omitted marks, so that "2.grp"
// finds the posted "2o.grp" and "1.grp" the posted "1b.grp".
std::string without_marks(const std::string &name) {
    std::string out;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('#', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        const size_t dot = part.find('.');
        if (dot != std::string::npos) {
            std::string op = part.substr(0, dot);
            size_t k = 0;
            while (k < op.size() && std::isdigit(static_cast<unsigned char>(op[k]))) ++k;
            std::string kept = op.substr(0, k);
            for (size_t i = k; i < op.size(); ++i)
                if (!(op[i] == 'b' || op[i] == 'o' || (op[i] == 'n' && k > 0))) kept += op[i];
            part = kept.empty() ? part.substr(dot + 1) : kept + part.substr(dot);
        }
        if (start) out += "#";
        out += part;
        start = end + 1;
    }
    return out;
}

// The hypothesis text as tokens: names, numbers and single characters.
struct Lexer {
    explicit Lexer(const char *text) : p(text) {}
    const char *p;
    std::string tok;
    bool number = false;
    double value = 0;

    bool next() {
        while (*p == ' ' || *p == '\t') ++p;
        tok.clear();
        number = false;
        if (*p == '\0') return false;
        if (const char *e = fv_name_end(p)) {
            tok.assign(p, e);
            p = e;
        } else if (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))) {
            char *end = nullptr;
            value = std::strtod(p, &end);
            tok.assign(p, static_cast<size_t>(end - p));
            p = end;
            number = true;
        } else if (std::isalpha(static_cast<unsigned char>(*p)) || *p == '_') {
            const char *s = p;
            while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '.' || *p == '#') ++p;
            tok.assign(s, p);
        } else {
            tok.assign(1, *p++);
        }
        return true;
    }
    const char *peek_char() {
        while (*p == ' ' || *p == '\t') ++p;
        return p;
    }
};

// The column of name, within equation eq when eq is not null.
int name_column(const Results &r, const std::string &name, const std::string *eq = nullptr) {
    auto take = [&](int j) { return eq == nullptr || in_equation(r, j, *eq); };
    for (int j = 0; j < r.k; ++j)
        if (take(j) && r.names[static_cast<size_t>(j)] == name) return j;
    if (name.find('.') != std::string::npos) {
        const std::string plain = without_marks(name);
        for (int j = 0; j < r.k; ++j)
            if (take(j) && without_marks(r.names[static_cast<size_t>(j)]) == plain) return j;
    }
    int hit = -1;
    for (int j = 0; j < r.k; ++j)
        if (take(j) && r.names[static_cast<size_t>(j)].compare(0, name.size(), name) == 0) {
            if (hit >= 0) return -1;
            hit = j;
        }
    return hit;
}

int not_found(const std::string &name) {
    char line[LINE_SIZE];
    std::snprintf(line, sizeof line, "%s not found", name.c_str());
    return err_line(line, 111);
}

// One side of an equation into row (k coefficient columns and the constant
// in column k), with sign +1 or -1. Stops before "=", ")" or the end.
int linear_form(Lexer *lx, const Results &r, double sign, std::vector<double> *row) {
    bool first = true;
    for (;;) {
        const char c = *lx->peek_char();
        if (c == '\0' || c == '=' || c == ')') return first ? error(198) : 0;
        double s = sign;
        if (c == '+' || c == '-') {
            lx->next();
            if (lx->tok == "-") s = -s;
        } else if (!first) {
            return error(198);
        }
        first = false;
        if (!lx->next()) return error(198);
        double mult = 1;
        if (lx->number) {
            mult = lx->value;
            if (*lx->peek_char() != '*') {
                (*row)[static_cast<size_t>(r.k)] -= s * mult;
                continue;
            }
            lx->next();
            if (!lx->next()) return error(198);
        }
        std::string name = lx->tok;
        std::string eq;
        bool with_eq = false;
        if (name == "[") {
            // [eq]name, [eq]_b[name]
            with_eq = true;
            while (lx->next() && lx->tok != "]") eq += lx->tok;
            if (lx->tok != "]" || eq.empty() || !lx->next()) return error(198);
            name = lx->tok;
        }
        if (name == "_b" || name == "_coef") {
            if (!lx->next() || lx->tok != "[" || !lx->next()) return error(198);
            name = lx->tok;
            if (!with_eq && *lx->peek_char() == ':') {
                // _b[eq:name]
                lx->next();
                eq = name;
                with_eq = true;
                if (!lx->next()) return error(198);
                name = lx->tok;
            }
            if (!lx->next() || lx->tok != "]") return error(198);
        } else if (lx->number || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_' ||
                                   name.find('.') != std::string::npos)) {  // 6.cyl is a name
            return error(198);
        }
        if (*lx->peek_char() == '*') {
            lx->next();
            if (!lx->next() || !lx->number) return error(198);
            mult *= lx->value;
        }
        if (with_eq) {
            bool known = false;
            for (int j = 0; j < r.k && !known; ++j) known = in_equation(r, j, eq);
            if (!known) return err_equation_not_found(eq.c_str());
        }
        const int j = name_column(r, name, with_eq ? &eq : nullptr);
        if (j < 0) return not_found(with_eq ? "[" + eq + "]" + name : name);
        (*row)[static_cast<size_t>(j)] += s * mult;
    }
}

int equation(Lexer *lx, const Results &r, std::vector<double> *rows) {
    std::vector<double> row(static_cast<size_t>(r.k) + 1, 0.0);
    if (int rc = linear_form(lx, r, 1, &row)) return rc;
    if (*lx->peek_char() == '=') {
        lx->next();
        if (int rc = linear_form(lx, r, -1, &row)) return rc;
    }
    // The right-hand side holds minus the constants gathered on the left.
    rows->insert(rows->end(), row.begin(), row.end());
    return 0;
}

bool is_coef_list(const char *text) {
    for (const char *p = text; *p; ++p)
        if (std::strchr("=()+*-", *p)) return false;
    return true;
}

int build_rows(const char *text, const Results &r, std::vector<double> *rows) {
    Lexer lx(text);
    if (is_coef_list(text)) {
        while (lx.next()) {
            std::string name = lx.tok;
            if (lx.number || name == "-") return error(198);
            const int j = name_column(r, name);
            if (j < 0) return not_found(name);
            std::vector<double> row(static_cast<size_t>(r.k) + 1, 0.0);
            row[static_cast<size_t>(j)] = 1;
            rows->insert(rows->end(), row.begin(), row.end());
        }
        return rows->empty() ? error(198) : 0;
    }
    if (*lx.peek_char() != '(') return equation(&lx, r, rows);
    while (*lx.peek_char() == '(') {
        lx.next();
        if (int rc = equation(&lx, r, rows)) return rc;
        if (!lx.next() || lx.tok != ")") return error(198);
    }
    return *lx.peek_char() == '\0' ? 0 : error(198);
}

std::string trimmed(const char *fmt, double x) {
    char buf[FMT_RESULT_MAX + 1];
    std::string s = format_number_to(buf, fmt, x);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

void list_rows(const std::vector<double> &rows, int q, const Results &r) {
    const size_t w = static_cast<size_t>(r.k) + 1;
    const bool eqnames = has_equations(r);
    out_class = OUT_TEXT;
    out_newline();
    for (int i = 0; i < q; ++i) {
        char lead[64];
        std::snprintf(lead, sizeof lead, "{p 0 7}{space 1}{text:(%2d)}{space 1}", i + 1);
        out_class = OUT_TEXT;
        out_tagl(lead);
        out_class = OUT_RESULT;
        std::string line;
        bool first = true;
        for (int j = 0; j < r.k; ++j) {
            const double c = rows[static_cast<size_t>(i) * w + static_cast<size_t>(j)];
            if (c == 0) continue;
            if (c < 0) line += first ? "{space 1}-" : "-";
            else if (!first) line += "+";
            const bool unit = std::fabs(c) == 1;
            if (!unit) line += " " + trimmed("%9.0g", std::fabs(c)) + "*";
            else line += " ";
            const std::string &eq = r.eqs[static_cast<size_t>(j)];
            line += (eqnames && !eq.empty() ? "[" + eq + "]" : std::string()) + r.names[static_cast<size_t>(j)] + " ";
            first = false;
        }
        line += "= " + trimmed("%9.0g", rows[static_cast<size_t>(i) * w + static_cast<size_t>(r.k)]);
        out_tagl(line.c_str());
        out_tagl("{p_end}\n");
    }
}

// R V R' (q x q).
std::vector<double> rvr(const std::vector<double> &R, int q, const double *V, int k) {
    const size_t K = static_cast<size_t>(k), Q = static_cast<size_t>(q);
    std::vector<double> RV(Q * K, 0.0), A(Q * Q, 0.0);
    for (size_t i = 0; i < Q; ++i)
        for (size_t m = 0; m < K; ++m) {
            const double c = R[i * K + m];
            if (c == 0) continue;
            for (size_t j = 0; j < K; ++j) RV[i * K + j] += c * V[m * K + j];
        }
    for (size_t i = 0; i < Q; ++i)
        for (size_t l = 0; l <= i; ++l) {
            double t = 0;
            for (size_t j = 0; j < K; ++j) t += RV[i * K + j] * R[l * K + j];
            A[i * Q + l] = A[l * Q + i] = t;
        }
    return A;
}

}  // namespace

int wald_quadratic(const std::vector<double> &R, const std::vector<double> &r, int q, const double *b,
                   const double *V, int k, double *W, int *rank, std::vector<uint8_t> *dropped) {
    const size_t K = static_cast<size_t>(k), Q = static_cast<size_t>(q);
    std::vector<double> v(Q);
    for (size_t i = 0; i < Q; ++i) {
        double s = r[i];
        for (size_t j = 0; j < K; ++j) s -= R[i * K + j] * b[j];
        v[i] = s;
    }
    std::vector<double> A = rvr(R, q, V, k);
    if (q > 0)
        if (int rc = sweep_invert_ld(A.data(), q, 0, q - 1, nullptr, -1)) return rc;
    dropped->assign(Q, 0);
    *rank = 0;
    double w = 0;
    for (size_t i = 0; i < Q; ++i) {
        if (A[i * Q + i] == 0) {
            (*dropped)[i] = 1;
            continue;
        }
        ++*rank;
        for (size_t l = 0; l < Q; ++l) w += v[i] * A[i * Q + l] * v[l];
    }
    *W = w;
    return 0;
}

void wald_test_model(const double *b, const double *V, int k, bool has_cons, double *W, int *rank) {
    const int p = has_cons ? k - 1 : k;
    std::vector<double> R, r;
    int q = 0;
    for (int j = 0; j < p; ++j) {
        if (!(V[static_cast<size_t>(j) * static_cast<size_t>(k) + static_cast<size_t>(j)] > 0)) continue;
        std::vector<double> row(static_cast<size_t>(k), 0.0);
        row[static_cast<size_t>(j)] = 1;
        R.insert(R.end(), row.begin(), row.end());
        r.push_back(0);
        ++q;
    }
    std::vector<uint8_t> dropped;
    *W = system_missing;
    *rank = 0;
    if (q == 0) return;
    if (wald_quadratic(R, r, q, b, V, k, W, rank, &dropped) != 0) *W = system_missing;
}

namespace {

struct TestOpts {
    bool accumulate = false, notest = false, constant = false, common = false, minimum = false;
    std::string matvlc;
};

bool word_is(const std::string &w, const char *full, size_t min) {
    return w.size() >= min && w.size() <= std::strlen(full) && std::string(full).compare(0, w.size(), w) == 0;
}

int read_options(const char *text, TestOpts *o) {
    Lexer lx(text);
    while (lx.next()) {
        if (word_is(lx.tok, "accumulate", 1)) o->accumulate = true;
        else if (word_is(lx.tok, "notest", 3)) o->notest = true;
        else if (word_is(lx.tok, "constant", 4)) o->constant = true;
        else if (word_is(lx.tok, "common", 3)) o->common = true;
        else if (word_is(lx.tok, "minimum", 3)) o->minimum = true;
        else if (word_is(lx.tok, "matvlc", 6)) {
            std::string name;
            if (!lx.next() || lx.tok != "(" || !lx.next()) return err_line("option matvlc() incorrectly specified", 198);
            name = lx.tok;
            if (!lx.next() || lx.tok != ")") return err_line("option matvlc() incorrectly specified", 198);
            if (int rc = name_check(name.c_str(), true)) return rc;
            o->matvlc = name;
        } else {
            char line[LINE_SIZE];
            std::snprintf(line, sizeof line, "option %s not allowed", lx.tok.c_str());
            return err_line(line, 198);
        }
    }
    return 0;
}

// Whether text is one of the bracket forms ([eq], [eq]: list, [eq1=eq2]
// ...) or a list with [eq] prefixes: no "=" outside the leading brackets.
bool bracket_form(const std::string &text) {
    const size_t s = text.find_first_not_of(" \t");
    if (s == std::string::npos || text.find('[') == std::string::npos) return false;
    size_t from = s;
    if (text[s] == '[') {
        const size_t close = text.find(']', s);
        if (close == std::string::npos) return true;
        from = close;
    }
    return text.find('=', from) == std::string::npos;
}

// minimum: the coefficients that take part in the test, those whose
// variance is not a combination of the variance of the coefficients the
// hypothesis leaves out (these are swept first).
int participating(const Results &res, const std::vector<double> &R, int q, std::vector<uint8_t> *take) {
    const size_t K = static_cast<size_t>(res.k);
    std::vector<int> order;
    for (size_t j = 0; j < K; ++j) {
        bool zero = true;
        for (size_t i = 0; i < static_cast<size_t>(q) && zero; ++i) zero = R[i * K + j] == 0;
        if (zero) order.push_back(static_cast<int>(j));
    }
    order.push_back(-1);
    std::vector<double> A = res.V;
    const int saved = sweep_order_mode;
    sweep_order_mode = 1;
    const int rc = sweep_invert_ld(A.data(), res.k, 0, res.k - 1, order.data(), -1);
    sweep_order_mode = saved;
    if (rc) return rc;
    take->assign(K, 0);
    for (size_t j = 0; j < K; ++j) (*take)[j] = A[j * K + j] != 0;
    return 0;
}

}  // namespace

int test_cmd(int anova) {
    if (int rc = 0; anova_test_route(anova, &rc)) return rc;
    rresult_reset();
    Results res;
    if (int rc = load_results(&res)) return rc;
    std::string text = cmd_tok.c_ptr ? cmd_tok.c_ptr : "";
    TestOpts opts;
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        if (int rc = read_options(text.c_str() + comma + 1, &opts)) return rc;
        text.resize(comma);
    }
    const bool accumulate = opts.accumulate, notest = opts.notest;
    std::vector<double> rows;
    const size_t w = static_cast<size_t>(res.k) + 1;
    if (accumulate) {
        const int saved = matrix_namespace;
        matrix_namespace = MATNS_ESTIMATION;
        MatrixView rr;
        if (matrix_find(RR_NAME, &rr) && rr.cols == res.k + 1) {
            rows.resize(static_cast<size_t>(rr.rows) * w);
            matrix_view_to_dense(&rr, rows.data());
        }
        matrix_namespace = saved;
    }
    if (bracket_form(text) || (has_equations(res) && is_coef_list(text.c_str()))) {
        std::vector<std::vector<double>> built;
        const int saved = matrix_namespace;
        const int rc = cns_list_rows(text.c_str(), opts.constant, opts.common, &built);
        matrix_namespace = saved;
        if (rc) return rc;
        for (const std::vector<double> &row : built) rows.insert(rows.end(), row.begin(), row.end());
    } else if (int rc = build_rows(text.c_str(), res, &rows)) {
        return rc;
    }
    const int q = static_cast<int>(rows.size() / w);
    {
        const int saved = matrix_namespace;
        matrix_namespace = MATNS_ESTIMATION;
        const bool ok = matrix_put_dense(RR_NAME, rows.data(), q, res.k + 1) != nullptr;
        matrix_namespace = saved;
        if (!ok) return error(950);
    }
    list_rows(rows, q, res);
    if (notest) return 0;
    std::vector<double> R(static_cast<size_t>(q) * static_cast<size_t>(res.k)), r(static_cast<size_t>(q));
    for (int i = 0; i < q; ++i) {
        for (int j = 0; j < res.k; ++j)
            R[static_cast<size_t>(i) * static_cast<size_t>(res.k) + static_cast<size_t>(j)] =
                rows[static_cast<size_t>(i) * w + static_cast<size_t>(j)];
        r[static_cast<size_t>(i)] = rows[static_cast<size_t>(i) * w + static_cast<size_t>(res.k)];
    }
    std::vector<double> V = res.V;
    if (opts.minimum) {
        std::vector<uint8_t> take;
        if (int rc = participating(res, R, q, &take)) return rc;
        const size_t K = static_cast<size_t>(res.k);
        for (size_t a = 0; a < K; ++a)
            for (size_t c = 0; c < K; ++c)
                if (!take[a] || !take[c]) V[a * K + c] = 0;
    }
    if (!opts.matvlc.empty()) {
        const std::vector<double> A = rvr(R, q, V.data(), res.k);
        const int saved = matrix_namespace;
        matrix_namespace = MATNS_PLAIN;
        const bool ok = matrix_put_dense(opts.matvlc.c_str(), A.data(), q, q) != nullptr;
        matrix_namespace = saved;
        if (!ok) return error(950);
    }
    double W = 0;
    int rank = 0;
    std::vector<uint8_t> dropped;
    if (int rc = wald_quadratic(R, r, q, res.b.data(), V.data(), res.k, &W, &rank, &dropped)) return rc;
    int ndrop = 0;
    for (int i = 0; i < q; ++i) {
        if (!dropped[static_cast<size_t>(i)]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "Constraint %d dropped\n", i + 1);
        out_spaces(7);
        out_class = OUT_TEXT;
        out_text(line);
        char name[32];
        std::snprintf(name, sizeof name, "dropped_%d", ++ndrop);
        rresult_set_scalar(name, i + 1, 0);
    }
    rresult_set_scalar("drop", ndrop > 0 ? 1 : 0, 0);
    const double dfr_e = eresult_get_double_or("df_r", system_missing);
    const bool f_form = dfr_e < system_missing;
    const double dfr = f_form ? std::floor(dfr_e + 0.5) : -1;
    if (rank == 0) {
        rresult_set_scalar("df", 0, 0);
        if (f_form) {
            rresult_set_scalar("df_r", dfr, 0);
            rresult_set_scalar("F", system_missing, 0);
        } else {
            rresult_set_scalar("chi2", system_missing, 0);
        }
        rresult_set_scalar("p", system_missing, 0);
        return 0;
    }
    char buf[64], nb[FMT_RESULT_MAX + 1];
    out_class = OUT_TEXT;
    out_newline();
    double p;
    if (f_form) {
        const double F = W / rank;
        p = dfr > 0 ? f_tail(F, rank, dfr) : system_missing;
        std::snprintf(buf, sizeof buf, "       F(%3d,%6.0f) =", rank, dfr);
        out_text(buf);
        out_class = OUT_RESULT;
        out_text(format_number_to(nb, "%8.2f", F));
        out_class = OUT_TEXT;
        out_newline();
        out_text("            Prob > F =");
        rresult_set_scalar("df_r", dfr, 0);
        rresult_set_scalar("F", F, 0);
        legacy_result_slots[5] = dfr;
        legacy_result_slots[6] = F;
    } else {
        p = chi2_tail(W, rank);
        std::snprintf(buf, sizeof buf, "           chi2(%3d) =", rank);
        out_text(buf);
        out_class = OUT_RESULT;
        out_text(format_number_to(nb, "%8.2f", W));
        out_class = OUT_TEXT;
        out_newline();
        out_text("         Prob > chi2 =");
        rresult_set_scalar("chi2", W, 0);
        legacy_result_slots[6] = W;
    }
    out_class = OUT_RESULT;
    out_text(format_number_to(nb, "%10.4f", p));
    out_class = OUT_TEXT;
    out_newline();
    rresult_set_scalar("df", rank, 0);
    rresult_set_scalar("p", p, 0);
    legacy_result_slots[3] = rank;
    return out_break;
}
