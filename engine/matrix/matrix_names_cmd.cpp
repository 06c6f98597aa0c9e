// matrix rownames, colnames, roweq, coleq, rowprefix and colprefix: new
// names, equations or equation prefixes for one side of a plain matrix from
// a list of words. Each word is read as a stripe element and stored in its
// canonical form; a short list is completed from its last word; more words
// than rows or columns is 503. On any failure the old names stay.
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
#include "engine/matrix/stripe_spec.h"
#include "engine/system/settings.h"

namespace {

enum WordKind { NONE, PLAIN, EQ_ONLY, EQ_AND_NAME };

// An element as parts, for the parser to change what a word gives.
void elem_to_spec(const StripeElem &e, MatStripeSpec *spec) {
    matstripe_spec_init(spec);
    int rc = matstripe_parse_spec(e.name.c_str(), spec, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, false);
    if (rc != 0) {
        // A name stored before it could be parsed stays as it was.
        matstripe_spec_init(spec);
        spec->continuous.assign(1, SpecContinuous{});
        spec->continuous[0].name = e.name;
    }
    spec->eq_name = e.eq;
}

StripeElem spec_to_elem(const MatStripeSpec &spec, const std::string &prefix) {
    StripeElem e;
    e.eq = spec.eq_name;
    matstripe_spec_text(spec, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &e.name, SPEC_EQ_SOURCE_SIZE);
    e.prefix = prefix;
    return e;
}

// The elements of one equation share one prefix: the last non-empty one
// given among them.
void share_prefixes(Stripe *s) {
    size_t i = 0;
    while (i < s->size()) {
        size_t j = i;
        std::string prefix;
        while (j < s->size() && (*s)[j].eq == (*s)[i].eq) {
            if (!(*s)[j].prefix.empty()) prefix = (*s)[j].prefix;
            ++j;
        }
        for (size_t k = i; k < j; ++k) (*s)[k].prefix = prefix;
        i = j;
    }
}

// Reads "name =": the matrix and its old names of one side. 1 for an empty
// list (nothing to do), 0 to go on, else the error code.
int read_head(bool columns, std::string *name, Stripe *old, int *n) {
    *name = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(name->c_str(), true)) return rc;
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (!matrix_find(name->c_str(), &v)) return err_matrix_not_found(name->c_str());
    if (tok_expect_char(&cmd_tok, '=') != 0) return error(198);
    if (*tok_peek_nonblank(&cmd_tok) == '\0') return 1;
    *n = columns ? v.cols : v.rows;
    if (stripe_get(name->c_str(), columns ? 11 : 10, old) != 0 || static_cast<int>(old->size()) != *n)
        *old = stripe_default(columns ? "c" : "r", *n);
    return 0;
}

// One word: up to the next blank outside double or compound quotes, so
// that "my eq":x stays whole.
std::string read_word() {
    if (cmd_tok.ugetflg) {
        cmd_tok.ugetflg = 0;
        return cmd_tok.token;
    }
    char *p = cmd_tok.c_ptr;
    while (*p == ' ' || *p == '\t') ++p;
    char *start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') {
        if (p[0] == '`' && p[1] == '"') {
            char *q = std::strstr(p + 2, "\"'");
            p = q != nullptr ? q + 2 : p + std::strlen(p);
        } else if (*p == '"') {
            char *q = std::strchr(p + 1, '"');
            p = q != nullptr ? q + 1 : p + std::strlen(p);
        } else {
            ++p;
        }
    }
    cmd_tok.lc_ptr = start;
    cmd_tok.c_ptr = p;
    return std::string(start, p);
}

int store_names(const std::string &name, bool columns, Stripe *fresh) {
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(503);
    share_prefixes(fresh);
    if (stripe_put(name.c_str(), columns ? 11 : 10, *fresh)) return 950;
    return out_break;
}

}  // namespace

int matrix_names_cmd(bool equations_only, bool columns) {
    std::string name;
    Stripe old, fresh;
    int n = 0;
    if (int rc = read_head(columns, &name, &old, &n)) return rc == 1 ? 0 : rc;
    WordKind last_kind = NONE;
    MatStripeSpec last;
    for (int i = 0; i < n; ++i) {
        const StripeElem &o = old[static_cast<size_t>(i)];
        MatStripeSpec spec;
        std::string w = read_word();
        if (!w.empty()) {
            const size_t colon = w.find(':');
            // "/eq" names the constant of equation eq.
            const bool eq_and_name = (colon != std::string::npos && colon + 1 < w.size() && w[colon + 1] != ' ') ||
                                     (!equations_only && w.size() > 1 && w[0] == '/');
            const bool eq_only = colon != std::string::npos && !eq_and_name;
            if (!eq_and_name) {
                elem_to_spec(o, &spec);
                if (eq_only) spec.eq_name.clear();
            }
            const int mode = colon != std::string::npos || eq_and_name ? SPEC_MODE_ELEMENT
                             : equations_only             ? SPEC_MODE_EQUATION
                                                          : SPEC_MODE_TERM;
            if (int rc = matstripe_parse_spec(w.c_str(), &spec, version_in_force, false, mode, eq_and_name))
                return rc;
            last_kind = eq_and_name ? EQ_AND_NAME : (eq_only || equations_only) ? EQ_ONLY : PLAIN;
            last = spec;
        } else if (last_kind == EQ_ONLY) {
            elem_to_spec(o, &spec);
            spec.eq_name = last.eq_name;
        } else if (last_kind == PLAIN) {
            spec = last;
            spec.eq_name = o.eq;
        } else if (last_kind == EQ_AND_NAME) {
            spec = last;
        } else {
            elem_to_spec(o, &spec);
        }
        fresh.push_back(spec_to_elem(spec, o.prefix));
    }
    return store_names(name, columns, &fresh);
}

int matrix_prefix_cmd(bool columns) {
    std::string name;
    Stripe old, fresh;
    int n = 0;
    if (int rc = read_head(columns, &name, &old, &n)) return rc == 1 ? 0 : rc;
    for (int i = 0; i < n; ++i) {
        StripeElem e = old[static_cast<size_t>(i)];
        std::string w = read_word();
        if (!w.empty() && w[0] == '"') w.erase(0, 1);
        if (!w.empty() && w.back() == '"') w.pop_back();
        if (w.size() > static_cast<size_t>(STRIPE_PREFIX_MAX)) {
            out_class = OUT_ERROR;
            out_text(columns ? "invalid matrix colprefix name\n" : "invalid matrix rowprefix name\n");
            return 198;
        }
        if (!w.empty() && w != "_") e.prefix = w;
        fresh.push_back(e);
    }
    return store_names(name, columns, &fresh);
}
