// PostScript output of rendered text: the print-job callback that writes a
// paginated job (results, a log, a tagl file) as a PostScript file with its
// header comments, a prologue defining every font, colour and line-drawing
// procedure it uses, page and line code, and the trailer.
//
// Writes go through a sticky writer: after the job, `write_failed` tells
// whether the file is complete.
//
// Needs: the print job's events and rendered lines, UTF-8 decoding.
#pragma once
#include <cstdint>
#include <string>

struct RenderedLine;

constexpr int PS_STYLE_COUNT = 7;
constexpr int PS_NAME_SIZE = 80;
// Courier's advance is this fraction of the font size.
constexpr double PS_CHAR_WIDTH = 0.6;
constexpr double PS_LINE_WIDTH = 0.5;
// Without a page length, a page ends after this many lines.
constexpr int PS_LINES_UNPAGED = 60;

struct PrintStyle {
    int32_t red, green, blue;
    int32_t unused;
    bool bold;
    bool underline;
};

struct PsPrintSettings {
    int32_t fd = -1;
    double margin_left = 72, margin_top = 72, margin_right = 72, margin_bottom = 72;
    bool logo = false;
    bool header = true;
    bool cmdnumbers = false;
    char user[PS_NAME_SIZE] = "";
    char project[PS_NAME_SIZE] = "";
    int32_t font_size = 9;
    PrintStyle styles[PS_STYLE_COUNT] = {};
    int32_t cols_per_line = 0;
    int32_t lines_per_page = 0;
    int32_t line_count = 0;
    double line_width = PS_LINE_WIDTH;
    bool write_failed = false;
};

// The print-job callback (events of print_job.h); always 0.
int ps_text_callback(PsPrintSettings *s, const RenderedLine *line, int event);
void ps_text_prologue(PsPrintSettings *s);
void ps_text_line(PsPrintSettings *s, const RenderedLine *line);
// text converted to ISO-8859-1 ("?" where it has no code) and escaped for a
// PostScript string: "\(", "\)", "\\", and bytes from 128 as "\ooo".
std::string ps_escape(const char *text, int len);
