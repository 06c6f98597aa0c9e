#include "engine/matrix/stripe_lookup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/interp/errors.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/matrix/stripe_info.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int RC_NOT_FOUND = 111;
constexpr int RC_BAD_NUMBER = 198;
constexpr int RC_NO_EQUATION = 303;
constexpr int NO_MATCH = 1;

// The equations of a stripe as (name, first element); a stripe without
// elements has none.
std::vector<std::pair<std::string, int>> equations(const Stripe &s) {
    std::vector<std::pair<std::string, int>> out;
    for (size_t i = 0; i < s.size(); ++i)
        if (i == 0 || s[i].eq != s[i - 1].eq) out.emplace_back(s[i].eq, static_cast<int>(i));
    return out;
}

// The variance forms of an equation name ("var(e.y)", "cov(x,y)", ...),
// read as the element text inside the parentheses.
bool variance_form(const std::string &name, MatStripeSpec *spec) {
    static constexpr const char *PREFIXES[] = {"corr(", "sd(", "var(", "cov("};
    if (name.size() >= static_cast<size_t>(SPEC_EQ_SOURCE_SIZE) || name.empty() || name.back() != ')') return false;
    for (const char *p : PREFIXES) {
        const size_t n = std::strlen(p);
        if (name.compare(0, n, p) != 0) continue;
        std::string inside = name.substr(n, name.size() - n - 1);
        for (char &c : inside)
            if (c == ',') c = '*';
        return matstripe_parse_spec(inside.c_str(), spec, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true) == 0;
    }
    return false;
}

int equation_names_compare(const std::string &cand, const std::string &pat, int mode) {
    MatStripeSpec a, b;
    const bool va = variance_form(cand, &a), vb = variance_form(pat, &b);
    if (va && vb) return matstripe_spec_compare(a, b, mode, true);
    return stripe_text_compare(cand.c_str(), pat.c_str(), mode);
}

int equation_compare(const MatStripeSpec &cand, const MatStripeSpec &pat, int mode) {
    if (cand.eq_value < system_missing && pat.eq_value < system_missing && cand.eq_value == pat.eq_value) return 0;
    if (pat.eq_name.empty()) return mode == STRIPE_MATCH_EXACT && !cand.eq_name.empty() ? NO_MATCH : 0;
    if (cand.eq_name.empty()) return stripe_text_compare("_", pat.eq_name.c_str(), mode);
    return equation_names_compare(cand.eq_name, pat.eq_name, mode);
}

bool op_equal(const std::string &a, const std::string &b) { return a == b; }

bool name_match(const std::string &cand, const std::string &pat, int mode) {
    return stripe_text_compare(cand.c_str(), pat.c_str(), mode) == 0;
}

bool factor_match(const SpecFactor &c, const SpecFactor &p, int mode) {
    return op_equal(c.op, p.op) && name_match(c.name, p.name, mode) && c.level == p.level &&
           (p.base == 0 || c.base != 0) && c.coding == p.coding && c.subid == p.subid;
}

bool continuous_match(const SpecContinuous &c, const SpecContinuous &p, int mode) {
    return c.e == p.e && op_equal(c.op, p.op) && name_match(c.name, p.name, mode);
}

bool latent_match(const SpecLatent &c, const SpecLatent &p, int mode) {
    if (c.path.size() != p.path.size() || !op_equal(c.op, p.op) || !name_match(c.name, p.name, mode)) return false;
    for (size_t i = 0; i < p.path.size(); ++i)
        if (!name_match(c.path[i], p.path[i], mode)) return false;
    return true;
}

// Members match in any order, each candidate member used once; a search
// with backtracking, as members are few.
template <class T, class Match>
bool members_match(const std::vector<T> &cand, const std::vector<T> &pat, Match match, size_t k,
                   std::vector<bool> *used) {
    if (k == pat.size()) return true;
    for (size_t j = 0; j < cand.size(); ++j) {
        if ((*used)[j] || !match(cand[j], pat[k])) continue;
        (*used)[j] = true;
        if (members_match(cand, pat, match, k + 1, used)) return true;
        (*used)[j] = false;
    }
    return false;
}

template <class T, class Match>
bool all_members_match(const std::vector<T> &cand, const std::vector<T> &pat, Match match) {
    std::vector<bool> used(cand.size(), false);
    return members_match(cand, pat, match, 0, &used);
}

bool equation_only(const MatStripeSpec &spec) {
    if (spec.kind != SPEC_PLAIN) return false;
    return spec.continuous.empty() || (spec.continuous[0].name.empty() && spec.continuous[0].op.empty());
}

