// The Unicode text layer over ICU: UTF-8 <-> UTF-16, locale case mapping
// and title casing, normalization, and the one regular-expression matcher
// the Unicode regex functions share.
//
// UTF-8 input is converted leniently: every invalid sequence becomes
// U+FFFD. A locale argument that is NULL or empty means the
// locale_functions setting. Functions return 0 on success and -1 on any
// failure (no locale, bad pattern, conversion error); they never print.
// The regex matcher lives from its first use to the end of the program and
// is rebuilt only when the pattern text or its flags change; the last
// subject stays attached so a later group query reads the last match.
//
// Needs: ICU (uc, i18n), the settings (locale_functions).
#pragma once
#include <string>
#include <string_view>
#include <vector>

constexpr int UTEXT_LOCALE_MAX = 2047;  // bytes of a case-mapping locale read

int utext_to_utf16(std::u16string &out, std::string_view utf8);
int utext_to_utf8(std::string &out, std::u16string_view utf16);

// Case: kind 'u' upper, 'l' lower, 't' title.
int utext_case(std::string &out, std::string_view s, char kind, const char *locale);
// form: "nfc", "nfd", "nfkc", "nfkd" or "nfkcc" (NFKC with case folding).
int utext_normalize(std::string &out, std::string_view s, const char *form);

// Escapes decoded by ICU's unescape rules (\uhhhh, \Uhhhhhhhh, \xhh, C
// escapes); -1 for a malformed escape.
int utext_unescape(std::string &out, std::string_view s);
// The word-break segments of s that are not empty after trimming white
// space, trimmed.
int utext_words(std::vector<std::string> &out, std::string_view s, const char *locale);

// Collation. attrs, when given, holds the seven attributes in the order
// strength, case first, case level, normalization, numeric, alternate,
// French; -1 leaves one at the locale's default. The collator is kept
// between calls while the locale is the same and its attributes are the
// defaults.
constexpr int UTEXT_COLLATOR_ATTRS = 7;
constexpr int UTEXT_COMPARE_FAILED = -1001;
int utext_compare(std::string_view a, std::string_view b, const char *locale, const int *attrs);
// The sort key without its final NUL.
int utext_sortkey(std::string &out, std::string_view s, const char *locale, const int *attrs);
int utext_collator_version(std::string &out, const char *locale);
// type 1 the valid locale, 2 the actual one (any other: the requested one
// for the collator, nothing for the word-break iterator).
int utext_collator_locale(std::string &out, const char *locale, int type);
int utext_wordbreak_locale(std::string &out, const char *locale, int type);

// Encodings. mode 1 substitute, 2 skip, 3 stop (the conversion fails),
// 4 escape (C-style \uhhhh going out, ICU's escape of the bytes coming
// in); any other mode is 1.
int utext_convert_to(std::string &out, std::string_view utf8, const char *encoding, int mode);
int utext_convert_from(std::string &out, std::string_view bytes, const char *encoding, int mode);

// The matcher: 1 found, 0 not, -1 bad pattern or subject.
int utext_regex_match(std::string_view s, std::string_view pattern, bool nocase);
// Replaces the first (all = false) or every match; rep follows ICU's
// replacement syntax ($n, backslash quoting).
int utext_regex_replace(std::string &out, std::string_view s, std::string_view pattern,
                        std::string_view rep, bool nocase, bool all);
// Group n of the last match (0 the whole match).
int utext_regex_group(std::string &out, int n);
