#include "engine/matrix/ms_balance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/ms_sample_info.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_bind.h"
#include "engine/matrix/stripe_omit_info.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int CONSVAR_SIZE = 129;              // consvar(): one word of at most 128 bytes
constexpr double GRID_CELLS_MAX = 1e9;         // cells of a reweighting grid we try to hold

double elem_sumw(const MsSampleWeights &w, size_t e) { return w.known && e < w.sumw.size() ? w.sumw[e] : 1.0; }

// Sum of weights at level j of factor term f: over the term's own elements,
// else over the cells of the first interaction that holds it.
double level_sumw(const MsTerms &T, const MsSampleWeights &w, int f, int j) {
    double s = 0;
    bool any = false;
    for (size_t e = 0; e < T.elem_term.size(); ++e)
        if (T.elem_term[e] == f && T.elem_pos[e] == j) s += elem_sumw(w, e), any = true;
    if (any) return s;
    for (size_t e = 0; e < T.elem_term.size(); ++e) {
        if (T.elem_term[e] < 0) continue;
        const MsTerm &it = T.terms[static_cast<size_t>(T.elem_term[e])];
        if (it.kind != MS_TERM_INTERACTION) continue;
        for (size_t k = 0; k < it.factors.size(); ++k) {
            if (it.factors[k] != f) continue;
            any = true;
            if (it.cells[static_cast<size_t>(T.elem_pos[e])][k] == j) s += elem_sumw(w, e);
        }
        if (any) {
            // Only that first interaction counts.
            for (size_t e2 = e + 1; e2 < T.elem_term.size(); ++e2)
                if (T.elem_term[e2] == T.elem_term[e]) {
                    for (size_t k = 0; k < it.factors.size(); ++k)
                        if (it.factors[k] == f && it.cells[static_cast<size_t>(T.elem_pos[e2])][k] == j)
                            s += elem_sumw(w, e2);
                }
            return s;
        }
    }
    return w.known ? 0.0 : 1.0;
}

// Sum of weights of cell c of interaction term t; 0 when no element holds it.
double cell_sumw(const MsTerms &T, const MsSampleWeights &w, int t, int c) {
    for (size_t e = 0; e < T.elem_term.size(); ++e)
        if (T.elem_term[e] == t && T.elem_pos[e] == c) return elem_sumw(w, e);
    return 0.0;
}

int spec_for(const std::vector<MarginFactorSpec> &specs, int term) {
    for (size_t k = 0; k < specs.size(); ++k)
        if (specs[k].term == term) return static_cast<int>(k);
    return -1;
}

bool missing(double x) { return num_is_missing(x); }

int levels_of(const MsTerms &T, int term) { return static_cast<int>(T.terms[static_cast<size_t>(term)].levels.size()); }

void interaction_weights(const MsTerms &T, const MsSampleWeights &w, const std::vector<MarginFactorSpec> &specs,
                         bool observed, size_t i, std::vector<double> *weights) {
    const int term = T.elem_term[i];
    const MsTerm &t = T.terms[static_cast<size_t>(term)];
    std::vector<int> match(t.factors.size(), -1);
    bool any = false;
    for (size_t m = 0; m < t.factors.size(); ++m) {
        match[m] = spec_for(specs, t.factors[m]);
        any = any || match[m] >= 0;
    }
    const size_t n = T.elem_term.size();
    if (!any) {
        for (size_t k = i; k < n; ++k)
            if (T.elem_term[k] == term) (*weights)[k] = 1;
        return;
    }
    double H = 1;
    for (size_t m = 0; m < match.size(); ++m)
        if (match[m] >= 0 && !specs[static_cast<size_t>(match[m])].fixed) H *= levels_of(T, t.factors[m]);
    for (size_t k = i; k < n; ++k) {
        if (T.elem_term[k] != term || !missing((*weights)[k])) continue;
        const std::vector<int> &cell = t.cells[static_cast<size_t>(T.elem_pos[k])];
        bool zero = false;
        for (size_t m = 0; m < match.size(); ++m)
            if (match[m] >= 0 && specs[static_cast<size_t>(match[m])].fixed &&
                cell[m] != specs[static_cast<size_t>(match[m])].level)
                zero = true;
        if (zero) {
            (*weights)[k] = 0;
        } else if (observed) {
            double s = 0;
            for (size_t c = 0; c < t.cells.size(); ++c) {
                bool same = true;
                for (size_t m = 0; m < match.size(); ++m)
                    if (match[m] >= 0 && !specs[static_cast<size_t>(match[m])].fixed && t.cells[c][m] != cell[m])
                        same = false;
                if (same) s += cell_sumw(T, w, term, static_cast<int>(c));
            }
            (*weights)[k] = s / w.total;
        } else {
            (*weights)[k] = 1 / H;
        }
    }
}

