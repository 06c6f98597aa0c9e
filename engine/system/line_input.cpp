#include "engine/system/line_input.h"
#include "engine/interp/number_text.h"
#include "engine/output/more_switch.h"
#include "engine/system/set_cmd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/log_cmd.h"
#include "engine/output/ostream.h"
#include "engine/system/dofile_reader.h"
#include "engine/system/settings.h"
#include "engine/system/terminal_keys.h"
#include "engine/system/window_title.h"

int input_delimiter = 0;
uint8_t input_silent_line = 0;
uint8_t input_prompt_requested = 0;
KeySource input_key_source = nullptr;
ConsoleLineReader input_console_reader = nullptr;

namespace {

// The line collector.
char *collect_buf = nullptr;
int collect_cap = 0;  // bytes it may hold before the terminator
int collect_len = 0;

// Text of a function key still to be typed, and how far it has been.
std::string fkey_text;
size_t fkey_pos = 0;

constexpr int KEY_ESC = 27;
constexpr int KEY_CTRL_F = 6;
// An ESC sequence is read for at most this many further keys.
constexpr int ESC_SEQUENCE_MAX = 19;

struct ControlKey {
    int key;
    int code;
};
// Control keys of the Command window and the codes of the editing keys.
constexpr ControlKey CONTROL_KEYS[] = {
    {2, 371},  {4, 338},  {5, 337},  {7, 340},  {8, 331},  {9, 339},
    {11, 332}, {12, 330}, {14, 329}, {15, 328}, {16, 333}, {18, 370},
    {20, 334}, {127, 334}, {21, 335}, {23, 341}, {24, 336},
};

int raw_key() { return input_key_source ? input_key_source() : -1; }

bool is_editing_key(int k) { return (k >= KEY_UP && k <= 341) || k == KEY_PGUP || k == KEY_PGDN; }

void write_prompt(int newline_first) {
    if (input_silent_line && !input_prompt_requested) return;
    if (out_class < out_quiet_level) return;
    OutputState saved = out_state_save();
    out_class = OUT_INPUT;
    if (newline_first && line_buf && line_buf[0]) out_newline();
    ostream_more_reset(results_stream);
    if (results_stream) ostream_reset_style(results_stream);
    out_text(". ");
    out_flush();
    out_state_restore(saved);
    title_refresh(0);
}

// The function key's text (the global macro F1..F10) becomes the pending
// text; a ';' at its end submits the line.
void function_key(int code) {
    char name[16];
    std::snprintf(name, sizeof name, "F%d", code - KEY_F1 + 1);
    const char *value = macro_value(name);
    fkey_text.assign(value ? value : "");
    if (fkey_text.size() > static_cast<size_t>(FKEY_TEXT_SIZE - 1)) fkey_text.resize(FKEY_TEXT_SIZE - 1);
    if (!fkey_text.empty() && fkey_text.back() == ';') fkey_text.back() = '\n';
    fkey_pos = 0;
}

// Assembles a line from decoded keys; -1 when the key source ends.
int read_keys() {
    for (;;) {
        int k;
        if (fkey_pos < fkey_text.size()) {
            k = static_cast<unsigned char>(fkey_text[fkey_pos++]);
            if (k == '\n') k = KEY_LINE_END;
        } else {
            fkey_text.clear();
            fkey_pos = 0;
            k = key_read_decoded();
            if (k < 0) return -1;
        }
        if (k == KEY_SILENT) {
            input_silent_line = 1;
            continue;
        }
        if (k == KEY_LINE_END) return 0;
        if (k >= KEY_F1 && k <= KEY_F10) {
            function_key(k);
            continue;
        }
        if (is_editing_key(k)) continue;
        if ((k & 0xFF) <= 254) collect_char(k & 0xFF);
    }
}

// The console program's keyboard: its reader, else a line of standard
// input. -1 at the end of input.
int read_console_line(int size) {
    if (input_console_reader) return input_console_reader(line_buf, size);
    bool too_long = false;
    int n = line_read_into(stdin, line_buf, size, &too_long);
    if (too_long) {
        const OutputStateGuard saved;
        out_error("input too long\n");
    }
    return n;
}

int read_keyboard(int size) {
    input_silent_line = 0;
    if (dsa_current) dsa_downsize(dsa_current);
    // The data windows, the status bar and the dialogs hear here that the
    // engine is idle (windowed program).
    const char *fn = macro_value("S_FN");
    if (fn && std::strcmp(fn, dataset_filename) != 0) dataset_filename_set(fn);
    title_refresh(1);
    const int paging_was = more_get();
    more_set(1);

    int n;
    if (input_key_source) {
        collect_begin(line_buf, size);
        int rc = read_keys();
        n = collect_end();
        if (rc < 0 && n == 0) n = -1;
    } else {
        n = read_console_line(size);
    }

    // Trailing blanks are never kept or passed on.
    while (n > 0 && line_buf[n - 1] == ' ') line_buf[--n] = '\0';
    if (n > 0 && !input_silent_line) review_add(set_line_masked(line_buf).c_str(), 1);
    if (input_key_source && n >= 0) {
        // The windowed program shows what was typed; the console's terminal
        // already did.
        if (!input_silent_line) {
            const OutputStateGuard saved;
            out_class = OUT_INPUT;
            out_text(line_buf);
            out_newline();
        } else if (input_prompt_requested) {
            out_newline();
        }
    }
    more_set(paging_was ? 0 : 1);
    return n;
}

void list_review() {
    int n = REVIEW_LIST_DEFAULT;
    const char *word = tok_get(&cmd_tok, tok_delims);
    if (word[0] && text_to_int(word, &n) != 0) n = REVIEW_LIST_DEFAULT;
    if (n < 0) n = REVIEW_LIST_DEFAULT;
    n = std::min(n, REVIEW_LIST_MAX);
    int m = n;
    word = tok_get(&cmd_tok, tok_delims);
    if (word[0] && (text_to_int(word, &m) != 0 || m < 1 || m > n)) m = n;

    std::string entry(static_cast<size_t>(std::max<int>(cmdlen, 2)), '\0');
    bool started = false;
    for (int k = n; k > n - m; k--) {
        review_get_into(k, entry.data(), static_cast<int>(entry.size()));
        if (!started && entry[0] == '\0') continue;
        started = true;
        char number[16];
        std::snprintf(number, sizeof number, "%d ", k);
        out_text(number);
        out_text(entry.c_str());
        out_newline();
    }
}

}  // namespace

