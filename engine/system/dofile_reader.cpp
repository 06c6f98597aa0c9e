#include "engine/system/dofile_reader.h"
#include "engine/system/set_cmd.h"

#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"

namespace {

int overflow_seen = 0;

constexpr int TAB_STOP = 8;
// Status of the character source at the end of the file.
constexpr int END_PLAIN = -1;
constexpr int END_INSIDE = -2;

// One call's reading state; only the file position outlives it.
struct Reader {
    Reader(std::FILE *f, char *l, int n, bool semi, bool e)
        : file(f), line(l), size(n), semicolon(semi), echo(e) {}

    std::FILE *file;
    char *line;
    int size;
    bool semicolon;
    bool echo;

    int len = 0;
    std::string echo_line;
    int column = 0;
    bool line_has_chars = false;  // characters read since the last line end
    bool eof_newline_given = false;
    int block_depth = 0;
    bool line_comment = false;
    bool after_dslash = false;
    bool continuation = false;
    bool outside_quotes = true;
    int compound_depth = 0;
    bool has_content = false;
    char prev1 = ' ';
    char prev2 = ' ';

    // The next character with "\r\n" and "\r" as "\n"; a last line without
    // its line end gets one. Negative at the end.
    int next_char() {
        int c = std::getc(file);
        if (c == '\r') {
            int d = std::getc(file);
            if (d != '\n' && d != EOF) std::ungetc(d, file);
            c = '\n';
        }
        if (c == EOF) {
            if (line_has_chars && !eof_newline_given) {
                eof_newline_given = true;
                return '\n';
            }
            return END_PLAIN;
        }
        line_has_chars = c != '\n';
        return c;
    }

    void echo_char(char c) {
        if (!echo) return;
        echo_line += c;
        if (static_cast<int>(echo_line.size()) > DOFILE_ECHO_MAX) {
            out_text(echo_line.c_str());
            echo_line.clear();
        }
    }

    // Writes the physical line and starts the next one ("> " when the
    // statement goes on).
    void echo_line_end(bool continued) {
        if (echo) {
            out_text((set_line_masked(echo_line.c_str()) + '\n').c_str());
            echo_line = continued ? "> " : "";
        }
        column = 0;
    }

    bool starts_with_hash() const {
        for (int i = 0; i < len; i++) {
            if (line[i] != ' ') return line[i] == '#';
        }
        return false;
    }

    int finish() {
        echo_line_end(false);
        line[len] = '\0';
        return len;
    }

    int fail(int *at_end, const char *message) {
        if (echo && !echo_line.empty()) {
            out_text(set_line_masked(echo_line.c_str()).c_str());
            echo_line.clear();
        }
        if (message && echo) {
            OutputState saved = out_state_save();
            // The message follows the echoed text on a line of its own.
            out_class = OUT_ERROR;
            out_line_break();
            out_error(message);
            out_state_restore(saved);
        }
        line[0] = '\0';
        *at_end = 1;
        return 0;
    }

    // 1 the statement ended, 0 go on, -1 too long.
    int take(char c);
};

int Reader::take(char c) {
    const char p1 = prev1, p2 = prev2;
    prev2 = prev1;
    prev1 = c == '\n' ? ' ' : c;

    if (line_comment) {
        if (after_dslash) {
            after_dslash = false;
            if (c == '/' && !semicolon) continuation = true;
        }
        if (c != '\n') {
            echo_char(c);
            return 0;
        }
        line_comment = false;
        if (continuation) {
            continuation = false;
            echo_line_end(true);
            return 0;
        }
        if (!semicolon) return 1;
        // Under ';' the line end goes on as below.
    } else if (outside_quotes && compound_depth == 0) {
        if (c == '*' && p1 == '/') {
            if (block_depth == 0 && len > 0) len--;
            block_depth++;
            echo_char(c);
            return 0;
        }
        if (block_depth > 0) {
            if (c == '/' && p1 == '*' && p2 != '/') block_depth--;
            if (c == '\n') echo_line_end(true);
            else echo_char(c);
            return 0;
        }
        if (c == '/' && p1 == '/' && p2 == ' ') {
            if (len > 0) len--;
            line_comment = true;
            after_dslash = true;
            echo_char(c);
            return 0;
        }
    }

    if (c == '"') {
        if (p1 == '`' && outside_quotes) compound_depth++;
        else if (compound_depth == 0) outside_quotes = !outside_quotes;
    } else if (c == '\'' && p1 == '"' && compound_depth > 0) {
        compound_depth--;
    }

    if (c == '\n') {
        if (!semicolon || starts_with_hash()) return 1;
        if (!has_content && echo_line.empty()) {
            // Nothing of the statement on this line (the rest of a line
            // after a ';', or a blank line): no line of its own is shown.
            column = 0;
            return 0;
        }
        if (has_content) {
            if (len >= size - 1) return -1;
            line[len++] = ' ';
        }
        echo_line_end(true);
        return 0;
    }
    if (semicolon && c == ';' && outside_quotes && compound_depth == 0) {
        echo_char(c);
        return 1;
    }
    if (len >= size - 1) return -1;
    line[len++] = c;
    echo_char(c);
    if (c != ' ') has_content = true;
    return 0;
}

}  // namespace

int dofile_read_statement(char *line, std::FILE *file, int size, int semicolon, int *at_end) {
    if (at_end) *at_end = 0;
    int end_dummy = 0;
    if (!at_end) at_end = &end_dummy;
    if (!line || size <= 0) return 0;
    line[0] = '\0';
    if (!file) {
        *at_end = 1;
        return 0;
    }
    Reader r(file, line, size, semicolon != 0, file == input_file);
    for (;;) {
        int c = r.next_char();
        if (c < 0) {
            // A last line without its line end was ended above, so stored
            // text here belongs to a statement the file cut short.
            const bool inside = r.block_depth > 0 || r.continuation || r.has_content;
            int status = inside ? END_INSIDE : END_PLAIN;
            return r.fail(at_end, status == END_INSIDE ? "unexpected end of do-file\n" : nullptr);
        }
        if (c == 255) continue;
        int blanks = 1;
        if (c == '\t') {
            c = ' ';
            blanks = TAB_STOP - r.column % TAB_STOP;
        } else if (c < 32 && c != '\n') {
            continue;
        }
        for (int i = 0; i < blanks; i++) {
            if (c != '\n') r.column++;
            int rc = r.take(static_cast<char>(c));
            if (rc > 0) return r.finish();
            if (rc < 0) {
                if (r.echo) overflow_seen = 1;
                return r.fail(at_end, "input too long\n");
            }
        }
    }
}

int dofile_overflow_take() {
    const int seen = overflow_seen;
    overflow_seen = 0;
    return seen;
}
