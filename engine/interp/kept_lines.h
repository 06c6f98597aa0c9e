// Kept lines: what the interpreter resolved for a program (loop body) line
// the last time it ran, reused while nothing it depends on has changed.
//
// A line of the form "local name = exp" whose exp holds numbers, blanks,
// arithmetic operators and plain local references `name' is kept as a
// template: its command row, its macro key, and the expression cache's
// look-up key with the numbers' slots. Running it again reads the
// referenced macros; when each holds plain digits (so the substituted text
// has the same shape, whatever the digits), the line is substituted from the
// template and the definition runs with the kept key, skipping the general
// scan, tokenizing, command look-up and shape scan. Anything else (a value
// of another form, an undefined macro, another version, a different line)
// leaves the line to the general path, untouched. The result, the
// substituted line, the messages and every state the general path leaves
// are the same.
//
// With KELVO_REFERENCE_PATHS=1 nothing is kept.
//
// Needs: the line buffer and command state (execute.h), the macro store and
// substitution state, the dispatcher's row look-up, the macro definition
// command, the expression cache's shapes.
#pragma once

// For a program line in line_buf, about to be substituted and run while
// executing with trace off: true when it ran the line here (its code in
// *rc; the caller finishes as after a dispatch), false when nothing was
// done and the general path must run it.
bool kept_line_run(int *rc);

// One pass of the running loop body from program line first_line, its
// kept lines run without their text (no substitution, parse or dispatch):
// each must be a kept line whose expression the expression cache works out
// straight from plain digits; blank and comment lines are passed over. The
// macros, the command counter and what each line stores are as the general
// pass leaves them; the line buffer, tokenizer and parse record are not, so
// the caller runs the loop's last pass on the general path (and its first,
// which makes the kept forms). The lines a full scan of the body found are
// reused until a line runs the general way (kept_line_start) or the loop
// ends.
// KEPT_PASS_DONE: the pass ended at the body's "}" (program_line is past
// it). Otherwise the line where the general pass takes over, nothing of it
// done, with *rc 0; or, with *rc a failing line's code, the line after it,
// from where the rest is only scanned.
constexpr int KEPT_PASS_DONE = -1;
int kept_body_pass(int first_line, int *rc);

// A loop that has just stored its macro's next value, plain digits of its
// number, tells it here: key, the stored text, its length and the number.
// It stands for the next line run alone: as each line starts
// (kept_line_start) it moves to that line and is gone after, so only the
// first line after the store, before anything else can change the macro,
// reads it from here. The loop withdraws it when it ends.
void kept_loop_value(const char *key, const char *stored, int len, double value);
void kept_loop_value_end();
void kept_line_start();
