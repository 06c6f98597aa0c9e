// Named scalars (pool kind 15), numeric or string, and the scalar command.
// Scalars share their name space with the plain matrices: setting a scalar
// drops a plain matrix of that name with its row and column names.
//
// A numeric scalar is one double (user word 0); a string scalar keeps a
// type byte 0, the text and its NUL (user word = text length + 2).
//
// Needs: the pool, the matrix store, the parse record and the expression
// evaluator, the output primitives.
#pragma once
#include <string>

constexpr int SCALAR_KIND = 15;
constexpr int SCALAR_TEXT_MAX = 2045;   // bytes of text a getter copies

int scalar_set(const char *name, double x);
int scalar_set_text(const char *name, const char *text, int len);
// 0 with the value; 109 for a string scalar, 111 when absent (messages
// only with report).
int scalar_get(const char *name, double *x, bool report);
int scalar_get_text(const char *name, std::string *out, bool report);
// 0 absent, 1 numeric, 2 string.
int scalar_type(const char *name);

int scalar_cmd(int mode);
int scalar_show(const char *name);
