// Macro store and the scratch stack of line-sized work buffers.
//
// Macros are entries of the named-object pool. A key that begins with an
// underscore names a local macro of the running level (pool kind
// `local_macro_level`); any other key a global macro (kind MACRO_KIND_GLOBAL).
// The payload is the text and its terminating zero; the entry's user word is
// that length (text length + 1). An empty text is normally not stored:
// undefined and empty read the same.
//
// The scratch stack is a last-in-first-out arena: a user releases every block
// it took before it returns (normally by releasing its first block), so the
// stack is empty between commands. Exhaustion writes "unexpectedly out of
// memory" in the error class and gives null; callers return 9710.
//
// The substitution pass over the command line is in macro_subst.h.
//
// Needs: the pool of engine/data, the allocator and settings of
// engine/system, number formatting (increments), the error routines.
#pragma once
#include <cstddef>
#include <cstdint>

struct PoolMemo;

constexpr int MACRO_KIND_GLOBAL = 2;
constexpr int MACRO_KIND_LOCAL_BASE = 5179;  // the interactive level's locals

// The pool kind of the running level's locals.
extern int local_macro_level;

// Store operations. Keys decide global or local by their first character.
// 0, or 950 when the pool refuses memory.
int macro_set(const char *key, const char *text);
// macro_set that gives the stored text in *stored (null when it dropped the
// key or failed), for a key looked up again and again through memo (one
// memo per key; see pool.h; null: no memo). text_len, when not -1, is
// strlen(text), which the caller knows (here and in macro_set_found).
int macro_set_stored_memo(const char *key, const char *text, const char **stored,
                          PoolMemo *memo, int32_t text_len = -1);
// macro_set for a key whose stored text found (macro_value of the key, null
// when undefined) was looked up with no store change since.
int macro_set_found(const char *key, const char *found, const char *text,
                    int32_t text_len = -1);
int macro_put(const char *key, const char *text);
int macro_set_empty(const char *key);
// Into the caller's locals (kind local_macro_level - 1); 198 at the
// interactive level.
int macro_set_caller(const char *key, const char *text);
// Stores `"text"' (text cut to line_max - 5 characters).
int macro_set_quoted(const char *key, const char *text);
void macro_drop(const char *key);
// The stored text or null; *len_out (may be null) gets text length + 1, 0
// when undefined.
const char *macro_get(const char *key, int *len_out);
const char *macro_value(const char *key);
// macro_value through memo (one memo per key; see pool.h).
const char *macro_value_memo(const char *key, PoolMemo *memo);
// The value cut to size - 1 characters; "" when undefined. Returns dest.
char *macro_get_n(const char *key, char *dest, size_t size);
// The value into a line-sized buffer (line_max bytes; a longer value is cut
// to line_max - 1 characters). Returns dest.
char *macro_get_copy(const char *key, char *dest);
void copy_bytes_to(const char *source, size_t count, char *dest);

// Room the out text of macro_incr needs.
constexpr int MACRO_INCR_OUT_SIZE = 48;
// Adds 1 (sign '+') to or subtracts 1 (any other sign) from the macro's
// number. out (MACRO_INCR_OUT_SIZE bytes, may be null) gets the new value's
// text with when 1, the text before the change with when -1. 0, 111 (not
// found, with its message), 109 (not a number) or 950.
int macro_incr(const char *key, int sign, char *out, int when);

// Iterates all globals, then the locals of the current level; the key goes to
// name_out (129 bytes, may be null). Start with null; null after the last.
const void *macro_next(const void *prev, char *name_out);

// The current time "hh:mm:ss" (time flag set) or date "dd Mon yyyy" into
// buffer (DATE_TIME_TEXT_SIZE bytes).
constexpr int DATE_TIME_TEXT_SIZE = 32;
char *date_time_text(char *buffer, int time_flag);

// Scratch stack.
// 0, or 1 when the allocator refused the block; size_out may be null.
int scratch_init(size_t *size_out);
void *scratch_alloc(size_t n);
void *scratch_alloc_aligned(size_t n);
char *scratch_line_alloc();  // line_max bytes
// top goes back to the block's start; null does nothing. Returns block.
void *scratch_release(void *block);
void scratch_free_all();
// Bytes in use: 0 between commands.
size_t scratch_in_use();
