// c() system values: the one read-only lookup every c() reference goes
// through (expressions, macro expansion, tagl, creturn list, program's
// version line). Values are read live where they are kept; the lookup keeps
// only a shared result buffer, so a string result is valid until the next
// lookup and callers copy what they need to keep. Names match whole and
// case-sensitively. The proxy password is never returned (only "*").
// Engine thread only; not reentrant.
#pragma once
#include <cstddef>

enum CValueKind { CVALUE_NONE = 0, CVALUE_NUMBER = 1, CVALUE_STRING = 2 };

// Size of the shared result buffer.
constexpr size_t CVALUE_BUF_SIZE = 5400;

// The kind of name; *str (may be null) points at the value text ("" for a
// number or an unknown name), *num (may be null) holds the number (0 for a
// string or an unknown name).
int cvalue_lookup(const char *name, const char **str, double *num);
// The entry point the rest of the system uses; the same as cvalue_lookup.
int cvalue_get(const char *name, const char **str, double *num);
// The value as text in buffer (size bytes, at least 3): numbers by "%18.0g"
// ("%11.0g" for the version values) without leading blanks. Unless size is
// the macro length in force, a text longer than size - 1 is cut to size - 1
// bytes ending in "..". An unknown name gives "". Returns buffer.
char *cvalue_text(const char *name, char *buffer, size_t size);
// The stored UI-locale preference ("localization"/"locale_ui", "" when none)
// into buffer (size bytes). Returns buffer.
char *locale_ui_pref_get(char *buffer, size_t size);
