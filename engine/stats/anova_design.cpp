#include "engine/stats/anova_design.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"

namespace {

std::unique_ptr<YanovaDesign> stored;

using Pair = std::pair<int32_t, uint8_t>;

std::vector<Pair> sorted_pairs(const AnovaTerm &t) {
    std::vector<Pair> p;
    for (size_t i = 0; i < t.slots.size(); ++i) p.emplace_back(t.slots[i], t.kinds[i]);
    std::sort(p.begin(), p.end());
    return p;
}

std::vector<Pair> distinct_pairs(std::vector<Pair> p) {
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
}

}  // namespace

YanovaDesign *anova_current() {
    if (!stored) return nullptr;
    const int want = stored->old ? EST_KIND_ANOVA10 : EST_KIND_YANOVA;
    return est_kind == want ? stored.get() : nullptr;
}

int anova_cons_col(const YanovaDesign &d) {
    if (!d.constant) return -1;
    std::vector<bool> used(static_cast<size_t>(d.k), false);
    for (const AnovaTerm &t : d.terms)
        for (int32_t c : t.cols)
            if (c >= 0 && c < d.k) used[static_cast<size_t>(c)] = true;
    for (int c = 0; c < d.k; ++c)
        if (!used[static_cast<size_t>(c)]) return c;
    return -1;
}

void yanova_store(YanovaDesign &&d) { stored = std::make_unique<YanovaDesign>(std::move(d)); }

int32_t yanova_slot(YanovaDesign *d, int32_t v, uint8_t kind) {
    const uint8_t use = kind == ANOVA_KIND_CONT ? 1 : 2;
    for (size_t i = 0; i < d->vars.size(); ++i)
        if (d->vars[i] == v) {
            d->use[i] |= use;
            return static_cast<int32_t>(i);
        }
    d->vars.push_back(v);
    d->use.push_back(use);
    d->names.emplace_back();
    return static_cast<int32_t>(d->vars.size() - 1);
}

int yanova_add_term(YanovaDesign *d, AnovaTerm t, bool after_slash) {
    const std::vector<Pair> key = sorted_pairs(t);
    for (const AnovaTerm &u : d->terms)
        if (sorted_pairs(u) == key) return error(141);
    const int32_t p = static_cast<int32_t>(d->terms.size());
    if (after_slash) {
        for (int32_t i = 0; i < p; ++i) {
            AnovaTerm &u = d->terms[static_cast<size_t>(i)];
            if (u.error == ANOVA_ERR_RESIDUAL || (i == p - 1 && u.error == ANOVA_ERR_ONLY)) u.error = p;
        }
        t.error = ANOVA_ERR_ONLY;
    } else {
        t.error = ANOVA_ERR_RESIDUAL;
    }
    d->terms.push_back(std::move(t));
    return 0;
}

std::string anova_term_name(const YanovaDesign &d, const AnovaTerm &t) {
    std::string s;
    for (size_t i = 0; i < t.slots.size(); ++i) {
        s += d.names[static_cast<size_t>(t.slots[i])];
        if (i + 1 < t.slots.size()) s += t.ops[i] == ANOVA_OP_NEST ? "|" : d.old ? "*" : "#";
    }
    return s;
}

int anova_term_relation(const YanovaDesign &, const AnovaTerm &t, const TermSelection &s) {
    const std::vector<Pair> mine = sorted_pairs(t);
    for (const AnovaTerm &u : s.terms)
        if (sorted_pairs(u) == mine) return 1;
    // Containment is judged against each selected term on its own: judged
    // against the union, a joint test of a and b would not be adjusted for
    // a#b and would depend on which levels are the bases.
    const std::vector<Pair> own = distinct_pairs(mine);
    for (const AnovaTerm &u : s.terms) {
        const std::vector<Pair> sel = distinct_pairs(sorted_pairs(u));
        if (sel.size() >= own.size()) continue;
        std::vector<bool> marked(own.size(), false);
        bool all = true;
        for (const Pair &m : sel) {
            const auto it = std::find(own.begin(), own.end(), m);
            if (it == own.end()) {
                all = false;
                break;
            }
            marked[static_cast<size_t>(it - own.begin())] = true;
        }
        if (!all) continue;
        bool extra_factors = true;
        for (size_t i = 0; i < own.size(); ++i)
            if (!marked[i] && own[i].second == ANOVA_KIND_CONT) extra_factors = false;
        if (extra_factors) return 2;
    }
    return 0;
}

