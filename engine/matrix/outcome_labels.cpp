#include "engine/matrix/outcome_labels.h"

#include <cstdio>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/interp/str_copy.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// Labels were cut to 32 characters before version 11.
constexpr int VERSION_LONG_LABELS = 1100;
constexpr int SHORT_LABEL_SIZE = 33;

bool find_bv(MatrixView *v) {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const bool found = matrix_find("_bv", v) != nullptr;
    matrix_namespace = saved;
    return found;
}

}  // namespace

int bvec_stripe_from_labels(int v) {
    const char *lname = dsa_var_vlabel(dsa_current, v);
    const ValueLabel *vl = lname ? vlab_find(lname) : nullptr;
    if (vl == nullptr) return 0;
    MatrixView bv;
    if (!find_bv(&bv) || bv.cols < 1 || bv.rows < 1) return 0;
    const int size = version_in_force >= VERSION_LONG_LABELS ? BVEC_LABEL_SIZE : SHORT_LABEL_SIZE;
    Stripe s;
    s.reserve(static_cast<size_t>(bv.cols));
    std::string text(static_cast<size_t>(size), '\0');
    for (int c = 0; c < bv.cols; ++c) {
        text[0] = '\0';
        if (!vlab_value_text(vl, matrix_elem(&bv, 0, c), &text[0], -1, size)) text[0] = '\0';
        s.push_back(StripeElem{text.c_str(), "_cons", ""});
    }
    return stripe_put("_bn", STRIPE_COEF_KIND, s);
}

char *bvec_label(int c, char *buf) {
    Stripe s;
    if (stripe_get("_bn", STRIPE_COEF_KIND, &s) == 0 && c >= 0 && c < static_cast<int>(s.size()) &&
        !s[static_cast<size_t>(c)].eq.empty()) {
        str_copy_bounded(buf, s[static_cast<size_t>(c)].eq.c_str(), BVEC_LABEL_SIZE);
        return buf;
    }
    MatrixView bv;
    if (find_bv(&bv) && bv.rows >= 1 && c >= 0 && c < bv.cols) {
        const double x = matrix_elem(&bv, 0, c);
        if (x < system_missing) {
            const char *t = format_number("%8.0g", x);
            while (*t == ' ') ++t;
            str_copy_bounded(buf, t, BVEC_LABEL_SIZE);
            return buf;
        }
    }
    std::snprintf(buf, BVEC_LABEL_SIZE, "#%d", c + 1);
    return buf;
}
