#include "engine/output/format_width.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/labels.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

int fmt_display_width(const char *fmt)
{
    FmtSpec spec;
    if (fmt == nullptr || fmt_parse(fmt, FMT_MODE_ANY, &spec) != 0)
        return 9;
    return spec.width;
}

char *fmt_blank_width(const char *fmt)
{
    const int w = std::clamp(fmt_display_width(fmt), 0, MSGBUF_SIZE - 1);
    std::memset(msgbuf, ' ', static_cast<size_t>(w));
    msgbuf[w] = '\0';
    return msgbuf;
}

char *fmt_blank_text(const char *fmt) { return fmt_blank_width(fmt); }

char *fmt_as_string_format(const char *fmt, char *dst, int mode)
{
    FmtSpec spec;
    if (fmt == nullptr || fmt_parse(fmt, FMT_MODE_ANY, &spec) != 0) {
        std::snprintf(dst, FMT_SLOT_SIZE, "%%9s");
        return dst;
    }
    int w = spec.width;
    if (mode == -1)
        w = -w;
    else if (mode == 0 && spec.just < 0)
        w = -w;
    std::snprintf(dst, FMT_SLOT_SIZE, "%%%ds", w);
    return dst;
}

namespace {

// The shared work of fmt_with_width and fmt_with_width_t. Returns 0, or 120
// when fmt itself is no format (dst is then fmt). fit: shorten a date vfmt
// that is wider than fmt.
int with_width(const char *fmt, const char *vfmt, char *dst, bool fit)
{
    FmtSpec f, v;
    const bool fok = fmt != nullptr && fmt_parse(fmt, FMT_MODE_ANY, &f) == 0;
    const bool vok = vfmt != nullptr && fmt_parse(vfmt, FMT_MODE_ANY, &v) == 0;
    if (fok && vok) {
        if (v.letter == 't') {
            if (fit && v.width > f.width) {
                // A date format shortened to the width is not available yet;
                // the caller's own format is the one that fits.
                str_copy_bounded(dst, fmt, FMT_SLOT_SIZE);
                return 0;
            }
            str_copy_bounded(dst, vfmt, FMT_SLOT_SIZE);
            return 0;
        }
        if ((v.letter == 'f' || v.letter == 'g') && v.decimals < v.width) {
            std::snprintf(dst, FMT_SLOT_SIZE, "%%%d.%d%c%s", f.width, v.decimals,
                          v.letter, v.comma == 'c' ? "c" : "");
            return 0;
        }
    }
    if (dst != fmt)
        str_copy_bounded(dst, fmt ? fmt : "", FMT_SLOT_SIZE);
    return fok ? 0 : 120;
}

}  // namespace

char *fmt_with_width(const char *fmt, const char *vfmt, char *dst)
{
    with_width(fmt, vfmt, dst, false);
    return dst;
}

int fmt_with_width_t(const char *fmt, const char *vfmt, char *dst)
{
    return with_width(fmt, vfmt, dst, true);
}

int out_value_width(const char *fmt, double x, const ValueLabel *vl, int width)
{
    std::string text;
    char label[FMT_RESULT_MAX + 1];
    if (vl != nullptr && vlab_value_text(vl, x, label, -1, sizeof label) == 1)
        text = label;
    else
        text = format_number(fmt, x);
    int cols = utf8_display_width(text.c_str(), -1);
    if (cols < 0)
        cols = static_cast<int>(text.size());
    int pad = width > cols ? width - cols : 0;
    pad = std::min(pad, MSGBUF_SIZE - 1);
    std::memset(msgbuf, ' ', static_cast<size_t>(pad));
    str_copy_bounded(msgbuf + pad, text.c_str(), MSGBUF_SIZE - pad);
    return out_msgbuf();
}