int termsel_match_design(const YanovaDesign &d, TermSelection *s) {
    for (AnovaTerm &u : s->terms) {
        const std::vector<Pair> key = sorted_pairs(u);
        const AnovaTerm *hit = nullptr;
        for (const AnovaTerm &t : d.terms)
            if (t.slots.size() == u.slots.size() && sorted_pairs(t) == key) {
                hit = &t;
                break;
            }
        if (!hit) return error(147);
        u.slots = hit->slots;
        u.kinds = hit->kinds;
        u.ops = hit->ops;
    }
    return 0;
}

uint8_t anova_name_kind(std::string *name, bool prefixes) {
    if (prefixes && name->compare(0, 2, "c.") == 0) {
        name->erase(0, 2);
        return ANOVA_KIND_CONT;
    }
    if (prefixes && name->compare(0, 2, "i.") == 0) name->erase(0, 2);
    return ANOVA_KIND_FACTOR;
}

std::vector<std::string> anova_term_words(const std::string &text, const char *ops, bool double_hash) {
    const std::string stops = std::string(" \t") + ops;
    std::vector<std::string> w;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (double_hash && c == '#' && i + 1 < text.size() && text[i + 1] == '#') {
            w.emplace_back("##");
            i += 2;
        } else if (stops.find(c) != std::string::npos) {
            w.emplace_back(1, c);
            ++i;
        } else {
            size_t e = i;
            while (e < text.size() && stops.find(text[e]) == std::string::npos) ++e;
            w.push_back(text.substr(i, e - i));
            i = e;
        }
    }
    return w;
}

int yanova_find_name(const YanovaDesign &d, const std::string &name, const char *who, int *slot) {
    int hit = -1, prefixes = 0;
    for (size_t s = 0; s < d.names.size(); ++s) {
        if (d.names[s] == name) {
            *slot = static_cast<int>(s);
            return 0;
        }
        if (d.names[s].compare(0, name.size(), name) == 0) {
            hit = static_cast<int>(s);
            ++prefixes;
        }
    }
    if (prefixes > 1) return name_error(4, name.c_str());
    if (prefixes == 0) {
        out_class = OUT_ERROR;
        out_text((std::string(who) + " variable ").c_str());
        return err_not_found(name.c_str());
    }
    *slot = hit;
    return 0;
}

int yanova_parse_term_words(const YanovaDesign &d, const std::vector<std::string> &w, size_t *i, const char *who,
                            bool any_cross, TermSelection *s) {
    auto is_cross = [&](const std::string &x) { return any_cross ? x == "#" || x == "*" : x == (d.old ? "*" : "#"); };
    while (*i < w.size() && w[*i] != "/") {
        AnovaTerm t;
        for (;;) {
            if (*i >= w.size() || w[*i] == "#" || w[*i] == "*" || w[*i] == "|" || w[*i] == "/") return error(198);
            std::string nm = w[*i];
            uint8_t kind = anova_name_kind(&nm, !d.old);
            int slot = 0;
            if (int rc = yanova_find_name(d, nm, who, &slot)) return rc;
            if (d.old && d.use[static_cast<size_t>(slot)] == 1) kind = ANOVA_KIND_CONT;
            t.slots.push_back(slot);
            t.kinds.push_back(kind);
            ++*i;
            if (*i < w.size() && (w[*i] == "|" || is_cross(w[*i]))) {
                t.ops.push_back(w[*i] == "|" ? ANOVA_OP_NEST : ANOVA_OP_CROSS);
                ++*i;
                continue;
            }
            t.ops.push_back(ANOVA_OP_END);
            break;
        }
        s->terms.push_back(std::move(t));
    }
    return 0;
}

void anova_clause_specs(ParseRecord *rec) {
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
}
