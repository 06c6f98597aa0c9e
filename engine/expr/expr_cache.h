// The compiled-expression cache: do-file loops compile the same expression
// shape again and again, often with only its numbers changed by a macro.
//
// An entry is keyed by the blank-free text with each plain number (digits
// with at most one decimal point, 15 digits at most, not part of a name)
// replaced by a slot, together with the compile mode, the join and deferred
// flags and the version in force. Only programs whose code is numeric
// literals, plain numeric variables named in full, _n, _N and the numeric
// operators are kept; every other name, function or literal form leaves the
// expression out. A hit copies the code and puts the new numbers in their
// pool slots, after checking that each variable the code reads still has
// its name, position and numeric type, so a dataset change invalidates it.
// A kept program computes exactly what a fresh compile of the text would.
//
// A line's whole expression text made of numbers, blanks and operators
// alone can also be looked up before the lexical pass, keyed by that text
// with its blanks and its numbers slotted: such texts lex alike whatever
// their numbers, so the lexical pass is skipped too.
//
// With KELVO_REFERENCE_PATHS=1 nothing is looked up or kept.
//
// Needs: the program record (expr_program.h), the dataset's name and type
// tables, the version in force.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ExprProgram;

// A limit on kept shapes: a full cache starts again empty.
constexpr int EXPRCACHE_ENTRIES_MAX = 256;

// The lexed text buf compiled for mode: true when a kept program was
// copied into prog (its text bounds are left as they are).
bool exprcache_fetch(const char *buf, int mode, bool join, bool deferred, ExprProgram *prog);
// Keeps the freshly compiled prog of buf when its shape qualifies.
void exprcache_keep(const char *buf, int mode, bool join, bool deferred, const ExprProgram *prog);
// The same for the text of a plain (not joined, not deferred) compile that
// took the whole of text: fetch fills the code and numbers only.
bool exprcache_fetch_text(const char *text, int mode, ExprProgram *prog);
void exprcache_keep_text(const char *text, int mode, const ExprProgram *prog);
// A text's look-up kept by a caller that knows how the text changes between
// runs: the key, the slotted numbers (the caller puts the new ones in), and
// the entry once found, which stands while the cache has not started again.
struct ExprShape {
    std::string key;
    std::vector<double> values;
    const void *entry = nullptr;
    uint32_t generation = 0;
};
// A character of a text of numbers, blanks and operators alone, the texts
// whose look-up goes by their numbers' places (no letters, so no name or
// clause word can hide there).
bool exprcache_number_char(char c);
bool exprcache_number_text(const char *text);
// The shape exprcache_fetch_text would look text up by; false when it would
// not look it up.
bool exprcache_text_shape(const char *text, int mode, ExprShape *shape);
// exprcache_fetch_text of the text the shape stands for.
bool exprcache_fetch_shape(ExprShape *shape, ExprProgram *prog);
// The value a run of the shape's cached program gives, when that program is
// number literals joined by + - * / alone; false otherwise (or when nothing
// is cached for it); fpe_flag is the only state it touches.
bool exprcache_straight_value(ExprShape *shape, double *out);