int line_read_into(std::FILE *in, char *buf, int size, bool *too_long) {
    if (too_long) *too_long = false;
    if (!buf || size <= 0) return -1;
    int len = 0;
    bool overflow = false;
    int c;
    while ((c = std::getc(in)) != EOF) {
        if (c == '\n') break;
        if (c == '\r') {
            // "\r\n" and a lone "\r" both end the line.
            int d = std::getc(in);
            if (d != '\n' && d != EOF) std::ungetc(d, in);
            break;
        }
        // A tab becomes blanks up to the next multiple of 8 columns.
        int n = 1;
        if (c == '\t') {
            c = ' ';
            n = 8 - len % 8;
        }
        for (; n > 0; n--) {
            if (len < size - 1) buf[len++] = static_cast<char>(c);
            else overflow = true;
        }
    }
    if (c == EOF && len == 0 && !overflow) {
        buf[0] = '\0';
        return -1;
    }
    if (overflow) {
        if (too_long) *too_long = true;
        buf[0] = '\0';
        return 0;
    }
    while (len > 0 && buf[len - 1] == ' ') len--;
    buf[len] = '\0';
    return len;
}

void collect_begin(char *buf, int size) {
    collect_buf = buf;
    collect_cap = buf && size > 0 ? size - 1 : 0;
    collect_len = 0;
    if (buf && size > 0) buf[0] = '\0';
}

