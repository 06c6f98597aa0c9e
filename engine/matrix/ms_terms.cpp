#include "engine/matrix/ms_terms.h"

#include <algorithm>

#include "engine/matrix/stripe_info.h"

namespace {

int add_term(MsTerms *t, int kind, const std::string &op, const std::string &name) {
    for (size_t i = 0; i < t->terms.size(); ++i) {
        const MsTerm &x = t->terms[i];
        if (x.kind == kind && x.op == op && x.name == name) return static_cast<int>(i);
    }
    MsTerm n;
    n.kind = kind, n.op = op, n.name = name;
    t->terms.push_back(n);
    return static_cast<int>(t->terms.size()) - 1;
}

int add_level(MsTerms *t, int term, const SpecFactor &f) {
    MsTerm &x = t->terms[static_cast<size_t>(term)];
    auto it = std::lower_bound(x.levels.begin(), x.levels.end(), f.level);
    const int at = static_cast<int>(it - x.levels.begin());
    if (it == x.levels.end() || *it != f.level) {
        x.levels.insert(it, f.level);
        if (x.base >= at) ++x.base;
        // Cells of interactions built so far keep pointing at their levels.
        for (MsTerm &y : t->terms)
            for (size_t k = 0; k < y.factors.size(); ++k)
                if (y.factors[k] == term)
                    for (std::vector<int> &c : y.cells)
                        if (c[k] >= at) ++c[k];
        for (size_t e = 0; e < t->elem_term.size(); ++e)
            if (t->elem_term[e] == term && t->elem_pos[e] >= at) ++t->elem_pos[e];
    }
    if (f.base == 1) x.base = at;
    return at;
}

}  // namespace

bool MsTerms::has_factors() const {
    for (const MsTerm &t : terms)
        if (t.kind == MS_TERM_FACTOR) return true;
    return false;
}

MsTerms ms_terms_build(const Stripe &s) {
    MsTerms t;
    t.specs = stripe_specs(s);
    for (const MatStripeSpec &sp : t.specs) {
        int term = -1, pos = 0;
        switch (sp.kind) {
        case SPEC_PLAIN:
        case SPEC_ERROR_VAR:
            if (!sp.continuous.empty())
                term = add_term(&t, sp.kind == SPEC_PLAIN ? MS_TERM_PLAIN : MS_TERM_ERROR, sp.continuous[0].op,
                                sp.continuous[0].name);
            break;
        case SPEC_LATENT:
            if (!sp.latent.empty()) term = add_term(&t, MS_TERM_LATENT, sp.latent[0].op, sp.latent[0].name);
            break;
        case SPEC_FACTOR:
            if (!sp.factors.empty()) {
                term = add_term(&t, MS_TERM_FACTOR, sp.factors[0].op, sp.factors[0].name);
                t.elem_term.push_back(term);
                t.elem_pos.push_back(0);
                t.elem_pos.back() = add_level(&t, term, sp.factors[0]);
                continue;
            }
            break;
        default: {
            std::vector<int> fs, cs;
            for (const SpecFactor &f : sp.factors) fs.push_back(add_term(&t, MS_TERM_FACTOR, f.op, f.name));
            for (const SpecContinuous &c : sp.continuous)
                if (!c.e) cs.push_back(add_term(&t, MS_TERM_PLAIN, c.op, c.name));
            MatStripeSpec key = sp;
            key.eq_name.clear();
            key.omitted = 0;
            for (SpecFactor &f : key.factors) f.level = 0, f.base = 0, f.o = 0, f.subid = -1;
            for (SpecContinuous &c : key.continuous) c.o = 0;
            std::string name;
            matstripe_spec_text(key, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &name, SPEC_EQ_SOURCE_SIZE);
            term = add_term(&t, MS_TERM_INTERACTION, "", name);
            t.terms[static_cast<size_t>(term)].factors = fs;
            t.terms[static_cast<size_t>(term)].conts = cs;
            std::vector<int> cell;
            for (size_t k = 0; k < fs.size(); ++k) cell.push_back(add_level(&t, fs[k], sp.factors[k]));
            std::vector<std::vector<int>> &cells = t.terms[static_cast<size_t>(term)].cells;
            auto it = std::find(cells.begin(), cells.end(), cell);
            pos = static_cast<int>(it - cells.begin());
            if (it == cells.end()) cells.push_back(cell);
            break;
        }
        }
        t.elem_term.push_back(term);
        t.elem_pos.push_back(pos);
    }
    // A level's base mark seen on an interaction member counts too.
    for (size_t e = 0; e < t.specs.size(); ++e) {
        const MatStripeSpec &sp = t.specs[e];
        if (sp.kind != SPEC_INTERACTION) continue;
        const MsTerm &it = t.terms[static_cast<size_t>(t.elem_term[e])];
        for (size_t k = 0; k < sp.factors.size(); ++k) {
            MsTerm &f = t.terms[static_cast<size_t>(it.factors[k])];
            if (sp.factors[k].base == 1 && f.base < 0) f.base = ms_term_level_index(f, sp.factors[k].level);
        }
    }
    return t;
}

int ms_terms_find(const MsTerms &t, int kind, const std::string &op, const std::string &name, bool prefix) {
    int found = MS_FIND_NONE;
    for (size_t i = 0; i < t.terms.size(); ++i) {
        const MsTerm &x = t.terms[i];
        if (x.kind != kind || x.op != op) continue;
        if (x.name == name) return static_cast<int>(i);
        if (prefix && x.name.compare(0, name.size(), name) == 0)
            found = found == MS_FIND_NONE ? static_cast<int>(i) : MS_FIND_AMBIGUOUS;
    }
    return found;
}

int ms_term_level_index(const MsTerm &term, double v) {
    auto it = std::lower_bound(term.levels.begin(), term.levels.end(), v,
                               [](int a, double b) { return a < b; });
    if (it == term.levels.end() || *it != v) return -1;
    return static_cast<int>(it - term.levels.begin());
}

std::string ms_term_text(const MsTerm &term) { return term.op.empty() ? term.name : term.op + "." + term.name; }
