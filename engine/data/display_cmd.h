// The display command: one line of quoted texts, expression values and
// layout directives (%fmt, _column, _skip, _newline, _continue, _dup, _char,
// _quote, _page, _request, _request2, _asis, "as"/"in" styles, ",").
//
// One worker, `display_items`, serves the display and di_g commands (to the
// results stream) and the extended macro function display (into the
// caller's buffer of `line_max` bytes, whose text stays below `line_max`
// characters). Expressions are evaluated at observation 1; numbers take the
// pending format or, trimmed, "%10.0g".
//
// Needs: the expression compiler and evaluator (engine/expr), the display
// formats (engine/output), the output primitives, the tokenizer, macros and
// the scratch stack (engine/interp), the line reader (engine/system).
#pragma once
#include "engine/interp/errors.h"

struct Tokenizer;

// Largest "(#)" argument a directive accepts.
constexpr int DISPLAY_ARG_MAX = 400;
// _column arguments below this are refused.
constexpr int DISPLAY_COLUMN_MIN = -999999;

// Handlers of the dispatcher (mode unused).
ReturnCode display_cmd(int mode);
// display while the setting di_g is on; nothing otherwise.
ReturnCode di_g_cmd(int mode);

// The worker: buffer NULL writes to the results stream, else into buffer.
ReturnCode display_items(char *buffer);

// The extended macro function display: the items on `cmd_tok` into out
// (`line_max` bytes).
ReturnCode display_text_fn(char *out);

// For a caller whose last token was "%": the rest of the format up to the
// next blank, "%" put in front, checked by fmt_parse in mode and copied to
// out (FMT_SLOT_SIZE bytes). -1 invalid, 2 a string format, 1 any other.
int fmt_read_rest(Tokenizer *tok, char *out, int mode);

// An optional "(#)" after a directive: *out = dflt when no "(" follows (the
// token is given back); else an integer no greater than DISPLAY_ARG_MAX
// and ")". 0, or 198 (nothing written; the caller reports).
int display_int_arg(Tokenizer *tok, int *out, int dflt);