int report_missing_element(const char *text, const char *what) {
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_tagl("{bf}");
    out_text(text);
    out_tagl("{sf} ");
    out_text(what);
    out_newline();
    return RC_NOT_FOUND;
}

}  // namespace

int stripe_text_compare(const char *cand, const char *pat, int mode) {
    const bool pat_absent = pat == nullptr || pat[0] == '\0';
    const bool cand_absent = cand == nullptr || cand[0] == '\0';
    if (mode == STRIPE_MATCH_EXACT) {
        if (pat_absent || cand_absent) return pat_absent == cand_absent ? 0 : (cand_absent ? -1 : 1);
        return std::strcmp(cand, pat);
    }
    if (pat_absent) return 0;
    if (cand_absent) return -1;
    if (mode == STRIPE_MATCH_ABBREV) return std::strncmp(cand, pat, std::strlen(pat));
    return std::strcmp(cand, pat);
}

int matstripe_spec_compare(const MatStripeSpec &cand, const MatStripeSpec &pat, int mode, bool skip_eq) {
    if (!skip_eq && equation_compare(cand, pat, mode) != 0) return NO_MATCH;
    if (cand.kind != pat.kind) return NO_MATCH;
    if (pat.omitted && !cand.omitted) return NO_MATCH;
    switch (pat.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR:
        if (cand.continuous.empty() || pat.continuous.empty()) return cand.continuous.size() == pat.continuous.size() ? 0 : NO_MATCH;
        return op_equal(cand.continuous[0].op, pat.continuous[0].op) &&
                       name_match(cand.continuous[0].name, pat.continuous[0].name, mode)
                   ? 0
                   : NO_MATCH;
    case SPEC_FACTOR:
        if (cand.factors.empty() || pat.factors.empty()) return NO_MATCH;
        return factor_match(cand.factors[0], pat.factors[0], mode) ? 0 : NO_MATCH;
    case SPEC_LATENT:
        if (cand.latent.empty() || pat.latent.empty()) return NO_MATCH;
        return latent_match(cand.latent[0], pat.latent[0], mode) ? 0 : NO_MATCH;
    case SPEC_INTERACTION:
    case SPEC_PRODUCT: {
        if (cand.factors.size() != pat.factors.size() || cand.continuous.size() != pat.continuous.size() ||
            cand.latent.size() != pat.latent.size())
            return NO_MATCH;
        auto f = [mode](const SpecFactor &c, const SpecFactor &p) { return factor_match(c, p, mode); };
        auto c = [mode](const SpecContinuous &a, const SpecContinuous &p) { return continuous_match(a, p, mode); };
        auto l = [mode](const SpecLatent &a, const SpecLatent &p) { return latent_match(a, p, mode); };
        return all_members_match(cand.factors, pat.factors, f) && all_members_match(cand.continuous, pat.continuous, c) &&
                       all_members_match(cand.latent, pat.latent, l)
                   ? 0
                   : NO_MATCH;
    }
    default:
        return NO_MATCH;
    }
}

int matstripe_find_like(const Stripe &s, int n, const MatStripeSpec &pat, int mode) {
    const int size = static_cast<int>(s.size());
    const int limit = n < 0 || n > size ? size : n;
    const Stripe head(s.begin(), s.begin() + limit);
    const std::vector<MatStripeSpec> cands = stripe_specs(head);
    int found = STRIPE_FIND_NONE, count = 0;
    for (int i = 0; i < limit; ++i) {
        const MatStripeSpec &c = cands[static_cast<size_t>(i)];
        if (mode != STRIPE_MATCH_ABBREV) {
            if (matstripe_spec_compare(c, pat, mode, false) == 0) return i;
            continue;
        }
        if (matstripe_spec_compare(c, pat, STRIPE_MATCH_PARTIAL, false) == 0) return i;
        if (matstripe_spec_compare(c, pat, STRIPE_MATCH_ABBREV, false) == 0) {
            found = i;
            ++count;
        }
    }
    return count > 1 ? STRIPE_FIND_AMBIGUOUS : found;
}

int matstripe_find_element(const Stripe &s, int n, const char *text, int mode, bool quiet, int *index) {
    *index = 0;
    if (text == nullptr || text[0] == '\0') return 0;
    MatStripeSpec pat;
    if (int rc = matstripe_parse_spec(text, &pat, SPEC_VERSION_CURRENT, quiet, SPEC_MODE_ELEMENT, true)) return rc;
    if (mode == STRIPE_MATCH_PARTIAL && equation_only(pat)) {
        const int e = matstripe_find_equation(s, pat.eq_name.c_str());
        if (e >= 0) {
            *index = equations(s)[static_cast<size_t>(e)].second;
            return 0;
        }
    }
    const int i = matstripe_find_like(s, n, pat, mode);
    if (i >= 0) {
        *index = i;
        return 0;
    }
    if (quiet) return RC_NOT_FOUND;
    return report_missing_element(text, i == STRIPE_FIND_AMBIGUOUS ? "ambiguous abbreviation" : "not found");
}

