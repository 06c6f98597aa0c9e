#include "engine/matrix/stripe_bind.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/ms_sample_info.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr const char *EQNS_NAME = "_eqns";

// "{p}" [level L of ]what op.name not found in list of covariates "{p_end}".
int not_covariate(const char *what, const std::string &op, const std::string &name, const double *level) {
    out_class = OUT_ERROR;
    out_tagl("{p}");
    std::string text;
    if (level != nullptr) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%1.0f", *level);
        text = std::string("level ") + buf + " of ";
    }
    text += what;
    if (!op.empty()) text += op + ".";
    text += name + " not found in list of covariates";
    out_text(text.c_str());
    out_tagl("{p_end}\n");
    return 111;
}

int base_required(const std::string &name) {
    return err_line(("base level for factor " + name + " required").c_str(), 198);
}

// The levels the list names for a factor: those written without "o"
// when the list fixes its levels; none otherwise.
std::vector<double> listed_levels(const FvFactor &f) {
    std::vector<double> out;
    if (!f.levels_fixed) return out;
    for (size_t k = 0; k < f.levels.size(); ++k)
        if (k >= f.flags.size() || f.flags[k] == 0) out.push_back(f.levels[k]);
    // A base specification alone (ib2.a) selects nothing.
    if (out.size() == 1 && f.base_rule != FV_BASE_DEFAULT) out.clear();
    return out;
}

// The element of term `term` at level or cell position pos whose own kind
// is `kind`, -1 when none.
int element_of(const MsBindStripe &s, int term, int pos, int kind) {
    for (size_t e = 0; e < s.T.elem_term.size(); ++e)
        if (s.T.elem_term[e] == term && s.T.elem_pos[e] == pos && s.T.specs[e].kind == kind)
            return static_cast<int>(e);
    return -1;
}

// Base position from the list's rule over the bound table; the term's own
// base when the list gave none.
int settle_base(const FvFactor &f, int term_base, MsBoundFactor *bf) {
    const int n = static_cast<int>(bf->levels.size());
    bf->base = -1;
    switch (f.base_rule) {
    case FV_BASE_DEFAULT: bf->base = term_base; break;
    case FV_BASE_FIRST: bf->base = n >= 2 ? 0 : -1; break;
    case FV_BASE_LAST: bf->base = n >= 2 ? n - 1 : -1; break;
    case FV_BASE_FREQUENT:
        if (n >= 2) {
            int best = 0;
            for (int i = 1; i < n; ++i)
                if (bf->sumw[static_cast<size_t>(i)] > bf->sumw[static_cast<size_t>(best)]) best = i;
            bf->base = best;
        }
        break;
    case FV_BASE_POSITION:
        if (f.base_param < 1 || f.base_param > n) return error(175);
        bf->base = static_cast<int>(f.base_param) - 1;
        break;
    case FV_BASE_VALUE:
        for (int i = 0; i < n && bf->base < 0; ++i)
            if (bf->levels[static_cast<size_t>(i)] == f.base_param) bf->base = i;
        if (bf->base < 0) return error(175);
        break;
    default: break;
    }
    return 0;
}

void balance_test(const MsBoundFactor &bf, int *balanced) {
    if (balanced == nullptr || *balanced != 1 || bf.sumw.empty()) return;
    size_t first = 0;
    while (first < bf.sumw.size() && bf.sumw[first] == 0) ++first;
    for (size_t k = first + 1; k < bf.sumw.size(); ++k)
        if (bf.sumw[k] != bf.sumw[first]) {
            *balanced = 0;
            return;
        }
}

void ensure_sizes(const FvToc &toc, MsBinding *b) {
    if (b->factors.size() < toc.factors.size()) b->factors.resize(toc.factors.size());
    if (b->conts.size() < toc.terms.size()) b->conts.resize(toc.terms.size());
    for (size_t i = 0; i < toc.terms.size(); ++i)
        if (b->conts[i].size() < toc.terms[i].conts.size()) b->conts[i].resize(toc.terms[i].conts.size());
}

int bind_member(const MsBindStripe &s, const FvMember &m, MsBoundMember *bm) {
    if (bm->bound) return 0;
    const std::string name = fv_var_name(m.varno);
    const int t = ms_terms_find(s.T, MS_TERM_PLAIN, m.ts, name, false);
    if (t < 0) return not_covariate("variable ", m.ts, name, nullptr);
    const int e = element_of(s, t, 0, SPEC_PLAIN);
    bm->value = MissingValue::DOUBLE_DOT;
    if (e >= 0 && s.w.known && static_cast<size_t>(e) < s.w.means.size()) bm->value = s.w.means[static_cast<size_t>(e)];
    bm->bound = true;
    return 0;
}

}  // namespace

