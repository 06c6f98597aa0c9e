#include "engine/matrix/fv_term_individuals.h"

#include <algorithm>
#include <cstdio>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/matrix/fvrevar_cmd.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_info.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

// Room for one rendered element.
constexpr int STRIPE_TEXT_SIZE = 512;

const char *var_name_of(int v) { return dsa_var_name(dsa_current, v); }

std::string with_op(const std::string &op, const std::string &name) { return op.empty() ? name : op + "." + name; }

int not_found(const char *what, const std::string &name) {
    return err_line((std::string(what) + "'" + name + "' not found in list of covariates").c_str(), 322);
}

// Elements of the stripe that are levels of factor (op, name).
std::vector<size_t> factor_elements(const FvIndividuals &ind, const std::string &op, const std::string &name) {
    std::vector<size_t> at;
    for (size_t i = 0; i < ind.specs.size(); ++i) {
        const MatStripeSpec &s = ind.specs[i];
        if (s.kind == SPEC_FACTOR && !s.factors.empty() && s.factors[0].op == op && s.factors[0].name == name)
            at.push_back(i);
    }
    return at;
}

// Renames the factor of element i, keeping its level and marks.
void rename_factor_element(FvIndividuals *ind, size_t i, const std::string &name) {
    MatStripeSpec spec = ind->specs[i];
    spec.factors[0].op.clear();
    spec.factors[0].name = name;
    std::string text;
    if (matstripe_spec_text(spec, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &text, STRIPE_TEXT_SIZE) == 0)
        ind->stripe[i].name = text;
    ind->specs[i] = spec;
}

// A temporary variable holding one list text's single column.
int revar_text(const std::string &text, const ParseRecord *rec, bool clear_omitted, int col, std::string *name) {
    FvToc toc;
    if (int rc = fv_toc_parse(text, &toc)) return rc;
    if (int rc = fv_toc_tabulate(&toc, nullptr, true, false)) return rc;
    if (int rc = fv_toc_build_columns(&toc)) return rc;
    if (col >= static_cast<int>(toc.columns.size())) return error(198);
    if (clear_omitted) toc.columns[static_cast<size_t>(col)].omitted = false;
    return fvrevar_term(toc, rec, col, false, name);
}

}  // namespace

int fvind_load(FvIndividuals *ind) {
    if (ind->matrix.empty()) {
        if (est_kind == 0 || stripe_get("colnames", STRIPE_COEF_KIND, &ind->stripe) != 0) return error(301);
    } else {
        const int saved = matrix_namespace;
        matrix_namespace = MATNS_PLAIN;
        MatrixView v;
        const bool found = matrix_find(ind->matrix.c_str(), &v) != nullptr;
        if (found && stripe_get(ind->matrix.c_str(), matrix_colstripe_type(MATNS_PLAIN), &ind->stripe) != 0)
            ind->stripe = stripe_default("c", v.cols);
        matrix_namespace = saved;
        if (!found) return err_line("matrix not found", 111);
    }
    ind->specs = stripe_specs(ind->stripe);
    return 0;
}

int fvind_store(const FvIndividuals &ind) {
    if (ind.matrix.empty()) return stripe_put("colnames", STRIPE_COEF_KIND, ind.stripe) ? error(950) : 0;
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_PLAIN;
    const int rc = stripe_put(ind.matrix.c_str(), matrix_colstripe_type(MATNS_PLAIN), ind.stripe);
    matrix_namespace = saved;
    return rc ? error(950) : 0;
}

int fvind_variable(FvIndividuals *ind, const FvToc &toc, const ParseRecord *rec, int col, std::string *colname) {
    const FvTerm &t = toc.terms[static_cast<size_t>(toc.columns[static_cast<size_t>(col)].term)];
    const std::string name = var_name_of(t.varno);
    *colname = with_op(t.ts, name);
    std::vector<size_t> at;
    for (size_t i = 0; i < ind->specs.size(); ++i) {
        const MatStripeSpec &s = ind->specs[i];
        if (s.kind == SPEC_PLAIN && !s.continuous.empty() && s.continuous[0].op == t.ts && s.continuous[0].name == name)
            at.push_back(i);
    }
    if (at.empty()) return not_found("variable ", *colname);
    if (t.ts.empty()) return 0;
    std::string tmp;
    if (int rc = revar_text(*colname, rec, false, 0, &tmp)) return rc;
    for (size_t i : at) {
        ind->stripe[i].name = tmp;
        ind->specs[i].continuous[0].op.clear();
        ind->specs[i].continuous[0].name = tmp;
    }
    *colname = tmp;
    return 0;
}