int factor_spec_missing() {
    out_class = OUT_ERROR;
    out_tagl("{p}");
    out_text("all factor variables must be marked asbalanced, a margin, a by() variable, or fixed in the at() option");
    out_tagl("{p_end}\n");
    return 198;
}

int observed_needs_term() {
    err_line("options asobserved and emptycells(reweight) require that the");
    err_line("estimation results contain an interaction term involving all");
    return err_line("factor variables", 322);
}

// The grid of the specs: cell g's level of each spec (fixed specs at their
// level, the others counting with the first fastest).
void grid_counters(const MsTerms &T, std::vector<MarginFactorSpec> &specs, long long g) {
    for (MarginFactorSpec &s : specs) {
        if (s.fixed) {
            s.counter = s.level;
            continue;
        }
        const int L = levels_of(T, s.term);
        s.counter = static_cast<int>(g % L);
        g /= L;
    }
}

// The factors of a term with their specs: false after the message when one
// has none.
bool factor_specs(const MsTerms &T, const std::vector<MarginFactorSpec> &specs, int term, std::vector<int> *fs,
                  std::vector<int> *ks) {
    const MsTerm &t = T.terms[static_cast<size_t>(term)];
    *fs = t.kind == MS_TERM_FACTOR ? std::vector<int>{term} : t.factors;
    ks->clear();
    for (int f : *fs) {
        const int k = spec_for(specs, f);
        if (k < 0) return false;
        ks->push_back(k);
    }
    return true;
}

}  // namespace

int ms_weights_balanced(const MsTerms &T, const MsSampleWeights &w, std::vector<MarginFactorSpec> &specs,
                        bool observed, std::vector<double> *weights) {
    const bool obs = observed && w.known && w.total != 0;
    const size_t n = T.elem_term.size();
    weights->resize(n, MissingValue::DOUBLE_DOT);
    int poll = 0;
    for (size_t i = 0; i < n; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!missing((*weights)[i])) continue;
        const int term = T.elem_term[i];
        const int kind = term < 0 ? -1 : T.terms[static_cast<size_t>(term)].kind;
        if (kind == MS_TERM_INTERACTION) {
            interaction_weights(T, w, specs, obs, i, weights);
            continue;
        }
        if (kind != MS_TERM_FACTOR) {
            (*weights)[i] = 1;
            continue;
        }
        const int k = spec_for(specs, term);
        const int L = levels_of(T, term);
        for (size_t j = i; j < n; ++j) {
            if (T.elem_term[j] != term) continue;
            const int lev = T.elem_pos[j];
            double x = 1;
            if (k >= 0 && specs[static_cast<size_t>(k)].fixed) x = lev == specs[static_cast<size_t>(k)].level ? 1 : 0;
            else if (k >= 0) x = obs ? level_sumw(T, w, term, lev) / w.total : 1.0 / L;
            (*weights)[j] = x;
        }
    }
    return 0;
}

