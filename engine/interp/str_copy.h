// Bounded copies of text into fixed buffers: the one way a routine copies a
// string into a buffer of known size, cutting what does not fit.
//
// Needs: the tokenizer's token span (tokenizer.h) for token_span_text.
#pragma once

struct Tokenizer;

// At most size-1 bytes of src, dst always ends with a NUL (nothing is
// written when size < 1 or dst is null). Returns dst.
char *str_copy_bounded(char *dst, const char *src, int size);
// The first pos-1 characters of src (all of src when shorter). dst must hold
// pos bytes. Returns dst.
char *str_copy_prefix(char *dst, const char *src, int pos);
// The text from start to end (exclusive), leading blanks skipped, after
// prefix and one blank when with_prefix; cut to size-1 bytes. Returns dst.
char *token_span_text(char *dst, int size, const char *start, const char *end,
                      const char *prefix, bool with_prefix);
// The same over a tokenizer's span: from the start of its last token to its
// cursor.
char *token_span_text(char *dst, int size, const Tokenizer *t,
                      const char *prefix, bool with_prefix);
