#include "console/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/output/ostream.h"
#include "engine/system/terminal_keys.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"

TermState term;

namespace {

constexpr int DEFAULT_COLUMNS = 80;
constexpr int DEFAULT_LINES = 25;
constexpr int TERMCAP_AREA = 2048;
constexpr int TERMCAP_STR_MAX = 1024;
// The results stream takes widths of 40..255; fewer than this many lines
// keep the page length.
constexpr int MIN_LINES_FOR_PAGING = 5;
// A key sequence is complete when no further byte comes within this time.
constexpr int TKEY_SEQ_WAIT_MS = 50;

char type_copy[TERM_TYPE_MAX + 1];
char out_buf[TERM_OUT_BUF];
size_t out_fill = 0;

volatile sig_atomic_t winch_pending = 0;
bool resized = false;

termios saved_mode;
bool saved_mode_valid = false;
bool raw_active = false;

int write_all(const char *p, size_t n) {
    while (n > 0) {
        ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return 0;
}

// Removes termcap delays "$<digits>"; a delay with a decimal point stays.
std::string strip_delays(const char *s) {
    while (*s && (std::isdigit(static_cast<unsigned char>(*s)) || *s == '*')) ++s;
    std::string r;
    for (const char *p = s; *p;) {
        if (p[0] == '$' && p[1] == '<') {
            const char *q = p + 2;
            while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
            if (q > p + 2 && *q == '>') {
                p = q + 1;
                continue;
            }
        }
        r += *p++;
    }
    return r;
}

void cap_fetch(const char *name, char *dst, size_t room) {
    char area[TERMCAP_AREA];
    char *ap = area;
    const char *v = tgetstr(const_cast<char *>(name), &ap);
    if (!v || std::strlen(v) >= TERMCAP_STR_MAX) return;
    std::string s = strip_delays(v);
    if (s.size() < room) std::memcpy(dst, s.c_str(), s.size() + 1);
}

void key_add_seq(int code, const char *seq) {
    if (term.nkeys >= TERM_KEYS_MAX || !seq) return;
    size_t n = std::strlen(seq);
    if (n == 0 || n > TERM_KEY_SEQ_MAX || (n > 1 && seq[0] != 27)) return;
    term.keys[term.nkeys].code = code;
    std::memcpy(term.keys[term.nkeys].seq, seq, n + 1);
    ++term.nkeys;
}

void key_add_cap(int code, const char *name) {
    char area[TERMCAP_AREA];
    char *ap = area;
    key_add_seq(code, tgetstr(const_cast<char *>(name), &ap));
}

void apply_size(int columns, int lines) {
    if (lines > 0) term.lines = lines;
    if (columns > 0) term.columns = columns;
    if (main_results_stream) {
        if (term.lines >= MIN_LINES_FOR_PAGING) main_results_stream->page_len = term.lines - 2;
        ostream_set_width(main_results_stream, term.columns - 1);
    }
}

// The size the terminal reports now; termcap's numbers when it cannot say.
void read_size() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
        apply_size(ws.ws_col, ws.ws_row);
        return;
    }
    apply_size(tgetnum(const_cast<char *>("co")), tgetnum(const_cast<char *>("li")));
}

void on_winch(int) { winch_pending = 1; }

void apply_pending_resize() {
    if (!winch_pending) return;
    winch_pending = 0;
    read_size();
    resized = true;
}

void restore_at_exit() {
    term_keypad_off();
    term_raw_end();
}

// Control keys of the editor, by byte.
int control_key(int c) {
    switch (c) {
    case 10: case 13: return TKEY_ENTER;
    case 15: return TKEY_UP;        // Ctrl-O
    case 14: return TKEY_DOWN;      // Ctrl-N
    case 12: return TKEY_RIGHT;     // Ctrl-L
    case 8: return TKEY_LEFT;       // Ctrl-H
    case 11: return TKEY_HOME;      // Ctrl-K
    case 16: return TKEY_END;       // Ctrl-P
    case 20: case 127: return TKEY_BACKSPACE;  // Ctrl-T, DEL
    case 21: return TKEY_ERASE;     // Ctrl-U
    case 24: return TKEY_HACK;      // Ctrl-X
    case 5: return TKEY_INSERT;     // Ctrl-E
    case 4: return TKEY_DELETE;     // Ctrl-D
    case 9: return TKEY_TAB_FWD;
    case 7: return TKEY_TAB_BACK;   // Ctrl-G
    case 23: return TKEY_RECALL_N;  // Ctrl-W
    case 18: return TKEY_PGUP;      // Ctrl-R
    case 2: return TKEY_PGDN;       // Ctrl-B
    default: return c;
    }
}

bool byte_ready(int ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

}  // namespace

void term_init_from_env() {
    term = TermState{};
    term.columns = DEFAULT_COLUMNS;
    term.lines = DEFAULT_LINES;
    term.bc[0] = 8;
    if (plain_output) return;
    const char *t = std::getenv("KELVOTERM");
    if (!t) t = std::getenv("TERM");
    if (t) {
        std::strncpy(type_copy, t, TERM_TYPE_MAX);
        type_copy[TERM_TYPE_MAX] = '\0';
        term.type = type_copy;
    }
}

