// The terminal the console program drives: its type (KELVOTERM, else TERM),
// size, editing capabilities and key table read through termcap (ncurses),
// the buffered writer every screen byte goes through, raw key input with
// key-sequence decoding, and the window-size change.
//
// Nothing here runs when plain_output is set. The window-size signal handler
// only sets a flag; term_read_char applies the new size (results width and
// --more-- page length) in the main flow when its read is interrupted.
//
// Needs: the results stream (width, page length), plain_output.
#pragma once
#include <cstddef>

// Key codes shared with the line editor.
enum TermKey : int {
    TKEY_ENTER = 10,
    TKEY_UP = 328,
    TKEY_DOWN = 329,
    TKEY_RIGHT = 330,
    TKEY_LEFT = 331,
    TKEY_HOME = 332,
    TKEY_END = 333,
    TKEY_BACKSPACE = 334,
    TKEY_ERASE = 335,
    TKEY_HACK = 336,
    TKEY_INSERT = 337,
    TKEY_DELETE = 338,
    TKEY_TAB_FWD = 339,
    TKEY_TAB_BACK = 340,
    TKEY_RECALL_N = 341,
    TKEY_F1 = 351,
    TKEY_F10 = 360,
    TKEY_PGUP = 370,
    TKEY_PGDN = 371,
};

constexpr int TERM_KEYS_MAX = 24;
constexpr int TERM_KEY_SEQ_MAX = 11;
constexpr int TERM_TYPE_MAX = 511;
constexpr int TERM_CAP_MAX = 11;      // bc ce cd dc ic so se up
constexpr int TERM_CAP_LONG_MAX = 49; // cm ks ke
constexpr int TERM_OUT_BUF = 512;

struct TermKeyEntry {
    int code;
    char seq[TERM_KEY_SEQ_MAX + 1];
};

struct TermState {
    const char *type;   // private copy, or null
    int columns, lines;
    int editing;        // cm or up known
    char bc[TERM_CAP_MAX + 1], ce[TERM_CAP_MAX + 1], cd[TERM_CAP_MAX + 1];
    char dc[TERM_CAP_MAX + 1], ic[TERM_CAP_MAX + 1];
    char so[TERM_CAP_MAX + 1], se[TERM_CAP_MAX + 1], up[TERM_CAP_MAX + 1];
    char cm[TERM_CAP_LONG_MAX + 1], ks[TERM_CAP_LONG_MAX + 1], ke[TERM_CAP_LONG_MAX + 1];
    TermKeyEntry keys[TERM_KEYS_MAX];
    int nkeys;
};
extern TermState term;

void term_init_from_env();
// Reads the termcap entry; returns the editing flag.
int init_termcap();
// Installs the window-size handler (flag only).
void term_install_winch();
// True once after a window-size change was applied (the editor redraws).
bool term_take_resized();

int term_write(const char *bytes, size_t n);
int term_write_flush(const char *bytes, size_t n);
int term_flush();
int term_put_byte(int b);
void term_keypad_on();
void term_keypad_off();

// One byte of standard input; -1 at end of input. A pending window-size
// change is applied and the read retried.
int term_read_char();
// One key: a byte, or the code of a key-table sequence or control key.
// Returns -1 at end of input. Reads in raw mode (no echo, no line buffer).
int term_read_key();
// Raw mode while keys are read; the terminal's own mode is put back by
// term_raw_end and at exit.
void term_raw_begin();
void term_raw_end();
