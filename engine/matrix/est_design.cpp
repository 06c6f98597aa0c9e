#include "engine/matrix/est_design.h"

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stripe_info.h"
#include "engine/system/settings.h"

int matstripe_build_h(const Stripe &coef, int equation, bool addcons, std::vector<double> *h, int *n) {
    h->clear();
    *n = 0;
    if (static_cast<int>(coef.size()) > matsize) return error(908);
    const std::vector<MatStripeSpec> specs = stripe_specs(coef);
    // Equation runs: [first, end) of each.
    std::vector<std::pair<size_t, size_t>> eqs;
    for (size_t i = 0; i < specs.size(); ++i)
        if (i == 0 || specs[i].eq_name != specs[i - 1].eq_name) eqs.emplace_back(i, i + 1);
        else eqs.back().second = i + 1;
    const int count = static_cast<int>(eqs.size());
    std::vector<int> sizes;
    for (int e = 0; e < count; ++e) {
        if (equation >= 1 && equation <= count && e + 1 != equation) continue;
        const auto [first, end] = eqs[static_cast<size_t>(e)];
        for (size_t i = first; i < end; ++i)
            if (!specs[i].factors.empty()) return 1;
        const bool has_cons = specs[end - 1].kind == SPEC_PLAIN && !specs[end - 1].continuous.empty() &&
                              specs[end - 1].continuous[0].name == "_cons" && specs[end - 1].continuous[0].op.empty();
        sizes.push_back(static_cast<int>(end - first) + (has_cons || !addcons ? 0 : 1));
    }
    int total = 0;
    for (int m : sizes) total += m;
    h->assign(static_cast<size_t>(total) * static_cast<size_t>(total), 0.0);
    for (int i = 0; i < total; ++i) (*h)[static_cast<size_t>(i) * static_cast<size_t>(total) + static_cast<size_t>(i)] = 1.0;
    *n = total;
    return 0;
}

int est_store_design_matrix(int equation, bool addcons) {
    Stripe coef;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &coef) != 0 || coef.empty()) return 0;
    std::vector<double> h;
    int n = 0;
    const int rc = matstripe_build_h(coef, equation, addcons, &h, &n);
    if (rc == 1) return 0;
    if (rc != 0) return rc;
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    if (void *old = pool_find("H", MATNS_ESTIMATION)) pool_free(old);
    void *p = n > 0 ? matrix_store("H", MAT_SPARSE, h.data(), n, 0, n - 1, 0, n - 1) : nullptr;
    matrix_namespace = saved;
    if (n > 0 && p == nullptr) return 950;
    return 0;
}
