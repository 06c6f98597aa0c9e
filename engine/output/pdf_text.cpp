#include "engine/output/pdf_text.h"

#include <hpdf.h>

#include <string>

#include "engine/output/ostream.h"
#include "engine/output/print_job.h"
#include "engine/output/tagl_state.h"
#include "engine/system/utf8.h"

namespace {

constexpr double POINTS_PER_INCH = 72;
constexpr int LATIN1_MAX = 0xff;
constexpr double UNDERLINE_DROP = 0.08;
constexpr double UNDERLINE_WEIGHT = 0.05;
constexpr double NUMBER_OFFSET = 1.2;
// The encoding of the standard fonts: WinAnsi agrees with ISO-8859-1 on
// every printable character from 0xA0 up.
constexpr const char *PDF_ENCODING = "WinAnsiEncoding";

const char *const FACE_NAMES[] = {"Courier", "Courier-Oblique", "Courier-Bold",
                                  "Courier-BoldOblique"};

// UTF-8 text as Latin-1 bytes, "?" for what Latin-1 lacks.
std::string latin1(const char *text, int len) {
    std::string r;
    int i = 0;
    while (i < len) {
        int cp = 0, n = 1;
        utf8_decode_first(text + i, len - i, &cp, &n);
        if (n < 1) n = 1;
        r += static_cast<char>(cp >= 0 && cp <= LATIN1_MAX && (cp < 0x80 || cp >= 0xa0) ? cp : '?');
        i += n;
    }
    return r;
}

HPDF_Font face(PdfPrintSettings *s, bool bold, bool italic) {
    return HPDF_GetFont(s->doc, FACE_NAMES[(bold ? 2 : 0) + (italic ? 1 : 0)], PDF_ENCODING);
}

int lines_on_page(const PdfPrintSettings *s) {
    return s->lines_per_page > 0 ? s->lines_per_page : PS_LINES_UNPAGED;
}

double baseline(const PdfPrintSettings *s) {
    return s->margin_bottom + (lines_on_page(s) - s->line_count - 1) * static_cast<double>(s->font_size);
}

void show(PdfPrintSettings *s, HPDF_Font f, double x, double y, const std::string &text) {
    if (!s->page || !f) return;
    HPDF_Page_BeginText(s->page);
    HPDF_Page_SetFontAndSize(s->page, f, static_cast<HPDF_REAL>(s->font_size));
    HPDF_Page_MoveTextPos(s->page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y));
    HPDF_Page_ShowText(s->page, text.c_str());
    HPDF_Page_EndText(s->page);
}

int page_start(PdfPrintSettings *s, const RenderedLine *header) {
    s->page = HPDF_AddPage(s->doc);
    if (!s->page) {
        s->page_failed = true;
        return -1;
    }
    HPDF_Page_SetWidth(s->page, static_cast<HPDF_REAL>(s->page_width * POINTS_PER_INCH));
    HPDF_Page_SetHeight(s->page, static_cast<HPDF_REAL>(s->page_height * POINTS_PER_INCH));
    HPDF_Page_SetLineWidth(s->page, static_cast<HPDF_REAL>(s->line_width));
    if (s->header && header) {
        double L = static_cast<double>(lines_on_page(s)) * s->font_size;
        show(s, face(s, false, false), s->margin_left,
             s->margin_bottom + s->margin_top + L - 2.0 * s->font_size,
             latin1(rline_text(header), rline_text_len(header)));
    }
    s->line_count = 0;
    return 0;
}

void stroke_line(HPDF_Page p, double x0, double y0, double x1, double y1) {
    HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(x0), static_cast<HPDF_REAL>(y0));
    HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1));
    HPDF_Page_Stroke(p);
}

// One stretch of equal line-drawing codes, in the cells from line_columns.
void line_drawing(PdfPrintSettings *s, unsigned char code, int count, double w) {
    HPDF_Page p = s->page;
    if (!p) return;
    double y0 = baseline(s);
    for (int i = 0; i < count; i++) {
        double x0 = s->margin_left + w * (s->line_columns + i);
        double x1 = x0 + w, xm = x0 + w / 2, ym = y0 + w / 2, y1 = y0 + s->font_size;
        switch (code) {
        case '-': stroke_line(p, x0, ym, x1, ym); break;
        case '|': stroke_line(p, xm, y0, xm, y1); break;
        case '+': stroke_line(p, x0, ym, x1, ym); stroke_line(p, xm, y0, xm, y1); break;
        case 3: stroke_line(p, xm, y0, xm, y1); stroke_line(p, xm, ym, x1, ym); break;
        case 4: stroke_line(p, xm, y0, xm, y1); stroke_line(p, x0, ym, xm, ym); break;
        case 1: stroke_line(p, x0, ym, x1, ym); stroke_line(p, xm, ym, xm, y0); break;
        case 2: stroke_line(p, x0, ym, x1, ym); stroke_line(p, xm, ym, xm, y1); break;
        case 5: stroke_line(p, xm, y1, xm, ym); stroke_line(p, xm, ym, x0, ym); break;
        case 6: stroke_line(p, xm, y1, xm, ym); stroke_line(p, xm, ym, x1, ym); break;
        case 7: stroke_line(p, x0, ym, xm, ym); stroke_line(p, xm, ym, xm, y0); break;
        case 8: stroke_line(p, xm, y0, xm, ym); stroke_line(p, xm, ym, x1, ym); break;
        default: break;
        }
    }
}

