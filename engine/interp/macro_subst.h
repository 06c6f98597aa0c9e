// Macro substitution over the command line.
//
// `macro_expand_cmdline` rewrites `line_buf` in place: every reference is
// replaced by its text and the inserted text is scanned again, so references
// inside values expand in turn. Forms: `name', $name, ${name}, `=exp',
// `:function args', `.ref', `++name', `--name', `name++', `name--', `*',
// `name(arg)' (c, r, e, s, return, macval, gdi, ...), `owner[char]',
// $S_DATE and $S_TIME; \$ and \` quote a dollar sign or a backquote. Under
// versions below 3.2 the old %name form is expanded when nothing modern was.
// A line that would reach `line_len_max` characters, or a reference that
// re-expands more than MACRO_REEXPAND_MAX times at one place, fails with
// 920 and its explanation; the command then does not run.
//
// Does nothing while `cmd_execute` is 0. Afterwards `cmd_tok` points at
// `line_buf`.
//
// Needs: the macro store and scratch stack, the tokenizer, the expression
// compiler (`=exp'), the class system (`.ref'), stored results, c() values,
// the version in force.
#pragma once
#include <cstdint>

// Key or text of a reference being looked up; `line_max` bytes.
extern char *macexp_buf;
// Expansions in progress inside one another during the pass.
extern int expand_depth;
// After macval() inserted its text: its length, which the scan steps over.
extern int expand_skip;
// Set at the start of a pass under versions below 3.2; cleared by every
// substitution; while still set at the end, the old %name pass runs.
extern uint8_t old_percent_pass;

// A reference re-expands at one position at most this many times.
constexpr int MACRO_REEXPAND_MAX = 20;

// 0 or 920.
int macro_expand_cmdline();
// The work buffer every pass needs, sized (allocated) as the pass sizes it:
// false when it cannot be had. A caller that substitutes a line by other
// means leaves the same state behind: this, and `macro_expand_done`.
bool macro_subst_ready();
// The pass's state at its successful end, with cmd_tok pointed at line_buf.
void macro_expand_done();
// Expands the reference that starts at p in line_buf: 0 nothing changed,
// 1 changed, 920.
int macro_expand_at(char *p);
// Replaces line_buf's characters from start up to end by text: 1, or 920
// (line unchanged) when the line would reach line_len_max.
int line_splice(char *start, char *end, const char *text);
// Where a reference or name that starts at s ends (see macro_subst.cpp);
// null when none.
char *macro_ref_end(char *s, bool extended);
// The value of the expression at tok as text into out (line_max bytes):
// strings as they are, numbers by "%18.0g" without leading blanks, evaluated
// over the whole dataset. The compiler's code (its message written) or 0.
struct Tokenizer;
int macro_exp_text(Tokenizer *tok, char *out);
// The 920 message with its explanation; returns 920.
int err_line_too_long();