int matstripe_find_equation(const Stripe &s, const char *name) {
    const auto eqs = equations(s);
    const std::string want = name != nullptr ? name : "";
    for (size_t k = 0; k < eqs.size(); ++k) {
        const std::string &have = eqs[k].first;
        if (want.empty()) {
            if (have.empty()) return static_cast<int>(k);
            continue;
        }
        if (have.empty()) {
            if (want == "_") return static_cast<int>(k);
            continue;
        }
        if (equation_names_compare(have, want, STRIPE_MATCH_EXACT) == 0) return static_cast<int>(k);
    }
    return -1;
}

int matstripe_equation_index(const Stripe &s, const char *text, bool quiet, int *k) {
    const std::string t = text != nullptr ? text : "";
    const auto eqs = equations(s);
    const int neq = static_cast<int>(eqs.size());
    *k = -1;
    if (t.empty() && neq <= 1) {
        *k = 1;
        return 0;
    }
    const int e = matstripe_find_equation(s, t.c_str());
    if (e >= 0) {
        *k = e + 1;
        return 0;
    }
    if (!t.empty() && t[0] == '#') {
        int n = 0;
        if (text_to_int(t.c_str() + 1, &n) != 0) return quiet ? RC_BAD_NUMBER : error(RC_BAD_NUMBER);
        if (n == 1 || (n >= 1 && n <= neq)) {
            *k = n;
            return 0;
        }
    } else {
        double x = 0;
        if (!t.empty() && text_to_double(t.c_str(), &x, false) == 0) {
            // Equations named by an outcome value are found by that number.
            for (int q = 0; q < neq; ++q) {
                double v = 0;
                const std::string &name = eqs[static_cast<size_t>(q)].first;
                if (!name.empty() && text_to_double(name.c_str(), &v, false) == 0 && v == x) {
                    *k = q + 1;
                    return 0;
                }
            }
        }
    }
    return quiet ? RC_NO_EQUATION : err_equation_not_found(t.c_str());
}

int matstripe_equation_span(const Stripe &s, int k, bool quiet, int *first, int *end) {
    const auto eqs = equations(s);
    const int neq = static_cast<int>(eqs.size());
    if (k == 1 && neq <= 1) {
        *first = 0;
        *end = static_cast<int>(s.size());
        return 0;
    }
    if (k < 1 || k > neq) {
        if (quiet) return RC_NOT_FOUND;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", k);
        return err_equation_unknown(buf);
    }
    *first = eqs[static_cast<size_t>(k - 1)].second;
    *end = k < neq ? eqs[static_cast<size_t>(k)].second : static_cast<int>(s.size());
    return 0;
}

int matstripe_equation_range(const Stripe &s, const char *text, bool quiet, int *first, int *end) {
    int k = 0;
    if (int rc = matstripe_equation_index(s, text, quiet, &k)) return rc;
    return matstripe_equation_span(s, k, quiet, first, end);
}

int matstripe_locate(const Stripe &s, const char *text, bool quiet, int *first, int *end) {
    MatStripeSpec spec;
    if (int rc = matstripe_parse_spec(text, &spec, SPEC_VERSION_CURRENT, quiet, SPEC_MODE_ELEMENT, true)) return rc;
    if (equation_only(spec)) return matstripe_equation_range(s, spec.eq_name.c_str(), quiet, first, end);
    const int i = matstripe_find_like(s, -1, spec, STRIPE_MATCH_EXACT);
    if (i < 0) return quiet ? RC_NOT_FOUND : err_not_found(text);
    *first = i;
    *end = -1;
    return 0;
}

int matstripe_find_cons(const Stripe &s, int from, int to) {
    if (from < 0 || to > static_cast<int>(s.size())) return -1000;
    for (int i = from; i < to; ++i)
        if (s[static_cast<size_t>(i)].name == "_cons") return i;
    return -1;
}

int matstripe_same_equation(const Stripe &s, int a, int b) {
    if (a == b) return 1;
    const int n = static_cast<int>(s.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return 0;
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    for (int i = lo + 1; i <= hi; ++i)
        if (s[static_cast<size_t>(i)].eq != s[static_cast<size_t>(i - 1)].eq) return 0;
    return 1;
}

int matstripe_spec_is_simple(const MatStripeSpec &spec) {
    return spec.kind == SPEC_PLAIN || spec.kind == SPEC_ERROR_VAR || spec.kind == SPEC_LATENT ? 1 : 0;
}
