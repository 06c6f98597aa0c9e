// Small operations on texts that output code, the windows, translators and
// devices share: blank (and tab) skipping and trimming, lists of names, and unsigned
// numbers with thousands separators.
//
// Promises: nothing here prints, allocates or writes past the sizes given.
#pragma once

// The first character of s that is not ' '; that is neither ' ' nor a tab.
const char *skip_blanks(const char *s);
char *skip_blanks(char *s);
const char *skip_blanks_tabs(const char *s);
// Cuts trailing ' ' in place and returns a pointer past the leading ' '.
char *trim_blanks(char *s);
// The same for space, tab, CR and LF.
char *trim_whitespace(char *s);
// Pointer past leading '@'.
const char *skip_at_signs(const char *s);

// n by "%u" with a separator (',' or '.' under dp comma) every three digits,
// right-justified in width columns, when that fits (text and width below 80);
// otherwise n plainly by "%u". dst holds UINT_TEXT_SIZE bytes.
constexpr int UINT_TEXT_SIZE = 80;
char *uint_text_commas(char *dst, unsigned n, int width);

// A name list is NUL-terminated items ended by an empty item.
// Copies the current item into out (outsize bytes, cut to fit) and returns
// the next item; at the ending item out is "" and list is returned as is.
const char *name_list_next(const char *list, char *out, int outsize);
// 1 when the list holds an item equal to name; 0 for an empty name.
int name_list_find(const char *list, const char *name);
