// matrix rownames, colnames, roweq and coleq: new names for one side of a
// plain matrix from a list of words. A word "eq:name" sets both parts, "eq:"
// the equation only, a plain word the name (rownames, colnames) or the
// equation (roweq, coleq). A short list is completed from its last word;
// more words than rows or columns is 503 and leaves the names unchanged.
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_cmd.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"

namespace {

enum WordKind { NONE, PLAIN, EQ_ONLY, EQ_AND_NAME };

constexpr char BLANK_ONLY[] = " ";

std::string unquote(std::string w) {
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') return w.substr(1, w.size() - 2);
    if (w.size() >= 4 && w.compare(0, 2, "`\"") == 0 && w.compare(w.size() - 2, 2, "\"'") == 0)
        return w.substr(2, w.size() - 4);
    return w;
}

int check_part(const std::string &s) {
    if (s.size() > STRIPE_NAME_MAX) return name_error(1, s.c_str());
    return 0;
}

}  // namespace

int matrix_names_cmd(bool equations_only, bool columns) {
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(name.c_str(), true)) return rc;
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (!matrix_find(name.c_str(), &v)) return err_matrix_not_found(name.c_str());
    if (int rc = tok_expect_char(&cmd_tok, '=')) {
        (void)rc;
        return error(198);
    }
    if (*tok_peek_nonblank(&cmd_tok) == '\0') return 0;
    const int n = columns ? v.cols : v.rows;
    const int kind = columns ? 11 : 10;
    Stripe old, fresh;
    if (stripe_get(name.c_str(), kind, &old) != 0 || static_cast<int>(old.size()) != n)
        old = stripe_default(columns ? "c" : "r", n);
    WordKind last_kind = NONE;
    StripeElem last;
    for (int i = 0; i < n; ++i) {
        const StripeElem &o = old[static_cast<size_t>(i)];
        StripeElem e = o;
        std::string w = tok_get(&cmd_tok, BLANK_ONLY);
        if (!w.empty()) {
            w = unquote(w);
            const size_t colon = w.find(':');
            if (!equations_only && w.size() > 1 && w[0] == '/') {
                // The constant of an equation.
                e.eq = w.substr(1);
                e.name = "_cons";
                last_kind = EQ_AND_NAME;
            } else if (colon != std::string::npos && colon + 1 < w.size() && w[colon + 1] != ' ') {
                e.eq = w.substr(0, colon);
                e.name = w.substr(colon + 1);
                last_kind = EQ_AND_NAME;
            } else if (colon != std::string::npos) {
                e.eq = w.substr(0, colon);
                last_kind = EQ_ONLY;
            } else if (equations_only) {
                e.eq = w;
                last_kind = EQ_ONLY;
            } else {
                e.name = w;
                last_kind = PLAIN;
            }
            if (e.eq == "_") e.eq.clear();
            if (check_part(e.eq) || check_part(e.name)) return 198;
            if (e.name.empty()) return error(198);
            last = e;
        } else if (last_kind == EQ_ONLY) {
            e.eq = last.eq;
        } else if (last_kind == PLAIN) {
            e.name = last.name;
        } else if (last_kind == EQ_AND_NAME) {
            e = last;
        }
        fresh.push_back(e);
    }
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(503);
    if (stripe_put(name.c_str(), kind, fresh)) return 950;
    return out_break;
}

int matrix_prefix_cmd(bool columns) {
    out_class = OUT_ERROR;
    out_text(columns ? "matrix colprefix" : "matrix rowprefix");
    out_text(" is not available");
    out_newline();
    return 199;
}
