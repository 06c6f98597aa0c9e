#include "console/console_fonts.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/interp/str_copy.h"

namespace {

struct BuiltinFont {
    const char *family;
    const char *face[4];  // regular, bold, italic, bold italic
};

constexpr const char *COURIER[4] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
constexpr const char *HELVETICA[4] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                      "Helvetica-BoldOblique"};
constexpr const char *TIMES[4] = {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"};

const BuiltinFont BUILTIN_FONTS[] = {
    {"Courier", {COURIER[0], COURIER[1], COURIER[2], COURIER[3]}},
    {"Courier New", {COURIER[0], COURIER[1], COURIER[2], COURIER[3]}},
    {"Helvetica", {HELVETICA[0], HELVETICA[1], HELVETICA[2], HELVETICA[3]}},
    {"Symbol", {"Symbol", "Symbol", "Symbol", "Symbol"}},
    {"Times", {TIMES[0], TIMES[1], TIMES[2], TIMES[3]}},
    {"Times New", {TIMES[0], TIMES[1], TIMES[2], TIMES[3]}},
    {"Times Roman", {TIMES[0], TIMES[1], TIMES[2], TIMES[3]}},
    {"Times New Roman", {TIMES[0], TIMES[1], TIMES[2], TIMES[3]}},
    {"ZapfDingbats", {"ZapfDingbats", "ZapfDingbats", "ZapfDingbats", "ZapfDingbats"}},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line without its end (CR, LF or CR LF); false at the end of the file.
bool read_line(FILE *f, std::string *line) {
    line->clear();
    int c = std::getc(f);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n' && c != '\r'; c = std::getc(f))
        if (line->size() < AFM_LINE_MAX) line->push_back(static_cast<char>(c));
    if (c == '\r') {
        c = std::getc(f);
        if (c != '\n' && c != EOF) std::ungetc(c, f);
    }
    return true;
}

// The first word of line; *rest points after it and the blanks that follow.
std::string first_word(const std::string &line, size_t *rest) {
    size_t b = 0;
    while (b < line.size() && is_blank(line[b])) ++b;
    size_t e = b;
    while (e < line.size() && !is_blank(line[e])) ++e;
    size_t r = e;
    while (r < line.size() && is_blank(line[r])) ++r;
    *rest = r;
    return line.substr(b, e - b);
}

}  // namespace

void gr_font_family_map(char *family, int size, char *dest, int dest_size, int skip, const char *sans,
                        const char *serif, const char *mono, const char *symbol) {
    if (!skip && dest) str_copy_bounded(dest, family, dest_size);
    const char *to = nullptr;
    if (std::strcmp(family, "kvSans") == 0) to = sans;
    else if (std::strcmp(family, "kvSerif") == 0) to = serif;
    else if (std::strcmp(family, "kvMono") == 0) to = mono;
    else if (std::strcmp(family, "kvSymbol") == 0) to = symbol;
    if (to) str_copy_bounded(family, to, size);
}

std::optional<std::string> afm_read_fullname(const char *path, int *bold, int *italic) {
    FILE *f = std::fopen(path, "rb");
    if (!f) return std::nullopt;
    std::string line;
    size_t rest;
    std::optional<std::string> name;
    if (read_line(f, &line) && strcasecmp(first_word(line, &rest).c_str(), "StartFontMetrics") == 0) {
        while (read_line(f, &line)) {
            const std::string word = first_word(line, &rest);
            if (word == "StartCharMetrics") break;
            if (word != "FullName") continue;
            name = line.substr(rest);
            *bold = name->find("Bold") != std::string::npos || name->find("Demibold") != std::string::npos;
            *italic = name->find("Italic") != std::string::npos || name->find("Oblique") != std::string::npos;
            break;
        }
    }
    std::fclose(f);
    return name;
}

const char *gr_font_builtin(const char *family, int bold, int italic) {
    for (const BuiltinFont &b : BUILTIN_FONTS)
        if (strcasecmp(family, b.family) == 0) return b.face[(bold ? 1 : 0) + (italic ? 2 : 0)];
    return nullptr;
}