int ms_weights_fixed(const MsTerms &T, const MsSampleWeights &w, std::vector<MarginFactorSpec> &specs,
                     std::vector<double> *weights, bool *all_empty) {
    bool empty = true;
    int F = 0, fixed_spec = -1;
    for (size_t k = 0; k < specs.size(); ++k)
        if (specs[k].fixed) ++F, fixed_spec = static_cast<int>(k);
    const size_t n = T.elem_term.size();
    weights->resize(n, MissingValue::DOUBLE_DOT);
    int poll = 0;
    for (size_t d = 0; d < n; ++d) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!missing((*weights)[d])) continue;
        const int term = T.elem_term[d];
        const int kind = term < 0 ? -1 : T.terms[static_cast<size_t>(term)].kind;
        if (kind == MS_TERM_FACTOR) {
            const bool mine = F == 1 && specs[static_cast<size_t>(fixed_spec)].term == term;
            for (size_t k = d; k < n; ++k)
                if (T.elem_term[k] == term)
                    (*weights)[k] = mine && T.elem_pos[k] == specs[static_cast<size_t>(fixed_spec)].level ? 1 : 0;
        } else if (kind == MS_TERM_INTERACTION) {
            const MsTerm &t = T.terms[static_cast<size_t>(term)];
            std::vector<int> match;
            bool all = F > 0 && static_cast<int>(t.factors.size()) == F;
            for (int f : t.factors) {
                const int k = spec_for(specs, f);
                all = all && k >= 0 && specs[static_cast<size_t>(k)].fixed;
                match.push_back(k);
            }
            for (size_t k = d; k < n; ++k) {
                if (T.elem_term[k] != term || !missing((*weights)[k])) continue;
                bool one = all;
                for (size_t m = 0; one && m < match.size(); ++m)
                    one = t.cells[static_cast<size_t>(T.elem_pos[k])][m] == specs[static_cast<size_t>(match[m])].level;
                (*weights)[k] = one ? 1 : 0;
                const double sw = elem_sumw(w, k);
                if (one && (sw != 0 || missing(sw))) empty = false;
            }
        } else {
            (*weights)[d] = 0;
        }
    }
    if (all_empty) *all_empty = empty;
    return 0;
}

