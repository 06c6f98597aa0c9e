// Command-line input: the next command line, #delimit and #review.
//
// `input_line_read` places the next command line in the interpreter's
// `line_buf` (engine/interp/execute.h): from the running do-file
// (`input_file`) the next statement with the current delimiter, else a line
// from the keyboard. Lines that begin with '#' are directives: `#delimit`
// (only while a do-file is read) switches the delimiter and says "delimiter
// now ..."; `#review [n [m]]` lists recent commands; other words give
// "Unknown #command" unless pass_hash returns the line as it is. Trailing
// blanks are removed; -1 at the end of keyboard input.
//
// Keyboard input: the windowed program plugs its key ring into
// `input_key_source` and lines are assembled from decoded keys (function keys
// F1-F10 insert the global macros F1..F10, a ';' at their end submits). The
// console program reads through `input_console_reader`, which owns its
// prompt and echo (lines read for directives included).
//
// Needs: the output primitives, the tokenizer, the macro store, the review
// buffer, the do-file statement reader, the terminal key table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/system/review.h"

// The statement delimiter of do-files: 0 the line end, 1 a semicolon.
extern int input_delimiter;
// Set by the key 255: the line is neither echoed nor kept for review.
extern uint8_t input_silent_line;
// Set by the windowed front end when it wants a prompt after a silent line.
extern uint8_t input_prompt_requested;

// Function-key texts hold at most this many bytes.
constexpr int FKEY_TEXT_SIZE = 5400;
// #review lists at most this many entries, 5 by default.
constexpr int REVIEW_LIST_MAX = 100;
constexpr int REVIEW_LIST_DEFAULT = 5;

// Key codes produced by key decoding.
enum KeyCode {
    KEY_LINE_END = 10,
    KEY_SILENT = 255,
    KEY_UP = 328,
    KEY_F1 = 351,
    KEY_F10 = 360,
    KEY_PGUP = 370,
    KEY_PGDN = 371,
};

// The next raw key of the windowed program's key-input ring (blocking);
// null in the console program.
using KeySource = int (*)();
extern KeySource input_key_source;

// The console program's keyboard reader (its prompt, line editor and echo):
// reads one line into buf (size bytes) and returns its length, or -1 at the
// end of input. Null: a plain line of standard input, no prompt, no echo.
using ConsoleLineReader = int (*)(char *buf, int size);
extern ConsoleLineReader input_console_reader;

// size: at most size - 1 bytes are placed in line_buf. allow_delimit:
// #delimit is obeyed while a do-file is read. newline_first: a new line
// before the prompt when line_buf is not empty.
int input_line_read(int size, bool allow_delimit, bool pass_hash, int newline_first);
// The reading step without the '#' handling.
int prompt_and_read(int size, bool from_dofile, int newline_first);

// The line collector over a caller's buffer of size bytes.
void collect_begin(char *buf, int size);
void collect_char(int c);
// Terminates the collected text; returns its length.
int collect_end();

// The next key from `input_key_source`, decoded (control keys to editing
// codes, Ctrl-F + digit to F1-F10, ESC sequences through the user key table).
int key_read_decoded();

// The same reading step as the console's plain input on any stream into any
// buffer of size bytes: the length, 0 with an empty buf for an over-long
// line (*too_long set), or -1 at the end of input.
int line_read_into(std::FILE *in, char *buf, int size, bool *too_long);