int init_termcap() {
    if (plain_output || !term.type) return 0;
    static char entry[TERMCAP_AREA];
    if (tgetent(entry, term.type) != 1) return 0;
    read_size();
    if (std::strcmp(term.type, "sun-cmd") == 0) {
        static const char kNote[] = "\nKelvo works better under shelltool.\n";
        term_write_flush(kNote, sizeof kNote - 1);
        return 0;
    }
    key_add_cap(TKEY_DOWN, "kd");
    key_add_cap(TKEY_LEFT, "kl");
    key_add_cap(TKEY_RIGHT, "kr");
    key_add_cap(TKEY_UP, "ku");
    key_add_cap(TKEY_BACKSPACE, "kb");
    key_add_cap(TKEY_HOME, "kh");
    static const char *const kF[] = {"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
    for (int i = 0; i < 9; ++i) key_add_cap(TKEY_F1 + i, kF[i]);
    if (std::strcmp(term.type, "sun") == 0 || std::strcmp(term.type, "sunkbrd") == 0) {
        key_add_seq(TKEY_HOME, "\033[214z");
        key_add_seq(TKEY_END, "\033[220z");
        key_add_seq(TKEY_INSERT, "\033[247z");
        key_add_seq(TKEY_DELETE, "\033[249z");
        key_add_seq(TKEY_PGUP, "\033[216z");
        key_add_seq(TKEY_PGDN, "\033[222z");
    }
    key_add_cap(TKEY_INSERT, "kI");
    key_add_cap(TKEY_DELETE, "kD");
    key_add_cap(TKEY_PGUP, "kP");
    key_add_cap(TKEY_PGDN, "kN");
    key_add_cap(TKEY_END, "@7");
    key_add_cap(TKEY_HOME, "kh");

    if (!tgetflag(const_cast<char *>("bs"))) cap_fetch("bc", term.bc, sizeof term.bc);
    cap_fetch("ce", term.ce, sizeof term.ce);
    cap_fetch("cd", term.cd, sizeof term.cd);
    cap_fetch("dc", term.dc, sizeof term.dc);
    cap_fetch("ic", term.ic, sizeof term.ic);
    cap_fetch("so", term.so, sizeof term.so);
    cap_fetch("se", term.se, sizeof term.se);
    cap_fetch("cm", term.cm, sizeof term.cm);
    cap_fetch("up", term.up, sizeof term.up);
    cap_fetch("ks", term.ks, sizeof term.ks);
    if (term.ks[0]) {
        term_keypad_on();
        cap_fetch("ke", term.ke, sizeof term.ke);
    }
    if (!term.so[0] || !term.se[0]) term.so[0] = term.se[0] = '\0';
    static bool restore_registered = false;
    if (!restore_registered) restore_registered = std::atexit(restore_at_exit) == 0;
    term.editing = term.cm[0] || term.up[0];
    return term.editing;
}

void term_install_winch() {
    if (plain_output) return;
    struct sigaction sa{};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the interrupted read notices at once
    sigaction(SIGWINCH, &sa, nullptr);
}

bool term_take_resized() {
    apply_pending_resize();
    bool r = resized;
    resized = false;
    return r;
}

int term_write(const char *src, size_t n) {
    if (n == 0) return 0;
    if (out_fill + n < TERM_OUT_BUF) {
        std::memcpy(out_buf + out_fill, src, n);
        out_fill += n;
        return 0;
    }
    int rc = term_flush();
    if (n >= TERM_OUT_BUF) return write_all(src, n);
    std::memcpy(out_buf, src, n);
    out_fill = n;
    return rc;
}

int term_flush() {
    if (out_fill == 0) return 0;
    int rc = write_all(out_buf, out_fill);
    out_fill = 0;
    return rc;
}

int term_write_flush(const char *src, size_t n) {
    term_write(src, n);
    return term_flush();
}

int term_put_byte(int b) {
    char c = static_cast<char>(b);
    return term_write_flush(&c, 1);
}

void term_keypad_on() {
    if (term.ks[0]) term_write_flush(term.ks, std::strlen(term.ks));
}

void term_keypad_off() {
    if (term.ke[0]) term_write_flush(term.ke, std::strlen(term.ke));
}

int term_read_char() {
    for (;;) {
        unsigned char c;
        ssize_t k = ::read(STDIN_FILENO, &c, 1);
        if (k == 1) return c;
        if (k < 0 && errno == EINTR) {
            apply_pending_resize();
            if (resized) return -2;
            continue;
        }
        return -1;
    }
}

int term_read_key() {
    int c = term_read_char();
    if (c < 0) return c;
    std::string seq(1, static_cast<char>(c));
    for (;;) {
        // Sequences defined with set inkey come before the termcap keys.
        if (int code = user_key_find(seq.data(), static_cast<int>(seq.size()))) return code;
        bool prefix = user_key_prefix(seq.data(), static_cast<int>(seq.size()));
        for (int i = 0; i < term.nkeys; ++i) {
            const std::string k = term.keys[i].seq;
            if (k == seq) return term.keys[i].code;
            if (k.size() > seq.size() && k.compare(0, seq.size(), seq) == 0) prefix = true;
        }
        if (!prefix || seq.size() >= TERM_KEY_SEQ_MAX || !byte_ready(TKEY_SEQ_WAIT_MS)) break;
        int n = term_read_char();
        if (n < 0) break;
        seq += static_cast<char>(n);
    }
    if (seq.size() > 1) return 255;  // an unknown sequence is ignored
    if (c == 6) {                    // Ctrl-F then a digit: a function key
        int d = term_read_char();
        if (d >= '1' && d <= '9') return TKEY_F1 + d - '1';
        if (d == '0') return TKEY_F10;
        return 255;
    }
    return control_key(c);
}

void term_raw_begin() {
    if (raw_active || !isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return;
    saved_mode_valid = true;
    termios raw = saved_mode;
    // ISIG off too: Ctrl-C reaches the editor as a byte instead of ending
    // the program with the terminal left in raw mode.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) raw_active = true;
}

void term_raw_end() {
    if (!raw_active || !saved_mode_valid) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    raw_active = false;
}
