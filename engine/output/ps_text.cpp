#include "engine/output/ps_text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/output/print_job.h"
#include "engine/output/tagl_state.h"
#include "engine/output/ostream.h"
#include "engine/system/fd_io.h"
#include "engine/system/utf8.h"

namespace {

constexpr int LATIN1_MAX = 0xff;
constexpr int HIGH_BYTE = 0x80;

int page_counter = 1;

void out(PsPrintSettings *s, const std::string &text) {
    if (s->write_failed || text.empty()) return;
    if (fd_write_all(s->fd, text.data(), static_cast<int>(text.size())) !=
        static_cast<int>(text.size()))
        s->write_failed = true;
}

// ps_write_line: the text and a new line.
void line(PsPrintSettings *s, const std::string &text) { out(s, text + "\n"); }

std::string fmt(const char *f, double x) {
    char b[64];
    std::snprintf(b, sizeof b, f, x);
    return b;
}
std::string fmti(const char *f, int x) {
    char b[96];
    std::snprintf(b, sizeof b, f, x);
    return b;
}

void font(PsPrintSettings *s, const char *name) {
    line(s, std::string("/") + name + " findfont");
    line(s, "\t\tdup length dict begin");
    line(s, "\t\t{1 index /FID ne {def} {pop pop} ifelse} forall");
    line(s, "\t\t/Encoding ISOLatin1Encoding def");
    line(s, "\t\tcurrentdict");
    line(s, "end");
    line(s, std::string("/") + name + "-Latin1 exch definefont pop");
    line(s, "");
}

constexpr const char *XW = "\t/xa {fsize fwidth mul x0 add} def";
constexpr const char *XH1 = "\t/xa {fsize fwidth mul 2 div x0 add} def";
constexpr const char *XH2 = "\t/xa {fsize fwidth 2 div mul x0 add} def";
constexpr const char *XB = "\t/xb {fsize fwidth mul x0 add} def";
constexpr const char *YM = "\t/ya {fsize fwidth 2 div mul y0 add} def";
constexpr const char *YU = "\t/ya {y0 .08 fsize mul sub} def";
constexpr const char *YT = "\t/yb {fsize y0 add} def";

struct DrawProc {
    const char *name;
    const char *x1, *x2, *y1, *y2;  // x2, y2 null for the one-pair forms
    const char *path[5];
};

constexpr DrawProc DRAW_PROCS[] = {
    {"dash", XW, nullptr, YM, nullptr, {"x0 ya moveto", "xa ya lineto", "xa y0 moveto"}},
    {"uldash", XW, nullptr, YU, nullptr, {"x0 ya moveto", "xa ya lineto", "xa y0 moveto"}},
    {"plus", XH1, XB, YM, YT,
     {"x0 ya moveto", "xb ya lineto", "xa y0 moveto", "xa yb lineto", "xb y0 moveto"}},
    {"lt", XH1, XB, YM, YT,
     {"xa yb moveto", "xa y0 lineto", "xa ya moveto", "xb ya lineto", "xb y0 moveto"}},
    {"rt", XH2, XB, YM, YT,
     {"xa y0 moveto", "xa yb lineto", "xa ya moveto", "x0 ya lineto", "xb y0 moveto"}},
    {"bott", XH1, XB, YM, YT,
     {"x0 ya moveto", "xb ya lineto", "xa ya moveto", "xa yb lineto", "xb y0 moveto"}},
    {"blc", XH2, XB, YM, YT, {"xa yb moveto", "xa ya lineto", "xb ya lineto", "xb y0 moveto"}},
    {"brc", XH2, XB, YM, YT, {"xa yb moveto", "xa ya lineto", "x0 ya lineto", "xb y0 moveto"}},
    {"topt", XH1, XB, YM, YT,
     {"x0 ya moveto", "xb ya lineto", "xa ya moveto", "xa y0 lineto", "xb y0 moveto"}},
    {"tlc", XH2, XB, YM, YT, {"xa y0 moveto", "xa ya lineto", "xb ya lineto", "xb y0 moveto"}},
    {"trc", XH2, XB, YM, YT, {"x0 ya moveto", "xa ya lineto", "xa y0 lineto", "xb y0 moveto"}},
    {"bar", XH1, XB, YM, YT, {"xa y0 moveto", "xa yb lineto", "xb y0 moveto"}},
};

void draw_proc(PsPrintSettings *s, const DrawProc &p) {
    char head[256];
    std::snprintf(head, sizeof head,
                  "/%s {\n\tcp\n\t/y0 exch def\n\t/x0 exch def\n\t/fsize %i def\n\t/fwidth %f def\n",
                  p.name, s->font_size, PS_CHAR_WIDTH);
    line(s, head);
    line(s, p.x1);
    if (p.x2) {
        line(s, p.x2);
        line(s, "");
    }
    line(s, p.y1);
    if (p.y2) line(s, p.y2);
    line(s, "");
    for (const char *path : p.path)
        if (path) line(s, std::string("\t") + path);
    line(s, "\tclear");
    line(s, "} def");
    line(s, "");
}

void colour(PsPrintSettings *s, const char *name, int style) {
    const PrintStyle &st = s->styles[style - 1];
    char b[160];
    std::snprintf(b, sizeof b, "/%s {%f %f %f setrgbcolor} def", name, st.red / 255.0,
                  st.green / 255.0, st.blue / 255.0);
    line(s, b);
}

// The moveto to the first text line of a page.
void first_line_moveto(PsPrintSettings *s) {
    int lines = s->lines_per_page > 0 ? s->lines_per_page : PS_LINES_UNPAGED;
    double L = static_cast<double>(lines) * s->font_size;
    line(s, fmti("%i ", static_cast<int>(s->margin_left)) +
                fmti("%i 1 line sub moveto", static_cast<int>(s->margin_bottom + L)));
}

void page_start(PsPrintSettings *s, const RenderedLine *header) {
    int lines = s->lines_per_page > 0 ? s->lines_per_page : PS_LINES_UNPAGED;
    double L = static_cast<double>(lines) * s->font_size;
    line(s, "newpath");
    line(s, fmti("%%%%Page: Page %i", page_counter));
    line(s, fmt("%f setlinewidth", s->line_width));
    line(s, fmti("%i ", static_cast<int>(s->margin_left)) +
                fmti("%i 2 line sub moveto",
                     static_cast<int>(s->margin_top + s->margin_bottom + L)));
    if (s->header && header)
        line(s, "reg (" + ps_escape(rline_text(header), rline_text_len(header)) + ") show");
    first_line_moveto(s);
    s->line_count = 0;
}

void page_end(PsPrintSettings *s) {
    line(s, "stroke showpage");
    page_counter++;
}

const char *style_colour(int style) {
    switch (style) {
    case 1: return "results ";
    case 2: return "standard ";
    case 4: return "error ";
    case 5: return "input ";
    case 6: return "link ";
    case 7: return "hilite ";
    default: return "";
    }
}

const char *draw_call(unsigned char b) {
    switch (b) {
    case 1: return "topt ";
    case 2: return "bott ";
    case 3: return "lt ";
    case 4: return "rt ";
    case 5: return "brc ";
    case 6: return "blc ";
    case 7: return "trc ";
    case 8: return "tlc ";
    case '+': return "plus ";
    case '-': return "dash ";
    case '|': return "bar ";
    default: return "";
    }
}

}  // namespace

