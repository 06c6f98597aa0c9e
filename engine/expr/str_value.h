// String values of the expression evaluator and their buffer pool.
//
// A `StrValue` pointer addresses one of two layouts, told apart by its first
// byte: 0 marks the short form, a 2048-byte buffer holding at most 2045 bytes
// of text from byte 1 with a NUL after it; any other byte is the type of a
// strL value object (`GSO`, engine/data/strl.h), which may hold long text or
// binary data. A null pointer, or an object pointer that is not 4-byte
// aligned (the strL layer's failure codes 1 to 3), reads as the empty text.
//
// Short-form buffers are recycled through one pool of at most 50 free
// buffers; with the pool switched off buffers are simply allocated and freed.
// Every constructor returns NULL when memory is short and prints nothing.
// A value belongs to whoever made it and is released with `strtemp_free`,
// which leaves pinned objects alone.
//
// Needs: mem_alloc, the strL value objects of engine/data, the output
// primitives (strval_dump), the UTF-8 helpers (display copies).
#pragma once
#include <cstdint>

struct GSO;

// The first byte of a value: 0 for the short form, else the GSO type.
struct StrValue {
    uint8_t marker;
};

constexpr int STRVAL_BUF_SIZE = 2048;     // bytes of a short-form buffer
constexpr int STRVAL_SHORT_MAX = 2045;    // text bytes a short form holds
constexpr int STRPOOL_CAPACITY = 50;      // free buffers the pool keeps
constexpr int STRVAL_KIND_BINARY = 129;
constexpr int STRVAL_KIND_TEXT = 130;
constexpr int32_t STRVAL_LEN_MAX = 2147483647;

// The pool of free short-form buffers.
struct StrPool {
    unsigned char *free_bufs[STRPOOL_CAPACITY];
    int top;        // number of buffers held
    uint8_t on;
};
extern StrPool str_pool;

// Reading either form.
int32_t strval_len(const StrValue *v);
// Content bytes: a text ends at its first NUL, a binary value is all its
// bytes (*has_nul set when it holds one).
int32_t strval_content_len(const StrValue *v, bool *has_nul);
const unsigned char *strval_data(const StrValue *v);
int strval_kind(const StrValue *v);
inline bool strval_is_short(const StrValue *v) {
    return v && reinterpret_cast<uintptr_t>(v) % 4 == 0 && v->marker == 0;
}

// Constructors (NULL when memory is short).
StrValue *strtemp_from_text(int kind, int32_t len, const void *src);
StrValue *strtemp_from_bytes(int kind, int32_t storlen, const void *src);
StrValue *strtemp_empty();
StrValue *strval_clone(const StrValue *v);
int strtemp_free(StrValue *v);  // 0

// The pool: mode 1 empties it and switches it on (0), other modes give 1.
void strpool_release(unsigned char *buf);
int strpool_init(int mode);
void strpool_drain();

// Byte order of two values: -1, 0, 1; empty sorts first.
int strval_compare(const StrValue *a, const StrValue *b);
int strobj_compare(const StrValue *a, const StrValue *b);  // object forms

// The string operators: concatenation and repetition. Concatenation may
// return one of its operands itself (when the other is empty); the caller
// releases only the operand that is not the result. NULL when memory is
// short.
StrValue *strval_concat(StrValue *a, StrValue *b);
StrValue *strval_repeat(const StrValue *s, double count);

// The part of v from byte `start` (1-based; below 1 counts as 1) at most
// `length` bytes long (missing: to the end); the shared empty value when
// nothing is left or memory is short.
StrValue *strval_substr(const StrValue *v, double start, double length);

// Copies into C buffers; see the comments in str_value.cpp.
// strval_copy/strval_copy_old (the copy `local name = exp` makes from
// version 13 on and before it): at most size - 1 bytes, NUL-terminated.
char *strval_copy(char *dst, const StrValue *v, int size);
char *strval_copy_old(char *dst, const StrValue *v, int size);
int strval_copy_to_buffer(const StrValue *v, char *dst, int size);
char *strval_cstr(const StrValue *v, bool *allocated);
char *strval_to_cbuf(char *dst, const StrValue *v, int size);
char *strval_to_cbuf_ltrim(char *dst, const StrValue *v, int size);
char *strval_to_cbuf_trim(char *dst, const StrValue *v, int size);
// At most 2045 content bytes and a NUL into dst (2046 bytes).
void gso_text_to_buffer(char *dst, const GSO *g);

// Display copies of long values: a text value of at most `width` columns
// (bytes when utf8 is 0; width at least 3), NULs shown as \0, ".." appended
// when cut. With nul_one_column a NUL counts one column instead of two. The
// result is 1 when the 80-column retry or the shared empty value had to be
// used, else 0; *out is released with strtemp_free. str_display_width gives
// the byte count of the value that the copy keeps.
int str_display_copy(StrValue **out, const StrValue *v, int width, int nul_one_column, int utf8);
int32_t str_display_width(const StrValue *v, int width, int nul_one_column, int utf8);

// Debug listing of a value.
void strval_dump(const StrValue *v);
void strval_dump_short(const StrValue *v);
