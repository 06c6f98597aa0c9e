// Font lookup of the console program, which has no window system to ask:
// the graph font families kvSans, kvSerif, kvMono and kvSymbol mapped to the
// device's names, the full name read from an AFM metrics file, and the
// standard PostScript base fonts that every PostScript and PDF device has
// built in.
//
// Needs: bounded string copies.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

// Bytes of one AFM line that are looked at; the rest of a longer line is
// passed over.
constexpr int AFM_LINE_MAX = 512;

// When skip is 0 and dest is given, dest gets family as given; then family
// (size bytes) is replaced in place when it names one of the graph font
// families. Text in the symbol family is passed on unchanged.
void gr_font_family_map(char *family, int size, char *dest, int dest_size, int skip, const char *sans,
                        const char *serif, const char *mono, const char *symbol);

// The FullName of an AFM file, with whether it names a bold and an italic
// face; none when the file cannot be read, does not begin with
// StartFontMetrics, or has no FullName before its character metrics.
std::optional<std::string> afm_read_fullname(const char *path, int *bold, int *italic);

// The built-in PostScript font of a family (Courier, Courier New,
// Helvetica, Symbol, Times, Times New, Times Roman, Times New Roman,
// ZapfDingbats; case-blind) in a style; null for any other family.
const char *gr_font_builtin(const char *family, int bold, int italic);