std::string ps_escape(const char *text, int len) {
    std::string r;
    int i = 0;
    while (i < len) {
        int cp = 0, n = 1;
        utf8_decode_first(text + i, len - i, &cp, &n);
        if (n < 1) n = 1;
        int b = cp >= 0 && cp <= LATIN1_MAX ? cp : '?';
        if (b == '(' || b == ')' || b == '\\') {
            r += '\\';
            r += static_cast<char>(b);
        } else if (b >= HIGH_BYTE) {
            char o[16];
            std::snprintf(o, sizeof o, "\\%3o", b);
            r += o;
        } else {
            r += static_cast<char>(b);
        }
        i += n;
    }
    return r;
}

void ps_text_prologue(PsPrintSettings *s) {
    page_counter = 1;
    line(s, "%!PS-Adobe-2.0");
    line(s, "%% This is a Kelvo generated postscript file");
    line(s, "%%Pages: (atend)");
    line(s, fmt("%f setlinewidth", PS_LINE_WIDTH));
    line(s, "");
    line(s, "/cp {currentpoint} def");
    line(s, "");
    for (const char *f : {"Helvetica", "Courier", "Courier-Oblique", "Courier-Bold",
                          "Courier-BoldOblique"})
        font(s, f);
    line(s, fmti("/reg {/Courier-Latin1 findfont %i scalefont setfont } def", s->font_size));
    line(s, fmti("/it {/Courier-Oblique-Latin1 findfont %i scalefont setfont } def", s->font_size));
    line(s, fmti("/bf {/Courier-Bold-Latin1 findfont %i scalefont setfont} def", s->font_size));
    line(s, fmti("/bfit {/Courier-BoldOblique-Latin1 findfont %i scalefont setfont} def",
                 s->font_size));
    line(s, "");
    line(s, fmti("/line {%i mul} def", s->font_size));
    line(s, fmti("/nextline {cp exch pop 1 line sub %i exch moveto clear} def",
                 static_cast<int>(s->margin_left)));
    line(s, "");
    draw_proc(s, DRAW_PROCS[0]);
    draw_proc(s, DRAW_PROCS[1]);
    char bs[128];
    std::snprintf(bs, sizeof bs, "/bs {clear cp exch %i %f mul sub exch moveto clear} def",
                  s->font_size, PS_CHAR_WIDTH);
    line(s, bs);
    line(s, "");
    for (size_t i = 2; i < sizeof DRAW_PROCS / sizeof DRAW_PROCS[0]; i++) draw_proc(s, DRAW_PROCS[i]);
    colour(s, "error", 4);
    colour(s, "standard", 2);
    colour(s, "link", 6);
    colour(s, "results", 1);
    colour(s, "input", 5);
    colour(s, "hilite", 7);
    line(s, "");
}