int ms_bind_find_level(const MsTerms &T, const std::string &op, const std::string &name, bool prefix,
                       double level, int *term, int *pos) {
    *term = ms_terms_find(T, MS_TERM_FACTOR, op, name, prefix);
    *pos = -1;
    if (*term == MS_FIND_AMBIGUOUS) return MS_BIND_AMBIGUOUS;
    if (*term < 0) return MS_BIND_NO_TERM;
    if (std::isnan(level)) return MS_BIND_FOUND;
    *pos = ms_term_level_index(T.terms[static_cast<size_t>(*term)], level);
    return *pos < 0 ? MS_BIND_NO_LEVEL : MS_BIND_FOUND;
}

MsBindStripe ms_bind_stripe(const char *name, int kind, const Stripe &s) {
    MsBindStripe out;
    out.T = ms_terms_build(s);
    ms_sample_weights(name, kind, s, &out.w);
    out.equations = stripe_equation_count(s);
    return out;
}

int matstripe_bind_eqns(const MsBindStripe &s, const FvToc &toc, int factor, MsBinding *b) {
    ensure_sizes(toc, b);
    const FvFactor &f = toc.factors[static_cast<size_t>(factor)];
    MsBoundFactor &bf = b->factors[static_cast<size_t>(factor)];
    if (!f.ts.empty()) {
        err_line("invalid specification for special factor _eqns;");
        return error(6101);
    }
    const int n = s.equations > 0 ? s.equations : 1;
    const double total = s.w.known ? s.w.total : 0;
    bf = MsBoundFactor{};
    for (int k = 1; k <= n; ++k) {
        bf.levels.push_back(k);
        bf.means.push_back(1);
        bf.sumw.push_back(total);
    }
    std::vector<double> listed = listed_levels(f);
    // The single listed level being the list's own base selects nothing.
    if (listed.size() == 1 && f.base_rule == FV_BASE_VALUE && listed[0] == f.base_param) listed.clear();
    if (listed.empty()) {
        bf.left_out.assign(static_cast<size_t>(n), 0);
        bf.whole = true;
    } else {
        bf.left_out.assign(static_cast<size_t>(n), 1);
        for (double v : listed) {
            if (v != std::floor(v) || v < 1 || v > n) return 175;
            bf.left_out[static_cast<size_t>(v) - 1] = 0;
        }
    }
    if (f.base_rule == FV_BASE_NONE) return base_required(EQNS_NAME);
    if (int rc = settle_base(f, -1, &bf)) return rc;
    bf.bound = true;
    return 0;
}

int matstripe_bind_factor(const MsBindStripe &s, const FvToc &toc, int factor, MsBinding *b, bool need_base,
                          int *balanced) {
    ensure_sizes(toc, b);
    const FvFactor &f = toc.factors[static_cast<size_t>(factor)];
    MsBoundFactor &bf = b->factors[static_cast<size_t>(factor)];
    if (bf.bound) return 0;
    const std::string name = fv_var_name(f.varno);
    if (name == EQNS_NAME) return matstripe_bind_eqns(s, toc, factor, b);
    int t = -1, pos = -1;
    if (ms_bind_find_level(s.T, f.ts, name, false, std::nan(""), &t, &pos) != MS_BIND_FOUND)
        return not_covariate("factor ", f.ts, name, nullptr);
    const MsTerm &term = s.T.terms[static_cast<size_t>(t)];
    const size_t n = term.levels.size();
    bf = MsBoundFactor{};
    bf.levels.assign(term.levels.begin(), term.levels.end());
    bf.means.assign(n, 0);
    bf.sumw.assign(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const int e = element_of(s, t, static_cast<int>(k), SPEC_FACTOR);
        if (e < 0 || !s.w.known) continue;
        if (static_cast<size_t>(e) < s.w.sumw.size()) bf.sumw[k] = s.w.sumw[static_cast<size_t>(e)];
        if (static_cast<size_t>(e) < s.w.means.size()) bf.means[k] = s.w.means[static_cast<size_t>(e)];
    }
    const std::vector<double> listed = listed_levels(f);
    if (listed.empty()) {
        bf.left_out.assign(n, 0);
        bf.whole = true;
    } else {
        bf.left_out.assign(n, 1);
        for (double v : listed) {
            int tt = -1, k = -1;
            if (ms_bind_find_level(s.T, f.ts, name, false, v, &tt, &k) != MS_BIND_FOUND)
                return not_covariate("factor ", f.ts, name, &v);
            bf.left_out[static_cast<size_t>(k)] = 0;
        }
    }
    if (need_base && f.base_rule == FV_BASE_NONE) return base_required(name);
    if (int rc = settle_base(f, term.base, &bf)) return rc;
    balance_test(bf, balanced);
    bf.bound = true;
    return 0;
}

