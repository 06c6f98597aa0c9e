#include "engine/syntax/label_helpers.h"

#include <algorithm>
#include <cstring>

#include "engine/data/labels.h"
#include "engine/interp/output_prims.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/utf8.h"

namespace {

template <typename Measure>
int longest_text(const ValueLabel *vl, Measure measure) {
    if (vl == nullptr || vl->n <= 0) return 0;
    const int32_t *off = vlab_off(vl);
    const char *texts = vlab_text_area(vl);
    int best = 0;
    for (int32_t i = 0; i < vl->n; ++i) {
        if (off[i] < 0 || off[i] >= vl->textsize) continue;
        const char *t = texts + off[i];
        const int len = static_cast<int>(strnlen(t, static_cast<size_t>(vl->textsize - off[i])));
        best = std::max(best, measure(t, len));
    }
    return best;
}

}  // namespace

int vlab_value_check(double x, bool noisy) {
    if (x > system_missing) return 0;
    if (x < system_missing && x >= MissingValue::LONG_MIN_VALUE &&
        x <= MissingValue::LONG_MAX_VALUE && static_cast<double>(static_cast<int32_t>(x)) == x)
        return 0;
    if (noisy) {
        out_class = OUT_ERROR;
        out_text("may not label ");
        out_text(skip_blanks(format_number("%12.0g", x)));
        out_newline();
    }
    return 198;
}

int vlab_max_text_chars(const ValueLabel *vl) {
    return longest_text(vl, [](const char *t, int len) { return utf8_char_count(t, len); });
}

int vlab_max_text_width(const ValueLabel *vl) {
    return longest_text(vl, [](const char *t, int len) { return utf8_display_width(t, len); });
}