int ms_weights_reweight(const MsTerms &T, const MsSampleWeights &w, std::vector<MarginFactorSpec> &specs,
                        bool observed, std::vector<double> *weights, bool *all_empty) {
    if (observed && specs.size() > static_cast<size_t>(MS_REWEIGHT_SPECS_MAX)) {
        err_line("too many factor variables for interaction;");
        return observed_needs_term();
    }
    double Gd = 1;
    for (const MarginFactorSpec &s : specs)
        if (!s.fixed) Gd *= levels_of(T, s.term);
    if (Gd <= 0 || Gd > GRID_CELLS_MAX) return error(909);
    const long long G = static_cast<long long>(Gd);
    std::vector<uint8_t> marks(static_cast<size_t>(G), 0);
    std::vector<double> cellw;
    const size_t n = T.elem_term.size();
    int poll = 0;
    std::vector<bool> met(T.terms.size(), false);
    std::vector<int> fs, ks;
    for (size_t e = 0; e < n; ++e) {
        const int term = T.elem_term[e];
        if (term < 0 || met[static_cast<size_t>(term)]) continue;
        const MsTerm &t = T.terms[static_cast<size_t>(term)];
        if (t.kind != MS_TERM_FACTOR && !(t.kind == MS_TERM_INTERACTION && !t.factors.empty())) continue;
        met[static_cast<size_t>(term)] = true;
        if (!factor_specs(T, specs, term, &fs, &ks)) return factor_spec_missing();
        // Walk the combinations of the term's levels, first factor fastest.
        std::vector<int> combo(fs.size(), 0);
        for (size_t m = 0; m < fs.size(); ++m)
            if (specs[static_cast<size_t>(ks[m])].fixed) combo[m] = specs[static_cast<size_t>(ks[m])].level;
        while (true) {
            if (break_poll(&poll) && out_break) return out_break;
            bool empty;
            if (t.kind == MS_TERM_FACTOR) {
                empty = level_sumw(T, w, term, combo[0]) == 0;
            } else {
                auto it = std::find(t.cells.begin(), t.cells.end(), combo);
                empty = it == t.cells.end() || cell_sumw(T, w, term, static_cast<int>(it - t.cells.begin())) == 0;
            }
            if (empty)
                for (long long g = 0; g < G; ++g) {
                    grid_counters(T, specs, g);
                    bool same = true;
                    for (size_t m = 0; same && m < fs.size(); ++m) same = specs[static_cast<size_t>(ks[m])].counter == combo[m];
                    if (same) marks[static_cast<size_t>(g)] = 1;
                }
            size_t m = 0;
            for (; m < fs.size(); ++m) {
                if (specs[static_cast<size_t>(ks[m])].fixed) continue;
                if (++combo[m] < levels_of(T, fs[m])) break;
                combo[m] = 0;
            }
            if (m == fs.size()) break;
        }
    }
    long long E = 0;
    for (uint8_t mk : marks) E += mk;
    if (all_empty) *all_empty = E == G;
    const bool obs = observed && w.known;
    double total = 0;
    if (obs) {
        int chosen = -1;
        for (size_t t = 0; t < T.terms.size() && chosen < 0; ++t) {
            const MsTerm &x = T.terms[t];
            if (x.kind != MS_TERM_FACTOR && x.kind != MS_TERM_INTERACTION) continue;
            const bool have = factor_specs(T, specs, static_cast<int>(t), &fs, &ks);
            if (have && fs.size() == specs.size()) chosen = static_cast<int>(t);
            else if (!have && !fs.empty()) return factor_spec_missing();
        }
        if (chosen < 0) return observed_needs_term();
        factor_specs(T, specs, chosen, &fs, &ks);
        const MsTerm &x = T.terms[static_cast<size_t>(chosen)];
        cellw.assign(static_cast<size_t>(G), 0.0);
        for (long long g = 0; g < G; ++g) {
            if (marks[static_cast<size_t>(g)]) continue;
            grid_counters(T, specs, g);
            std::vector<int> levels;
            for (int k : ks) levels.push_back(specs[static_cast<size_t>(k)].counter);
            double v = 0;
            if (x.kind == MS_TERM_FACTOR) {
                v = level_sumw(T, w, chosen, levels[0]);
            } else {
                auto it = std::find(x.cells.begin(), x.cells.end(), levels);
                if (it != x.cells.end()) v = cell_sumw(T, w, chosen, static_cast<int>(it - x.cells.begin()));
            }
            cellw[static_cast<size_t>(g)] = v;
            total += v;
        }
    }
    weights->assign(n, 1.0);
    for (size_t e = 0; e < n; ++e) {
        if (break_poll(&poll) && out_break) return out_break;
        const int term = T.elem_term[e];
        if (term < 0) continue;
        const MsTerm &t = T.terms[static_cast<size_t>(term)];
        if (t.kind != MS_TERM_FACTOR && !(t.kind == MS_TERM_INTERACTION && !t.factors.empty())) continue;
        if (E == G) {
            (*weights)[e] = 0;
            continue;
        }
        if (!factor_specs(T, specs, term, &fs, &ks)) return factor_spec_missing();
        std::vector<int> levels;
        if (t.kind == MS_TERM_FACTOR) levels.push_back(T.elem_pos[e]);
        else levels = t.cells[static_cast<size_t>(T.elem_pos[e])];
        bool zero = false;
        for (size_t m = 0; m < ks.size(); ++m)
            if (specs[static_cast<size_t>(ks[m])].fixed && specs[static_cast<size_t>(ks[m])].level != levels[m]) zero = true;
        double share = 0;
        if (!zero)
            for (long long g = 0; g < G; ++g) {
                if (marks[static_cast<size_t>(g)]) continue;
                grid_counters(T, specs, g);
                bool same = true;
                for (size_t m = 0; same && m < ks.size(); ++m) same = specs[static_cast<size_t>(ks[m])].counter == levels[m];
                if (same) share += obs ? cellw[static_cast<size_t>(g)] : 1.0;
            }
        const double denom = obs ? total : static_cast<double>(G - E);
        (*weights)[e] = denom != 0 ? share / denom : 0.0;
    }
    return 0;
}

