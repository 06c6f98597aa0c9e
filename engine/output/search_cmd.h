// The search command: finds documentation entries by keyword in the
// keyword-index files (".key" files along the ado path: kelvo1 .. kelvo15,
// site, user, or one using() file) and lists each match with right-aligned
// titles behind dot leaders, and optionally its detail text.
//
// Index files are plain text: entries separated by blank lines, directive
// lines ".e" entry, ".t" title, ".o" help topics, ".a" author, ".c" class,
// ".k" keywords (a "-" in a keyword marks its shortest abbreviation), ".z"
// historical, ".x" start of the detail text (old help-file markup).
//
// Needs: file lookup along the ado path, the output primitives, r().
#pragma once

constexpr int SEARCH_TERMS_MAX = 20;
constexpr int SEARCH_WORDS_MAX = 399;
constexpr int SEARCH_LINE_MAX = 383;
constexpr int SEARCH_FIELD_MAX = 78;
constexpr int SEARCH_CLASS_MAX = 34;
constexpr int SEARCH_DEFAULT_FILES = 15;
// The column the right-aligned titles end in.
constexpr int SEARCH_RIGHT_EDGE = 78;

int search_cmd(int mode);
