// Tokenizer: the one cursor through which every command reads its arguments.
//
// A `Tokenizer` walks a NUL-terminated text that it never changes and never
// copies; the caller passes the delimiter set with each get, so one text can
// be cut differently by different readers. It knows blanks, "simple" and
// `"compound"' quoted strings (a string token starts with a double quote and
// lacks its closing quote), the two-character operators != <= == >= ~=,
// single delimiter characters and words. A token can be given back (unget),
// replaced (push back), and the position saved and restored.
//
// `Tokenizer` is a plain record: callers keep it on the stack and copy it
// whole (`tok_save`). It allocates nothing and needs no teardown.
//
// Needs: `error` (tok_expect_char), `line_max` and `pollrate` of
// engine/system, the poll counter and `out_break` of the output primitives,
// and the front end's event pump.
#pragma once
#include <cstdint>

#include "engine/system/paths.h"

// Size of the token buffer; a token holds at most TOK_MAX_CHARS characters.
constexpr int TOK_BUF_SIZE = 5292;
constexpr int TOK_MAX_CHARS = TOK_BUF_SIZE - 1;
// A re-get through tok_get_bound copies at most this much of the token.
constexpr int TOK_BOUND_REGET_MAX = 5290;
// Longest file name delivered by tok_get_filename.
constexpr int TOK_FILENAME_MAX = PATH_TEXT_MAX;

struct Tokenizer {
    char *c_ptr;        // next unread character
    char *lc_ptr;       // start of the last token (after blanks); may be null
    uint8_t ugetflg;    // the next get returns `token` again
    uint8_t ugotflg;    // the last get was such a re-get
    char token[TOK_BUF_SIZE];
};

struct TokenPos {
    char *c_ptr;
    char *lc_ptr;
};

// Predefined delimiter sets. The standard set holds the blank and
// \ " ' ` ~ : ; , < > / ? ! @ | # $ % ^ & * ( ) - + = [ ] { }; the others are
// named by their difference from it.
extern const char tok_delims[];
extern const char tok_delims_nopm[];       // without - +
extern const char tok_delims_notilde[];    // without ~
extern const char tok_delims_wild[];       // without ~ ? *
extern const char tok_delims_noparen[];    // without ( )
extern const char tok_delims_noatpm[];     // without @ - +
extern const char tok_delims_noangle[];    // without < >
extern const char tok_delims_nohash[];     // without #
extern const char tok_delims_dot[];        // with .
extern const char tok_delims_file[];       // blank " ' ` ; , < > ( ) = [ ] { } |
extern const char tok_delims_assign[];     // blank \ " ' ` : ; , = { }
extern const char tok_delims_assign_nocolon[];

// Points the tokenizer at text: no last token, flags cleared; the token
// buffer keeps what it held. Returns text. The text must outlive the reads.
char *tok_init(Tokenizer *t, char *text);
const char *tok_init(Tokenizer *t, const char *text);

// The next token, in t->token ("" once the text is exhausted).
char *tok_get(Tokenizer *t, const char *delims);
// tok_get of a one-character delimiter token that the caller found at `at`,
// the first non-blank at the cursor (no re-get pending), where it does not
// pair with a following "=": the same state without the scan.
char *tok_get_delim_at(Tokenizer *t, char *at);

// As tok_get, but into out (a buffer of `line_max` bytes) and, for words,
// keeping quoted strings and bracketed groups inside the word: bind binds
// () and [], bindcurly binds (), [] and {}. Returns out (null when out is).
char *tok_get_bound(Tokenizer *t, char *out, const char *delims, bool bind,
                    bool bindcurly);

// The next token read as a file name, quotes stripped, into out (at least
// TOK_FILENAME_MAX + 1 bytes; may be t->token). 0, or 7197 when nothing, ")"
// or "," is found; the caller reports 7197 through `error`.
int tok_get_filename(Tokenizer *t, char *out);

// Reads one token with tok_delims; it must be exactly ch (0: the end of the
// text), else error(198). Then counts a poll step and returns the pending
// Break code.
int tok_expect_char(Tokenizer *t, int ch);

void tok_unget(Tokenizer *t);
// The next get returns text (which must fit the token buffer; longer texts
// are cut at TOK_MAX_CHARS).
void tok_push_back(Tokenizer *t, const char *text);

TokenPos *tok_save_pos(const Tokenizer *t, TokenPos *pos);
void tok_restore_pos(Tokenizer *t, const TokenPos *pos);
void tok_save(const Tokenizer *t, Tokenizer *saved);
void tok_restore(Tokenizer *t, const Tokenizer *saved);

char *tok_rest(const Tokenizer *t);
int tok_peek_char(const Tokenizer *t);
// First character at or after the cursor that is not a blank (code 32).
char *tok_peek_nonblank(const Tokenizer *t);
void tok_skip_blanks(Tokenizer *t);           // blanks and tabs
void tok_skip_char(Tokenizer *t, int ch);
char *tok_last_start(const Tokenizer *t);

// Finds the simple or compound quoted string at pos (null: at the last
// token's start, and the cursor then moves past it). 0 found, 1 none (the
// outputs then null). Any output may be null.
int tok_quoted_extent(Tokenizer *t, const char *pos, char **start, char **end,
                      char **after);

// p at an opening double quote: past the closing one, or at the NUL with
// *unterminated set to 1.
const char *skip_dquoted(const char *p, bool *unterminated);
char *skip_dquoted(char *p, bool *unterminated);
// p at the backquote of `": past the matching "' (nesting counted), or at the
// NUL with *depth_left above 0.
const char *skip_compound_quoted(const char *p, int *depth_left);
char *skip_compound_quoted(char *p, int *depth_left);
// The same within [p, e), for text that is not NUL-terminated: past the
// matching "' or at e with *depth_left above 0 (a quote pair cut by e does
// not count).
const char *skip_compound_quoted(const char *p, const char *e, int *depth_left);
// p at ( [ or {: past the matching closer ((, [ and with bindcurly { nest,
// kinds are not matched, quoted strings skipped), or at the NUL with
// *unbalanced set.
const char *find_closing_bracket(const char *p, bool *unbalanced,
                                 bool bindcurly);
char *find_closing_bracket(char *p, bool *unbalanced, bool bindcurly);