namespace {

// The coefficient names without the balanced factors; a name left without
// any variable becomes consvar.
Stripe balance_stripe(const Stripe &s, const MsTerms &T, const std::vector<MarginFactorSpec> &kept,
                      const std::string &consvar) {
    Stripe out;
    for (size_t e = 0; e < s.size(); ++e) {
        MatStripeSpec sp = T.specs[e];
        if (sp.kind == SPEC_FACTOR || sp.kind == SPEC_INTERACTION || sp.kind == SPEC_PRODUCT) {
            std::vector<SpecFactor> left;
            for (const SpecFactor &f : sp.factors) {
                bool drop = false;
                for (const MarginFactorSpec &k : kept) {
                    const MsTerm &t = T.terms[static_cast<size_t>(k.term)];
                    drop = drop || (!k.fixed && t.op == f.op && t.name == f.name);
                }
                if (!drop) left.push_back(f);
            }
            sp.factors = left;
            if (sp.factors.empty() && sp.continuous.empty() && sp.latent.empty()) {
                sp.kind = SPEC_PLAIN;
                sp.continuous.assign(1, SpecContinuous{});
                sp.continuous[0].name = consvar;
            } else if (sp.factors.size() == 1 && sp.continuous.empty() && sp.latent.empty()) {
                sp.kind = SPEC_FACTOR;
            } else if (sp.factors.empty() && sp.continuous.size() == 1 && sp.latent.empty()) {
                sp.kind = SPEC_PLAIN;
            }
            if (sp.kind == SPEC_PLAIN || sp.kind == SPEC_FACTOR) sp.has_separators = 0, sp.continuous_first = 0;
            for (SpecFactor &f : sp.factors) f.base = 0, f.sep = 0;
            for (SpecContinuous &c : sp.continuous) c.sep = 0;
            // Omitted only while every member left is marked so; a base
            // level no longer counts.
            bool all = !sp.factors.empty() || !sp.continuous.empty() || !sp.latent.empty();
            for (const SpecFactor &f : sp.factors) all = all && f.o;
            for (const SpecContinuous &c : sp.continuous) all = all && c.o;
            for (const SpecLatent &l : sp.latent) all = all && l.o;
            if (sp.kind == SPEC_PLAIN && sp.continuous.size() == 1 && sp.continuous[0].name == consvar) all = false;
            sp.omitted = all ? 1 : 0;
        }
        StripeElem el;
        el.eq = s[e].eq;
        el.prefix = s[e].prefix;
        matstripe_spec_text(sp, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &el.name, SPEC_EQ_SOURCE_SIZE);
        out.push_back(el);
    }
    return out;
}

int not_covariate(const std::string &text, int rc) { return err_line(text.c_str(), rc); }

int balance_run(const std::string &spec, bool reweight, const std::string &consvar) {
    Stripe s;
    MatrixView bv;
    const int saved = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved; });
    matrix_namespace = MATNS_ESTIMATION;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &s) != 0 || matrix_find("_b", &bv) == nullptr) return error(301);
    rresult_clear();
    bool posted = false;
    auto clear_on_failure = on_scope_exit([&] {
        if (!posted) rresult_clear();
    });
    const MsTerms T = ms_terms_build(s);
    std::vector<MarginFactorSpec> slots(T.terms.size());
    size_t pos = 0;
    while ((pos = spec.find_first_not_of(' ', pos)) != std::string::npos) {
        const size_t end = std::min(spec.find(' ', pos), spec.size());
        const std::string w = spec.substr(pos, end - pos);
        pos = end;
        MatStripeSpec sp;
        if (int rc = matstripe_parse_spec(w.c_str(), &sp, SPEC_VERSION_CURRENT, false, SPEC_MODE_TERM, true)) return rc;
        switch (sp.kind) {
        case SPEC_ERROR_VAR: return err_line("error terms not allowed", 198);
        case SPEC_LATENT: return err_line("latent terms not allowed", 198);
        case SPEC_INTERACTION: return err_line("levels of interactions not allowed", 198);
        case SPEC_PRODUCT: return err_line("levels of products not allowed", 198);
        default: break;
        }
        const bool level = sp.kind == SPEC_FACTOR;
        const std::string op = level ? sp.factors[0].op : sp.continuous[0].op;
        const std::string name = level ? sp.factors[0].name : sp.continuous[0].name;
        int t = -1, j = -1;
        const int found = ms_bind_find_level(T, op, name, true, level ? sp.factors[0].level : std::nan(""), &t, &j);
        if (found == MS_BIND_NO_TERM || found == MS_BIND_AMBIGUOUS)
            return not_covariate("factor '" + w + "' not found in list of covariates", 322);
        MarginFactorSpec &slot = slots[static_cast<size_t>(t)];
        slot.term = t;
        if (level) {
            if (found == MS_BIND_NO_LEVEL)
                return not_covariate("level " + std::to_string(sp.factors[0].level) + " of factor variable '" + w +
                                         "' not found in list of covariates",
                                     322);
            slot.fixed = true;
            slot.level = j;
        }
    }
    std::vector<MarginFactorSpec> kept;
    for (const MarginFactorSpec &k : slots)
        if (k.term >= 0 && (!k.fixed || reweight)) kept.push_back(k);
    if (kept.empty()) return error(102);
    MsSampleWeights sw;
    ms_sample_weights("colnames", STRIPE_COEF_KIND, s, &sw);
    std::vector<double> weights(s.size(), MissingValue::DOUBLE_DOT);
    const int rc = reweight ? ms_weights_reweight(T, sw, kept, false, &weights, nullptr)
                            : ms_weights_balanced(T, sw, kept, false, &weights);
    if (rc) return rc;
    for (double x : weights)
        if (num_is_missing(x)) return error(9999);
    const int n = static_cast<int>(weights.size());
    std::vector<double> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = i < bv.cols ? weights[static_cast<size_t>(i)] * matrix_elem(&bv, 0, i) : 0;
    const Stripe cols = balance_stripe(s, T, kept, consvar);
    matrix_namespace = MATNS_R;
    const int rowkind = matrix_rowstripe_type(MATNS_R), colkind = matrix_colstripe_type(MATNS_R);
    if (matrix_store("mult", MAT_DENSE, weights.data(), n, 0, 0, 0, n - 1) == nullptr ||
        stripe_put("mult", colkind, cols) || stripe_put("mult", rowkind, stripe_default("r", 1)))
        return 950;
    if (matrix_store("b", MAT_DENSE, b.data(), n, 0, 0, 0, n - 1) == nullptr || stripe_put("b", colkind, cols) ||
        stripe_put("b", rowkind, stripe_default("r", 1)))
        return 950;
    posted = true;
    return 0;
}

}  // namespace

int ms_balance_cmd(int) {
    std::string spec;
    if (int rc = ms_spec_then_options(&spec)) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool strict = opt_switch(&cmd_tok, rec, "strict", 6, 0) != 0;
    const bool reweight = opt_switch(&cmd_tok, rec, "reweight", 3, 0) != 0;
    char consvar[CONSVAR_SIZE] = "";
    opt_words(&cmd_tok, rec, "consvar", 7, consvar, sizeof consvar, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (strict && reweight) return err_line("only one of strict or reweight is allowed", 198);
    return balance_run(spec, reweight, consvar[0] ? consvar : "_cons");
}