int matstripe_bind_varlist(const MsBindStripe &s, const FvToc &toc, MsBinding *b, bool allow_continuous,
                           bool need_base, int *balanced) {
    if (balanced != nullptr) *balanced = 1;
    ensure_sizes(toc, b);
    for (size_t i = 0; i < toc.terms.size(); ++i) {
        const FvTerm &t = toc.terms[i];
        if (t.kind == FV_TERM_SIMPLE) {
            if (!allow_continuous) return err_line("only factor variables and their interactions are allowed", 198);
        } else if (t.kind == FV_TERM_FACTOR) {
            if (int rc = matstripe_bind_factor(s, toc, t.factor, b, need_base, balanced)) return rc;
        } else if (t.kind == FV_TERM_INTERACTION) {
            for (size_t m = 0; m < t.conts.size(); ++m)
                if (int rc = bind_member(s, t.conts[m], &b->conts[i][m])) return rc;
            for (int32_t f : t.factors)
                if (int rc = matstripe_bind_factor(s, toc, f, b, need_base, balanced)) return rc;
            if (t.factors.empty() && !allow_continuous)
                return err_line("interactions without factor variables are not allowed", 198);
        }
    }
    return 0;
}

namespace {

std::string level_column(const FvFactor &f, const MsBoundFactor &bf, size_t k) {
    return fv_level_text(bf.levels[k]) + (static_cast<int>(k) == bf.base ? "b" : "") + f.ts + "." +
           fv_var_name(f.varno);
}

std::vector<size_t> shown_levels(const MsBoundFactor &bf, bool need_base) {
    std::vector<size_t> out;
    for (size_t k = 0; k < bf.levels.size(); ++k)
        if (bf.left_out[k] == 0 || (need_base && static_cast<int>(k) == bf.base)) out.push_back(k);
    return out;
}

}  // namespace

std::string ms_bind_columns_text(const FvToc &toc, const MsBinding &b, bool need_base) {
    std::string out;
    auto add = [&](const std::string &w) { out += (out.empty() ? "" : " ") + w; };
    auto bound = [&](int32_t f) {
        return static_cast<size_t>(f) < b.factors.size() && b.factors[static_cast<size_t>(f)].bound;
    };
    for (size_t i = 0; i < toc.terms.size(); ++i) {
        const FvTerm &t = toc.terms[i];
        if (t.kind == FV_TERM_FACTOR && bound(t.factor)) {
            const FvFactor &f = toc.factors[static_cast<size_t>(t.factor)];
            const MsBoundFactor &bf = b.factors[static_cast<size_t>(t.factor)];
            for (size_t k : shown_levels(bf, need_base)) add(level_column(f, bf, k));
            continue;
        }
        bool all_bound = t.kind == FV_TERM_INTERACTION;
        for (int32_t f : t.factors) all_bound = all_bound && bound(f);
        if (!all_bound) {
            add(fv_term_spec(toc, static_cast<int>(i)));
            continue;
        }
        std::string conts;
        for (const FvMember &m : t.conts) conts += std::string("#c") + m.ts + "." + fv_var_name(m.varno);
        std::vector<std::vector<size_t>> lv;
        bool empty = false;
        for (int32_t f : t.factors) {
            lv.push_back(shown_levels(b.factors[static_cast<size_t>(f)], need_base));
            empty = empty || lv.back().empty();
        }
        if (t.factors.empty()) {
            add(conts.substr(1));
            continue;
        }
        if (empty) continue;
        // The last member's level changes fastest, as in coefficient names.
        std::vector<size_t> at(lv.size(), 0);
        for (;;) {
            std::string cell;
            for (size_t m = 0; m < lv.size(); ++m) {
                const int32_t f = t.factors[m];
                cell += (m ? "#" : "") + level_column(toc.factors[static_cast<size_t>(f)],
                                                       b.factors[static_cast<size_t>(f)], lv[m][at[m]]);
            }
            add(cell + conts);
            size_t m = lv.size();
            while (m > 0 && ++at[m - 1] == lv[m - 1].size()) at[--m] = 0;
            if (m == 0) break;
        }
    }
    return out;
}