void collect_char(int c) {
    if (!collect_buf || collect_len >= collect_cap) return;
    collect_buf[collect_len++] = static_cast<char>(c);
}

int collect_end() {
    if (!collect_buf) return 0;
    collect_buf[collect_len] = '\0';
    return collect_len;
}

int key_read_decoded() {
    for (;;) {
        int k = raw_key();
        if (k < 0) return -1;
        if (k >= 32 && k <= 126) return k;
        if (k == 10 || k == 13) return KEY_LINE_END;
        if (k == 26) return 26;
        if (k == KEY_CTRL_F) {
            int d = raw_key();
            if (d < 0) return -1;
            if (d >= '1' && d <= '9') return 350 + (d - '0');
            if (d == '0') return KEY_F10;
            continue;
        }
        for (const ControlKey &ck : CONTROL_KEYS) {
            if (ck.key == k) return ck.code;
        }
        if (k <= 255) {
            char one = static_cast<char>(k);
            int code = user_key_find(&one, 1);
            if (code) return code;
        }
        if (k > 32) return k;
        if (k != KEY_ESC) continue;

        char seq[ESC_SEQUENCE_MAX + 2];
        int n = 0;
        seq[n++] = static_cast<char>(KEY_ESC);
        for (int i = 0; i < ESC_SEQUENCE_MAX; i++) {
            int d = raw_key();
            if (d < 0) return -1;
            seq[n++] = static_cast<char>(d);
            int code = user_key_find(seq, n);
            if (code) return code;
            if (!user_key_prefix(seq, n)) break;
        }
    }
}

int prompt_and_read(int size, bool from_dofile, int newline_first) {
    if (!line_buf || line_buf_size <= 0) return -1;
    size = std::clamp(size, 1, line_buf_size);
    if (from_dofile || input_key_source) write_prompt(newline_first);
    input_prompt_requested = 0;
    if (from_dofile) {
        int at_end = 0;
        int n = dofile_read_statement(line_buf, input_file, size, input_delimiter, &at_end);
        if (at_end) input_eof = 1;
        return n;
    }
    return read_keyboard(size);
}

namespace {

// The reading step; a line typed at the keyboard also goes to the command
// log.
int read_step(int size, bool from_dofile, int newline_first) {
    int n = prompt_and_read(size, from_dofile, newline_first);
    if (!from_dofile && n >= 0) cmdlog_write(line_buf);
    return n;
}

}  // namespace

int input_line_read(int size, bool allow_delimit, bool pass_hash, int newline_first) {
    const bool from_dofile = input_file != nullptr;
    OutputState saved = out_state_save();
    out_class = from_dofile ? OUT_TEXT_DONE : OUT_INPUT;
    int n = read_step(size, from_dofile, newline_first);
    while (n >= 0 && !(from_dofile && input_eof)) {
        char *p = line_buf;
        while (*p == ' ') p++;
        if (*p != '#') break;
        tok_init(&cmd_tok, p + 1);
        const char *word = tok_get(&cmd_tok, tok_delims);
        if (from_dofile && allow_delimit && word[0] && abbrev_match(word, "delimit", 1)) {
            const char *next = tok_get(&cmd_tok, tok_delims);
            input_delimiter = std::strcmp(next, "cr") == 0 ? 0 : 1;
            out_text_nomore("delimiter now ");
            out_text_nomore(input_delimiter ? ";\n" : "cr\n");
        } else if (word[0] && abbrev_match(word, "review", 1)) {
            list_review();
        } else if (pass_hash) {
            break;
        } else {
            out_error("Unknown #command\n");
            out_class = from_dofile ? OUT_TEXT_DONE : OUT_INPUT;
        }
        n = read_step(size, from_dofile, newline_first);
    }
    out_state_restore(saved);
    if (n > 0) {
        while (n > 0 && line_buf[n - 1] == ' ') n--;
        line_buf[n] = '\0';
    }
    out_flush();
    return n;
}