int fvind_factor(FvIndividuals *ind, const FvToc &toc, const ParseRecord *rec, int term, std::string *colname) {
    const FvFactor &f = toc.factors[static_cast<size_t>(toc.terms[static_cast<size_t>(term)].factor)];
    *colname = fv_factor_name(f);
    const std::vector<size_t> at = factor_elements(*ind, f.ts, var_name_of(f.varno));
    if (at.empty()) return not_found("factor ", *colname);
    if (f.ts.empty()) return 0;
    std::string tmp;
    if (int rc = revar_text(*colname, rec, false, 0, &tmp)) return rc;
    for (size_t i : at) rename_factor_element(ind, i, tmp);
    *colname = tmp;
    return 0;
}

int fvind_factor_restripe(FvIndividuals *ind, FvToc *toc, const ParseRecord *rec, int term,
                          const std::vector<double> &means, std::vector<FvRestriped> *out) {
    FvFactor &f = toc->factors[static_cast<size_t>(toc->terms[static_cast<size_t>(term)].factor)];
    const std::string name = var_name_of(f.varno);
    const std::string shown = fv_factor_name(f);
    const std::vector<size_t> at = factor_elements(*ind, f.ts, name);
    if (at.empty()) return not_found("factor ", shown);
    std::vector<double> levels;
    double stripe_base = -1;
    for (size_t i : at) {
        levels.push_back(ind->specs[i].factors[0].level);
        if (ind->specs[i].factors[0].base == 1) stripe_base = ind->specs[i].factors[0].level;
    }
    const double own_base = f.base_pos >= 0 ? f.levels[static_cast<size_t>(f.base_pos)] : -1;
    if (f.base_written && own_base >= 0 && stripe_base >= 0 && own_base != stripe_base)
        return err_line(("specified base level of '" + shown + "' is in conflict with e(b)").c_str(), 322);
    for (double l : f.levels)
        if (std::find(levels.begin(), levels.end(), l) == levels.end()) {
            char lv[32];
            std::snprintf(lv, sizeof lv, "%d", static_cast<int>(l));
            return not_found((std::string("level ") + lv + " of factor variable ").c_str(), shown);
        }
    // One indicator per level of the stripe's factor, in the stripe's order.
    std::string list = "i(";
    for (size_t k = 0; k < levels.size(); ++k) list += (k ? " " : "") + fv_level_text(levels[k]);
    list += ")" + f.ts + "." + name;
    FvToc all;
    if (int rc = fv_toc_parse(list, &all)) return rc;
    if (int rc = fv_toc_tabulate(&all, nullptr, true, false)) return rc;
    if (int rc = fv_toc_build_columns(&all)) return rc;
    const FvFactor &af = all.factors[0];
    std::vector<std::string> names(levels.size());
    for (size_t k = 0; k < levels.size(); ++k) {
        const auto it = std::find(af.levels.begin(), af.levels.end(), levels[k]);
        const int col = static_cast<int>(it - af.levels.begin());
        all.columns[static_cast<size_t>(col)].omitted = false;
        if (int rc = fvrevar_term(all, rec, col, false, &names[k])) return rc;
    }
    for (size_t k = 0; k < at.size(); ++k) {
        ind->stripe[at[k]].name = names[k];
        ind->specs[at[k]] = MatStripeSpec{};
        matstripe_spec_init(&ind->specs[at[k]]);
        ind->specs[at[k]].continuous.push_back(SpecContinuous{"", names[k], 0, 0, 0});
    }
    // The term's first column is where its level means start.
    size_t first = 0;
    while (first < toc->columns.size() && toc->columns[first].term != term) ++first;
    for (size_t p = 0; p < f.levels.size(); ++p) {
        const size_t k = static_cast<size_t>(std::find(levels.begin(), levels.end(), f.levels[p]) - levels.begin());
        out->push_back(FvRestriped{names[k], means[first + p]});
    }
    return 0;
}

int fvind_terms_text(const Stripe &s, std::string *out) {
    out->clear();
    std::vector<std::string> seen;
    for (const MatStripeSpec &spec : stripe_specs(s)) {
        std::string t;
        if (spec.kind == SPEC_PLAIN && !spec.continuous.empty()) {
            if (spec.continuous[0].name == "_cons") continue;
            t = with_op(spec.continuous[0].op, spec.continuous[0].name);
        } else if (spec.kind == SPEC_ERROR_VAR && !spec.continuous.empty()) {
            t = spec.continuous[0].op + "e." + spec.continuous[0].name;
        } else if (spec.kind == SPEC_FACTOR && !spec.factors.empty()) {
            const SpecFactor &f = spec.factors[0];
            t = std::string(fv_coding_text(f.coding)) + std::to_string(f.level);
            if (f.subid >= 0) t += "vs" + std::to_string(f.subid);
            t += f.op + "." + f.name;
        } else {
            continue;
        }
        if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
        seen.push_back(t);
        *out += (out->empty() ? "" : " ") + t;
        if (static_cast<int>(out->size()) >= line_max) return 1000;
    }
    return 0;
}