void ps_text_line(PsPrintSettings *s, const RenderedLine *l) {
    const char *text = rline_text(l);
    int len = rline_text_len(l);
    const uint8_t *runs = rline_runs(l);
    std::string code;
    int pos = 0;
    while (pos < len) {
        uint16_t attr = 0;
        int end = line_run_next(runs, pos, &attr);
        if (end <= pos || end > len) end = len;
        if (attr & TAGL_LINEDRAW) {
            for (int i = pos; i < end; i++) code += draw_call(static_cast<unsigned char>(text[i]));
        } else {
            int style = attr & TAGL_CLASS_MASK;
            const PrintStyle *st = style >= 1 && style <= PS_STYLE_COUNT ? &s->styles[style - 1] : nullptr;
            code += style_colour(style);
            uint16_t font = attr & TAGL_FONT_MASK;
            if ((st && st->bold) || (font & TAGL_BOLD))
                code += "bf ";
            else if (font & TAGL_ITALIC)
                code += "it ";
            else
                code += "reg ";
            code += "(" + ps_escape(text + pos, end - pos) + ") show ";
            if ((attr & TAGL_UNDERLINE) || (st && st->underline)) {
                int n = utf8_char_count(text + pos, end - pos);
                for (int i = 0; i < n; i++) code += "bs ";
                code += "clear cp stroke moveto cp newpath moveto clear cp " +
                        std::to_string(s->font_size) + " .05 mul setlinewidth moveto ";
                for (int i = 0; i < n; i++) code += "uldash ";
                code += "clear cp stroke moveto clear cp newpath moveto cp " +
                        fmt("%f", s->line_width) + " setlinewidth stroke moveto ";
            }
        }
        pos = end;
    }
    code += " nextline";
    line(s, code);
    s->line_count++;
    // Without a page length the page is ended here, and the next one is
    // begun at once so that the following lines have a place to go.
    if (s->lines_per_page == 0 && s->line_count >= PS_LINES_UNPAGED) {
        page_end(s);
        page_start(s, nullptr);
    }
}

int ps_text_callback(PsPrintSettings *s, const RenderedLine *l, int event) {
    s->line_width = PS_LINE_WIDTH;
    switch (event) {
    case PRINT_DOC_BEGIN: ps_text_prologue(s); break;
    case PRINT_HEADER: page_start(s, l); break;
    case PRINT_LINE:
        if (l) ps_text_line(s, l);
        break;
    case PRINT_NUMBER:
        if (s->cmdnumbers && l)
            line(s, "cp cp exch " + std::to_string(static_cast<int>(1.2 * s->font_size)) +
                        " sub exch moveto standard reg (" +
                        ps_escape(rline_text(l), rline_text_len(l)) + ") show moveto");
        break;
    case PRINT_NEW_PAGE: page_end(s); break;
    case PRINT_DOC_END:
        line(s, "%%Trailer");
        line(s, fmti("%%%%Pages: %i", page_counter - 1));
        line(s, "%%EOF");
        break;
    default: break;
    }
    return 0;
}
