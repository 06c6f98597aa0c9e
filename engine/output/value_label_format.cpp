#include "engine/output/value_label_format.h"

#include <cstdlib>
#include <cstring>
#include <cstdio>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/output/display_format.h"
#include "engine/output/format_width.h"
#include "engine/output/number_format.h"

namespace {

// Width asked of a label text when the format names none.
constexpr int LABEL_WIDTH_DEFAULT = 32000;
// Longest label text shown (that of the longest string value).
constexpr int LABEL_CHARS_MAX = 2045;
// Room for LABEL_CHARS_MAX UTF-8 characters.
constexpr int LABEL_BUF_SIZE = LABEL_CHARS_MAX * 4 + 1;

// The digits after % and an optional flag; none, 0 or above 32000 give 32000.
int label_width(const char *fmt) {
    const char *p = fmt;
    if (*p == '%') ++p;
    if (*p == '-' || *p == '~' || *p == '+') ++p;
    int w = 0, n = 0;
    while (*p >= '0' && *p <= '9') {
        if (w <= LABEL_WIDTH_DEFAULT) w = w * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return (n == 0 || w == 0 || w > LABEL_WIDTH_DEFAULT) ? LABEL_WIDTH_DEFAULT : w;
}

// The label text of x justified as the string form of fmt, into dst of size
// bytes; false when vlabel has no text for x. A text too long for dst is cut
// before a whole UTF-8 character.
bool labeled_into(char *dst, int size, const char *fmt, double x, const ValueLabel *vlabel) {
    if (vlabel == nullptr) return false;
    static char label[LABEL_BUF_SIZE];
    int width = label_width(fmt);
    int maxchars = width < LABEL_CHARS_MAX ? width : LABEL_CHARS_MAX;
    if (!vlab_value_text_chars(vlabel, x, label, maxchars, LABEL_BUF_SIZE)) return false;

    char sform[FMT_SLOT_SIZE] = "";
    fmt_as_string_format(fmt, sform, 0);
    int w = sform[0] == '%' ? std::atoi(sform + 1) : 9;
    int len = static_cast<int>(std::strlen(label));
    int room = size - 1;
    int pad = (w < 0 ? -w : w) - len;
    if (pad < 0) pad = 0;
    int left = w < 0 ? 0 : pad;
    if (left > room) left = room;
    int take = len < room - left ? len : room - left;
    while (take > 0 && take < len && (static_cast<unsigned char>(label[take]) & 0xC0) == 0x80) --take;
    std::snprintf(dst, static_cast<size_t>(size), "%*s%.*s", left, "", take, label);
    if (w < 0) {
        int used = left + take;
        int right = pad;
        if (right > room - used) right = room - used;
        std::snprintf(dst + used, static_cast<size_t>(size - used), "%*s", right, "");
    }
    return true;
}

}  // namespace

char *format_value_labeled(const char *fmt, double x, const ValueLabel *vlabel) {
    if (!labeled_into(msgbuf, MSGBUF_SIZE, fmt, x, vlabel)) format_number(fmt, x);
    return msgbuf;
}

char *format_value_labeled_to(char *dst, const char *fmt, double x, const ValueLabel *vlabel) {
    if (!labeled_into(dst, FMT_RESULT_MAX + 1, fmt, x, vlabel)) format_number_to(dst, fmt, x);
    return dst;
}

void fmt_widen_vars_for_labels(int first, int last) {
    DsaStore *s = dsa_current;
    if (s == nullptr) return;
    if (first < 1) first = 1;
    if (last > static_cast<int>(s->K)) last = static_cast<int>(s->K);
    for (int v = first; v <= last; ++v) {
        if (!vartype_is_numeric(s->typ[v - 1])) continue;
        const ValueLabel *vl = vlab_find(dsa_var_vlabel(s, v));
        if (vl == nullptr) continue;
        fmt_widen(dsa_var_format(s, v), vlab_max_text_len(vl));
    }
}
