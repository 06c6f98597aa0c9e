#include "engine/matrix/stripe_info.h"

#include <cstring>
#include <map>
#include <set>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"

namespace {

// A key that is equal for elements of one term, whatever their level or
// cell.
std::string term_key(const MatStripeSpec &s) {
    std::string k = std::to_string(s.kind) + "|";
    auto add = [&k](const std::string &part) { k += part + "|"; };
    switch (s.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR:
        if (!s.continuous.empty()) add(s.continuous[0].op), add(s.continuous[0].name);
        break;
    case SPEC_FACTOR:
        if (!s.factors.empty())
            add(s.factors[0].op), add(s.factors[0].name), add(std::to_string(s.factors[0].coding));
        break;
    case SPEC_LATENT:
        if (!s.latent.empty()) {
            add(s.latent[0].op), add(s.latent[0].name), add(s.latent[0].e ? "e" : "");
            for (const std::string &p : s.latent[0].path) add(p);
        }
        break;
    default:
        for (const SpecFactor &f : s.factors) add("f" + f.op), add(f.name);
        for (const SpecContinuous &c : s.continuous) add(c.e ? "e" + c.op : "c" + c.op), add(c.name);
        for (const SpecLatent &l : s.latent) add("l" + l.op), add(l.name);
        break;
    }
    return k;
}

// The level (factor) or cell (interaction) within the term.
std::string level_key(const MatStripeSpec &s) {
    std::string k;
    for (const SpecFactor &f : s.factors) k += std::to_string(f.level) + "/" + std::to_string(f.subid) + ",";
    return k;
}

std::string factor_key(const SpecFactor &f) { return f.op + "|" + f.name + "|" + std::to_string(f.coding); }

bool same_equation(const MatStripeSpec &a, const MatStripeSpec &b) {
    const std::string ea = a.eq_name.empty() ? "_" : a.eq_name;
    const std::string eb = b.eq_name.empty() ? "_" : b.eq_name;
    return ea == eb;
}

// Calls run(first, end) for each run of elements.
template <typename F>
int for_runs(const std::vector<MatStripeSpec> &specs, F run) {
    int n = 0;
    size_t i = 0;
    while (i < specs.size()) {
        size_t j = i + 1;
        const std::string key = term_key(specs[i]);
        while (j < specs.size() && specs[j].eq_name == specs[i].eq_name && term_key(specs[j]) == key) ++j;
        run(i, j);
        ++n;
        i = j;
    }
    return n;
}

}  // namespace

std::vector<MatStripeSpec> stripe_specs(const Stripe &s) {
    std::vector<MatStripeSpec> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        MatStripeSpec &spec = out[i];
        if (matstripe_parse_spec(s[i].name.c_str(), &spec, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true) != 0) {
            matstripe_spec_init(&spec);
            spec.continuous.assign(1, SpecContinuous{});
            spec.continuous[0].name = s[i].name;
        }
        spec.eq_name = s[i].eq;
        spec.eq_text = s[i].prefix;
    }
    return out;
}

bool stripe_spec_omitted(const MatStripeSpec &spec) {
    return spec.omitted || (spec.kind == SPEC_FACTOR && !spec.factors.empty() && spec.factors[0].base == 1);
}

int matstripe_term_size(const Stripe &s, std::vector<double> *out) {
    out->clear();
    return for_runs(stripe_specs(s), [out](size_t a, size_t b) { out->push_back(static_cast<double>(b - a)); });
}

int matstripe_term_omit(const Stripe &s, std::vector<double> *out) {
    out->clear();
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    return for_runs(specs, [&](size_t a, size_t b) {
        double n = 0;
        for (size_t k = a; k < b; ++k) n += stripe_spec_omitted(specs[k]) ? 1 : 0;
        out->push_back(n);
    });
}

int matstripe_term_levels(const Stripe &s, std::vector<double> *out) {
    out->clear();
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    // The levels of a factor are those it takes anywhere in the stripe,
    // alone or as a member of an interaction.
    std::map<std::string, std::set<std::string>> levels;
    for (const MatStripeSpec &sp : specs)
        for (const SpecFactor &f : sp.factors)
            levels[factor_key(f)].insert(std::to_string(f.level) + "/" + std::to_string(f.subid));
    return for_runs(specs, [&](size_t a, size_t) {
        const MatStripeSpec &sp = specs[a];
        double n = 1;
        if (sp.kind == SPEC_FACTOR || sp.kind == SPEC_INTERACTION || sp.kind == SPEC_PRODUCT)
            for (const SpecFactor &f : sp.factors) n *= static_cast<double>(levels[factor_key(f)].size());
        out->push_back(n);
    });
}

