// What the string-function files share: the conversions of position
// arguments, the making of results of a given kind, and each file's opcodes.
//
// string_functions.cpp is the family's door (string_fn_has/step of
// expr_families.h) and asks the other files in turn: name_functions.cpp,
// ustring_functions.cpp, regex_functions.cpp, file_functions.cpp. Each
// handler pops its arguments (first argument on top of its stack),
// releases the strings it popped and pushes one result.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/expr/expr_frame.h"

// Position conversion: truncation toward zero, missing to 2147483647,
// clamped to the 32-bit range.
int32_t strfn_position(double x);
bool strfn_missing(double x);
// The byte rule of substr on converted positions (a negative start counts
// from the end; a start of 0 or a count below 1 gives nothing).
std::string_view strfn_substr(std::string_view s, int32_t n1, int32_t n2);

// The bytes of a value (binary values whole, text up to its length).
std::string_view strfn_view(const StrValue *v);

// A new value of kind (STRVAL_KIND_TEXT or _BINARY) holding the bytes; the
// empty text from the pool, or an empty binary object, when n is 0. NULL
// when memory is short.
StrValue *strfn_make(int kind, const char *p, int64_t n);
inline StrValue *strfn_make(int kind, std::string_view s) {
    return strfn_make(kind, s.data(), static_cast<int64_t>(s.size()));
}
// A text result that turns binary when it holds a NUL.
StrValue *strfn_make_auto(std::string_view s);

// Pops the top string (the caller releases it).
inline StrValue *strfn_pop(ExprFrame &f) { return f.pop_str(); }

bool namefn_has(int op);
void namefn_step(ExprFrame &f, int op, int &p);
bool ustrfn_has(int op);
void ustrfn_step(ExprFrame &f, int op, int &p);
bool regexfn_has(int op);
void regexfn_step(ExprFrame &f, int op, int &p);
bool filefn_has(int op);
void filefn_step(ExprFrame &f, int op, int &p);