const PrintStyle &style_of(const PdfPrintSettings *s, int style) {
    return s->styles[(style >= 1 && style <= PS_STYLE_COUNT ? style : 3) - 1];
}

}  // namespace

void pdf_text_line(PdfPrintSettings *s, const RenderedLine *l) {
    const char *text = rline_text(l);
    int len = rline_text_len(l);
    const uint8_t *runs = rline_runs(l);
    double x = s->margin_left, y = baseline(s);
    s->line_columns = 0;
    int pos = 0;
    while (pos < len && s->page) {
        uint16_t attr = 0;
        int end = line_run_next(runs, pos, &attr);
        if (end <= pos || end > len) end = len;
        if (attr & TAGL_LINEDRAW) {
            HPDF_Font f = face(s, false, false);
            HPDF_Page_SetFontAndSize(s->page, f, static_cast<HPDF_REAL>(s->font_size));
            double w = HPDF_Page_TextWidth(s->page, " ");
            int i = pos;
            while (i < end) {
                int j = i;
                while (j < end && text[j] == text[i]) j++;
                line_drawing(s, static_cast<unsigned char>(text[i]), j - i, w);
                s->line_columns += j - i;
                i = j;
            }
            x += (end - pos) * w;
        } else {
            const PrintStyle &st = style_of(s, attr & TAGL_CLASS_MASK);
            HPDF_REAL r = st.red / 255.0f, g = st.green / 255.0f, b = st.blue / 255.0f;
            HPDF_Page_SetRGBFill(s->page, r, g, b);
            HPDF_Page_SetRGBStroke(s->page, r, g, b);
            bool bold = st.bold || (attr & TAGL_BOLD);
            bool italic = (attr & TAGL_ITALIC) != 0;
            HPDF_Font f = face(s, bold, italic);
            std::string t = latin1(text + pos, end - pos);
            int cols = utf8_display_width(text + pos, end - pos);
            HPDF_Page_SetFontAndSize(s->page, f, static_cast<HPDF_REAL>(s->font_size));
            double width = HPDF_Page_TextWidth(s->page, t.c_str());
            // Wide characters become one Latin-1 byte each: space them out so
            // the text still fills its monospaced cells.
            int nchars = static_cast<int>(t.size());
            double missing = cols * PS_CHAR_WIDTH * s->font_size - width;
            bool spaced = nchars > 0 && cols > nchars && missing > 0.001;
            if (spaced) HPDF_Page_SetCharSpace(s->page, static_cast<HPDF_REAL>(missing / nchars));
            show(s, f, x, y, t);
            if (spaced) {
                HPDF_Page_SetCharSpace(s->page, 0);
                width += missing;
            }
            s->line_columns += cols;
            if ((attr & TAGL_UNDERLINE) || st.underline) {
                HPDF_Page_SetLineWidth(s->page, static_cast<HPDF_REAL>(UNDERLINE_WEIGHT * s->font_size));
                double yu = y - UNDERLINE_DROP * s->font_size;
                stroke_line(s->page, x, yu, x + width, yu);
                HPDF_Page_SetLineWidth(s->page, static_cast<HPDF_REAL>(s->line_width));
            }
            x += width;
        }
        pos = end;
    }
    s->line_count++;
    if (s->lines_per_page == 0 && s->line_count >= PS_LINES_UNPAGED) page_start(s, nullptr);
}

int pdf_text_callback(PdfPrintSettings *s, const RenderedLine *l, int event) {
    s->line_width = PS_LINE_WIDTH;
    switch (event) {
    case PRINT_HEADER: return page_start(s, l);
    case PRINT_LINE:
        if (l) pdf_text_line(s, l);
        break;
    case PRINT_NUMBER:
        if (s->cmdnumbers && l && s->page)
            show(s, face(s, false, false), s->margin_left - NUMBER_OFFSET * s->font_size,
                 baseline(s), latin1(rline_text(l), rline_text_len(l)));
        break;
    default: break;
    }
    return 0;
}