void matstripe_term_index(const Stripe &s, std::vector<std::pair<int, int>> *out) {
    out->clear();
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    int eq = 0, term = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        const bool new_eq = i == 0 || specs[i].eq_name != specs[i - 1].eq_name;
        if (new_eq) {
            ++eq;
            term = 1;
        } else if (term_key(specs[i]) != term_key(specs[i - 1])) {
            ++term;
        }
        out->emplace_back(eq, term);
    }
}

int matstripe_element_compare(const Stripe &a, int i, const Stripe &b, int j, bool eq_only) {
    if (i < 0 || j < 0 || i >= static_cast<int>(a.size()) || j >= static_cast<int>(b.size())) return -1;
    if (&a == &b && i == j) return 0;
    const std::vector<MatStripeSpec> sa = stripe_specs(Stripe{a[static_cast<size_t>(i)]});
    const std::vector<MatStripeSpec> sb = stripe_specs(Stripe{b[static_cast<size_t>(j)]});
    const MatStripeSpec &x = sa[0], &y = sb[0];
    if (!same_equation(x, y)) return x.eq_name < y.eq_name ? -1 : 1;
    if (eq_only) return 0;
    if (x.kind != y.kind) return 1;
    if (term_key(x) != term_key(y) || level_key(x) != level_key(y)) return 2;
    return stripe_spec_omitted(y) && !stripe_spec_omitted(x) ? -1 : 0;
}

int matstripe_name_list(const Stripe &s, const char *extra, std::vector<std::string> *out) {
    out->clear();
    if (extra != nullptr && std::strlen(extra) > static_cast<size_t>(STRIPE_NAME_MAX)) return error(9999);
    std::set<std::string> seen;
    auto add = [&](const std::string &n) {
        if (n.empty() || n == "_cons" || !seen.insert(n).second) return;
        out->push_back(n);
    };
    for (const MatStripeSpec &sp : stripe_specs(s)) {
        for (const SpecFactor &f : sp.factors) add(f.name);
        for (const SpecContinuous &c : sp.continuous) add(c.name);
        for (const SpecLatent &l : sp.latent) add(l.name);
    }
    if (extra != nullptr) out->push_back(extra);
    return 0;
}

bool stripe_elem_mark_omitted(StripeElem *e) {
    std::vector<MatStripeSpec> specs = stripe_specs(Stripe{*e});
    MatStripeSpec &sp = specs[0];
    if (stripe_spec_omitted(sp)) return true;
    sp.omitted = 1;
    for (SpecContinuous &c : sp.continuous) c.o = 1;
    for (SpecFactor &f : sp.factors) f.o = 1;
    for (SpecLatent &l : sp.latent) l.o = 1;
    matstripe_spec_text(sp, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &e->name, SPEC_EQ_SOURCE_SIZE);
    return false;
}

std::vector<std::string> stripe_factor_names(const Stripe &s) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const MatStripeSpec &sp : stripe_specs(s))
        for (const SpecFactor &f : sp.factors)
            if (seen.insert(f.name).second) names.push_back(f.name);
    return names;
}

int matstripe_post_fv_design(const Stripe &s) {
    std::string balanced, observed;
    for (const std::string &name : stripe_factor_names(s)) {
        const char *design = char_get(name.c_str(), "_fv_design");
        if (design == nullptr) continue;
        std::string *list = std::strcmp(design, "asbalanced") == 0   ? &balanced
                            : std::strcmp(design, "asobserved") == 0 ? &observed
                                                                     : nullptr;
        if (list == nullptr) continue;
        if (!list->empty()) *list += ' ';
        *list += name;
    }
    if (!balanced.empty() && eresult_put_macro("asbalanced", balanced.c_str(), STAMP_VISIBLE)) return 950;
    if (!observed.empty() && eresult_put_macro("asobserved", observed.c_str(), STAMP_VISIBLE)) return 950;
    return 0;
}

int matstripe_keep_fv_labels(const Stripe &s) {
    constexpr int16_t KEPT_LABEL_TAG1 = 20;
    for (const std::string &name : stripe_factor_names(s)) {
        const int v = var_lookup(name.c_str(), VL_EXISTING_QUIET, 0);
        if (v <= 0) continue;
        const std::string label = dsa_var_vlabel(dsa_current, v);
        if (label.empty()) continue;
        void *src = pool_find(label.c_str(), POOL_VALUE_LABEL);
        if (src == nullptr) continue;
        if (void *old = pool_find(name.c_str(), STRIPE_KEPT_LABEL_KIND)) pool_free(old);
        const PoolObject *o = pool_entry(src);
        if (pool_create_from_ex(name.c_str(), STRIPE_KEPT_LABEL_KIND, o->user, KEPT_LABEL_TAG1, o->tag2, src,
                                o->used) == nullptr)
            return 950;
    }
    return 0;
}
