// Text helpers shared by the whole engine: bounded copies, right-justified
// integer texts, texts derived from display formats, descriptor reads and
// writes in chunks, the pool-held string list `StrList`, the list of strL
// variables `StrlVarInfo`, the --more-- switch, the login name, output entry
// points for callers outside the interpreter, and the function-name tests of
// the do-file editor's colouring.
//
// Needs: display formats and number formatting (engine/output), the output
// primitives and stream, the named-object pool and dataset store
// (engine/data), the standard parse record (engine/syntax), the expression
// language's function tables (engine/expr).
#pragma once
#include <cstdint>

#include "engine/data/storage_type.h"

struct Tokenizer;
struct ValueLabel;

// --- Bounded copies -------------------------------------------------------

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

// --- Right-justified integer texts -----------------------------------------

// Widest padding the integer texts write; dst must hold
// max(width, INT_TEXT_DIGITS_MAX) + 1 bytes.
constexpr int INT_TEXT_WIDTH_MAX = 255;
constexpr int INT_TEXT_DIGITS_MAX = 14;   // "-2,147,483,648"
// The largest width int_text_commas pads to.
constexpr int INT_TEXT_COMMAS_WIDTH_MAX = 80;

// n as "%d" padded on the left to width (never cut; width 0: no padding).
char *int_text_right(char *dst, int width, int n);
char *int_text_right_b(char *dst, int width, int n);
char *int_text_right_c(char *dst, int width, int n);
// n with a separator every three digits ("," or "." under the decimal
// comma), right-justified in width (at most 80).
char *int_text_commas(char *dst, int width, int n);
char *int_text_right_grouped(char *dst, int width, int n);

// --- Display-format helpers ------------------------------------------------

// Width of a display format; 9 when invalid.
int fmt_display_width(const char *fmt);
// Fills the shared message buffer with as many blanks as the format is wide
// and returns it.
char *fmt_blank_width(const char *fmt);
char *fmt_blank_text(const char *fmt);
// "%<n>s" into dst (FMT_SLOT_SIZE bytes): n the width, negated for mode -1,
// signed by the justification for mode 0 (so "%-9s" for a left-justified
// format), unchanged otherwise; "%9s" for an invalid format. Returns dst.
char *fmt_as_string_format(const char *fmt, char *dst, int mode);
// The width of fmt with the decimals and kind of vfmt (a date vfmt whole),
// or fmt itself. dst holds FMT_SLOT_SIZE bytes. Returns dst.
char *fmt_with_width(const char *fmt, const char *vfmt, char *dst);
// As fmt_with_width, and a date vfmt wider than fmt is shortened to fit.
// 0, or 120 when fmt is no valid format (dst is then fmt).
int fmt_with_width_t(const char *fmt, const char *vfmt, char *dst);
// x's value label (when vl labels it) or x in fmt, right-justified in width
// display columns, written through the message buffer. Returns out_break.
int out_value_width(const char *fmt, double x, const ValueLabel *vl, int width);

// --- Descriptor reads and writes in chunks --------------------------------

constexpr int FD_CHUNK = 1048576;
constexpr int FD_BIG_ONE_CALL = 32768;
constexpr int FD_BIG_CHUNK = 16384;
// Bytes done (fewer at end of file for reads), 0 for len <= 0, or -1.
int fd_write_all(int fd, const void *buf, int len);
int fd_write_chunked(int fd, const void *buf, int len);
int fd_read_all(int fd, void *buf, int len);
int fd_read_chunked(int fd, void *buf, int len);
// Up to FD_BIG_ONE_CALL bytes in one read, larger sizes in FD_BIG_CHUNK
// pieces: the size, the bytes before end of file, or the failing result.
int fd_read_big(int fd, void *buf, int len);

// --- StrList: a growable list of strings in the pool (kind 57) -------------

constexpr int STR_LIST_POOL_KIND = 57;
constexpr int STR_LIST_GROW = 16;
struct StrList {
    int capacity;
    int count;
    char **slots;
};
// NULL when memory is short.
StrList *str_list_new(const char *pool_name);
// 0 (also for a NULL text, nothing added), 950 for a NULL list or no memory.
int str_list_add(StrList *list, const char *text);
const char *str_list_get(const StrList *list, int i);
int str_list_count(const StrList *list);
void str_list_free(StrList *list);
void str_list_free_all();

// --- StrlVarInfo: the strL variables of a list or range --------------------

struct StrlVarInfo {
    int count;
    int16_t *vars;        // 1-based variable numbers
    uint32_t *handles;    // strL value handle per variable, or NULL
    void **stores;        // value store per variable, or NULL
};
// The strL variables of the current variable list (cmd_parse); NULL when
// memory is short.
StrlVarInfo *strl_varinfo_new(bool with_handles, bool with_stores);
// Variables first..last whose storage type equals code (ST_STRL, or
// ST_STRL_LOADING while a dataset file is loaded); NULL when memory is short.
StrlVarInfo *strl_varinfo_range(StorageType code, int first, int last,
                                bool with_handles, bool with_stores);
void strl_varinfo_free(StrlVarInfo *info);

// --- --more-- switch ----------------------------------------------------------

// 1 while --more-- paging is off.
extern uint8_t more_off_flag;
// Records off and switches the results stream's paging when it changes.
void more_set_off(int off);
// The same without the change test.
void more_set(int off);
// 1 when the results stream pages.
int more_get();

// --- Login name, output entry points, function names -----------------------

constexpr int USER_NAME_MAX = 31;
// The login name cut to USER_NAME_MAX characters ("" when unknown); dst
// holds USER_NAME_MAX + 1 bytes. Returns dst.
char *user_name(char *dst);

// For the text-encoding services: tagl, plain text, and the error class.
int enc_out_tagl(const char *tagl);
int enc_out_text(const char *text);
void enc_out_error_class();

// 1 when name is (exactly) a function of the scalar, multi-argument or
// matrix function table; else 0.
int fn_is_function(const char *name);
int fn_is_multiarg_function(const char *name);
int fn_is_matrix_function(const char *name);
