// PDF output of rendered text: the print-job callback that draws a
// paginated job on the pages of a libharu document, laid out like the
// PostScript output (same margins, line positions, styles, underlines,
// command numbers and line drawing).
//
// Text is set in the standard PDF Courier faces (regular, bold, oblique,
// bold oblique) in the WinAnsi encoding, which holds every ISO-8859-1
// character this output needs; characters outside it are shown as "?".
//
// Needs: libharu, the print job's events and rendered lines, UTF-8 helpers.
#pragma once
#include <cstdint>

#include "engine/output/ps_text.h"

struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

struct PdfPrintSettings {
    _HPDF_Doc_Rec *doc = nullptr;
    _HPDF_Dict_Rec *page = nullptr;
    double margin_left = 72, margin_top = 72, margin_right = 72, margin_bottom = 72;
    bool logo = false;
    bool header = true;
    bool cmdnumbers = false;
    int32_t font_size = 9;
    double page_width = 8.5, page_height = 11;
    PrintStyle styles[PS_STYLE_COUNT] = {};
    int32_t lines_per_page = 0;
    int32_t line_count = 0;
    int32_t line_columns = 0;
    double line_width = PS_LINE_WIDTH;
    bool page_failed = false;
};

// The print-job callback; 0, or -1 when a page cannot be added.
int pdf_text_callback(PdfPrintSettings *s, const RenderedLine *line, int event);
void pdf_text_line(PdfPrintSettings *s, const RenderedLine *line);
