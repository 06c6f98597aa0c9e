#include "engine/data/hexdump_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/data/pool.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/fd_io.h"
#include "engine/system/settings.h"

namespace {

constexpr int BLOCK = 1024;
constexpr int LINE_BYTES = 16;
constexpr int LINE_WIDTH = 78;
constexpr int POS_MAX = 2147483647;
constexpr int FIRST_LINES = 5;
constexpr int LEFT_FIELD = 27, RIGHT_FIELD = 65, FIELD_WIDTH = 15, LAST_COLUMN = 79;
constexpr int VERSION_DOS_NAME = 1000;
constexpr int BYTE_COLS[LINE_BYTES] = {19, 21, 24, 26, 29, 31, 34, 36, 39, 41, 44, 46, 49, 51, 54, 56};

int poll_count = 0;

struct Source {
    int fd = -1;
    const unsigned char *mem = nullptr;
    long long mem_len = 0, mem_used = 0;
    long long remaining = 0;   // bytes still wanted (up to `to`)
    std::vector<unsigned char> block = std::vector<unsigned char>(BLOCK);
    int pos = 0, len = 0;
    bool more = true;
    // The next byte, or -1 at the end.
    int next() {
        if (pos >= len) {
            if (!more || remaining <= 0) return -1;
            const int want = static_cast<int>(std::min<long long>(BLOCK, remaining));
            if (mem) {
                const long long n = std::min<long long>(want, mem_len - mem_used);
                len = n > 0 ? static_cast<int>(n) : 0;
                if (len) std::memcpy(block.data(), mem + mem_used, static_cast<size_t>(len));
                mem_used += len;
            } else {
                const int n = fd_read_all(fd, block.data(), want);
                len = n > 0 ? n : 0;
            }
            pos = 0;
            remaining -= len;
            if (len < want) more = false;
            if (len == 0) return -1;
        }
        return block[static_cast<size_t>(pos++)];
    }
};

void cls(int c) {
    out_class = static_cast<uint8_t>(c);
    out_apply_class();
}

std::string label_of(int b, bool extended) {
    if (b == 0) return "\\0";
    if (b == 9) return "\\t";
    if (b == 10) return "\\n";
    if (b == 13) return "\\r";
    if (b >= 1 && b <= 26) return std::string("^") + static_cast<char>(b + 64);
    if (b == 27) return "Esc";
    if ((b >= 28 && b <= 31) || b == 128 || (b >= 155 && b <= 160) || b == 255) return std::to_string(b);
    if (b == 32) return "blank";
    if (b >= 33 && b <= 126) return std::string(1, static_cast<char>(b));
    if (b == 127) return "DEL";
    if (b >= 129 && b <= 154) return std::string("E^") + static_cast<char>(b - 64);
    return extended ? std::string(1, static_cast<char>(b)) : std::to_string(b);
}

void print_line(const std::string &line) {
    cls(OUT_TEXT);
    out_text(line.substr(0, 17).c_str());
    out_vbar();
    out_text(line.substr(18, 1).c_str());
    cls(OUT_RESULT);
    out_text(line.substr(19, 40).c_str());
    cls(OUT_TEXT);
    out_vbar();
    std::string rest = line.substr(60);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    out_text(rest.c_str());
    out_newline();
}

void blank_bar_line() {
    cls(OUT_TEXT);
    out_spaces(17);
    out_vbar();
    out_spaces(41);
    out_vbar();
    out_newline();
}

int dump(Source *src, long long from, bool extended) {
    cls(OUT_TEXT);
    out_spaces(17);
    out_vbar();
    out_spaces(41);
    out_tagl("{c |}    character");
    out_newline();
    out_spaces(17);
    out_vbar();
    out_spaces(11);
    out_text("hex representation");
    out_spaces(12);
    out_tagl("{c |}  representation");
    out_newline();
    out_spaces(9);
    out_tagl("address {c |}  0 1  2 3  4 5  6 7  8 9  a b  c d  e f {c |} 0123456789abcdef");
    out_newline();
    out_tagl("{hline 17}{c +}{hline 41}{c +}{hline 17}");
    out_newline();
    std::string line(LINE_WIDTH, ' '), previous;
    long long offset = from;
    int k = 0;
    bool printed = false, in_run = false;
    const auto start_line = [&] {
        line.assign(LINE_WIDTH, ' ');
        char head[32];
        std::snprintf(head, sizeof head, "%16llx", offset);
        line.replace(0, 16, head);
        k = 0;
    };
    start_line();
    for (int b; (b = src->next()) >= 0;) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(b) & 0xFFU);
        line.replace(static_cast<size_t>(BYTE_COLS[k]), 2, hex);
        const bool shown = (b >= 32 && b < 127) || (extended && b >= 161 && b <= 254);
        line[static_cast<size_t>(61 + k)] = shown ? static_cast<char>(b) : '.';
        if (++k < LINE_BYTES) continue;
        const std::string body = line.substr(19);
        if (!previous.empty() && body == previous.substr(19)) {
            if (!in_run) {
                cls(OUT_TEXT);
                out_spaces(15);
                out_tagl("* {c |}");
                out_spaces(41);
                out_vbar();
                out_newline();
            }
            in_run = true;
        } else {
            const char c14 = line[14];
            if (printed && (c14 == '0' || c14 == '4' || c14 == '8' || c14 == 'c')) blank_bar_line();
            print_line(line);
            printed = true;
            in_run = false;
        }
        previous = line;
        offset += LINE_BYTES;
        start_line();
    }
    if (k > 0) print_line(line);
    return out_break;
}

struct Stats {
    long long crlf = 0, lmin = -1, lmax = -1, total = 0;
    long long counts[256] = {};
    long long first[FIRST_LINES] = {-1, -1, -1, -1, -1};
    bool eol_at_eof = false;
    int lines = 0;
    void end_line(long long length) {
        if (lmin < 0 || length < lmin) lmin = length;
        if (lmax < 0 || length > lmax) lmax = length;
        if (lines < FIRST_LINES) first[lines] = length;
        ++lines;
    }
};

// A number by "%15.0gc" in the 15 columns that start at `field`; -1 is ".".
void put_number(int *col, int field, long long x) {
    if (*col < field) {
        out_spaces(field - *col);
        *col = field;
    }
    cls(OUT_RESULT);
    if (x < 0) {
        out_spaces(FIELD_WIDTH - 1);
        out_text(".");
    } else {
        char num[64];
        format_number_n(num, sizeof num, "%15.0gc", static_cast<double>(x));
        out_text(num);
    }
    cls(OUT_TEXT);
    *col += FIELD_WIDTH;
}

void put_label(int *col, int at, const char *text) {
    if (*col < at) out_spaces(at - *col);
    *col = std::max(*col, at);
    out_text(text);
    *col += static_cast<int>(std::strlen(text));
}

void post(const char *name, long long x) {
    if (x >= 0) rresult_set_scalar(name, static_cast<double>(x), 0);
}

int analyze(Source *src, bool extended, bool tabulate, bool results) {
    Stats s;
    long long len = 0;
    int last = -1;
    for (int b; (b = src->next()) >= 0;) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        ++s.counts[b];
        ++s.total;
        if (b == '\n') {
            if (last == '\r') {
                ++s.crlf;
                s.end_line(len);   // the CR was counted in its line
            } else {
                s.end_line(len);
            }
            len = 0;
        } else if (last == '\r') {
            s.end_line(len);
            len = 1;
        } else {
            ++len;
        }
        last = b;
    }
    if (last == '\r') {
        s.end_line(len);
        s.eol_at_eof = true;
    } else if (len > 0) {
        s.end_line(len);
        s.eol_at_eof = false;
    } else {
        s.eol_at_eof = s.total > 0;
    }
    const auto sum = [&](int a, int b) {
        long long t = 0;
        for (int i = a; i <= b; ++i) t += s.counts[i];
        return t;
    };
    const long long lines = s.counts[10] + s.counts[13] - s.crlf + (s.total > 0 && !s.eol_at_eof ? 1 : 0);
    const long long control = sum(1, 31) - s.counts[9] - s.counts[10] - s.counts[13];
    const long long high = sum(128, 159) + s.counts[255];
    const long long specials = sum(33, 47) + sum(58, 64) + sum(91, 96) + sum(123, 126) - s.counts[44];
    const char *format = "ASCII";
    if (s.counts[0] > 0 || s.total == 0 || sum(1, 31) != s.counts[9] + s.counts[10] + s.counts[12] + s.counts[13] ||
        s.counts[127] > 0 || high > 0)
        format = "BINARY";
    else if (sum(160, 254) > 0)
        format = "EXTENDED ASCII";
    const long long mac = s.counts[13] - s.crlf, unix_lf = s.counts[10] - s.crlf;
    struct Row {
        int indent;
        const char *left;
        long long lnum;
        const char *lname;
        int rcol;
        const char *right;
        long long rnum;
        const char *rname;
    };
    const Row rows[] = {
        {2, "Line-end characters", -2, nullptr, 46, "Line length (tab=1)", -2, nullptr},
        {4, "\\r\\n         (Windows)", s.crlf, "Windows", 48, "minimum", s.lmin, "lmin"},
        {4, "\\r by itself (Mac)", mac, "Mac", 48, "maximum", s.lmax, "lmax"},
        {4, "\\n by itself (Unix)", unix_lf, "Unix", 0, nullptr, -2, nullptr},
        {2, "Space/separator characters", -2, nullptr, 46, "Number of lines", lines, "lnum"},
        {4, "[blank]", s.counts[32], "blank", 48, "EOL at EOF?", -3, nullptr},
        {4, "[tab]", s.counts[9], "tab", 0, nullptr, -2, nullptr},
        {4, "[comma] (,)", s.counts[44], "comma", 46, "Length of first 5 lines", -2, nullptr},
        {2, "Control characters", -2, nullptr, 48, "Line 1", s.first[0], "l1"},
        {4, "binary 0", s.counts[0], nullptr, 48, "Line 2", s.first[1], "l2"},
        {4, "CTL excl. \\r, \\n, \\t", control, nullptr, 48, "Line 3", s.first[2], "l3"},
        {4, "DEL", s.counts[127], nullptr, 48, "Line 4", s.first[3], "l4"},
        {4, "Extended (128-159,255)", high, nullptr, 48, "Line 5", s.first[4], "l5"},
        {2, "ASCII printable", -2, nullptr, 0, nullptr, -2, nullptr},
        {4, "A-Z", sum(65, 90), "uc", 0, nullptr, -2, nullptr},
        {4, "a-z", sum(97, 122), "lc", 46, "File format      ", -4, nullptr},
        {4, "0-9", sum(48, 57), "digit", 0, nullptr, -2, nullptr},
        {4, "Special (!@#$ etc.)", specials, "special", 0, nullptr, -2, nullptr},
        {4, "Extended (160-254)", sum(160, 254), "extended", 0, nullptr, -2, nullptr},
    };
    cls(OUT_TEXT);
    out_newline();
    for (const Row &r : rows) {
        int col = 1;
        out_spaces(r.indent);
        col += r.indent;
        put_label(&col, col, r.left);
        if (r.lnum != -2) put_number(&col, LEFT_FIELD, r.lnum);
        if (r.lname) post(r.lname, r.lnum);
        if (r.right) {
            put_label(&col, r.rcol, r.right);
            if (r.rnum == -3 || r.rnum == -4) {
                const char *word = r.rnum == -3 ? (s.eol_at_eof ? "yes" : "no") : format;
                const int w = static_cast<int>(std::strlen(word));
                if (col < LAST_COLUMN + 1 - w) out_spaces(LAST_COLUMN + 1 - w - col);
                cls(OUT_RESULT);
                out_text(word);
                cls(OUT_TEXT);
            } else if (r.rnum != -2) {
                put_number(&col, RIGHT_FIELD, r.rnum);
                if (r.rname) post(r.rname, r.rnum);
            }
        }
        out_newline();
        if (out_break) return out_break;
    }
    out_spaces(26);
    out_tagl("{hline 15}");
    out_newline();
    int col = 1;
    out_spaces(2);
    col += 2;
    put_label(&col, col, "Total");
    put_number(&col, LEFT_FIELD, s.total);
    out_newline();
    if (version_in_force < VERSION_DOS_NAME) post("DOS", s.crlf);
    rresult_set_scalar("eoleof", s.eol_at_eof ? 1 : 0, 0);
    rresult_set_scalar("ctl", static_cast<double>(s.counts[0] + control + s.counts[127] + high), 0);
    rresult_set_scalar("filesize", static_cast<double>(s.total), 0);
    rresult_set_macro("format", format, static_cast<int>(std::strlen(format)));
    out_newline();
    out_text("  Observed were:");
    out_newline();
    cls(OUT_RESULT);
    col = 0;
    for (int b = 0; b < 256; ++b) {
        if (!s.counts[b]) continue;
        const std::string l = label_of(b, extended);
        if (col == 0 || col + static_cast<int>(l.size()) + 1 > LINE_WIDTH) {
            if (col) out_newline();
            out_spaces(4);
            col = 4;
        }
        out_text((" " + l).c_str());
        col += static_cast<int>(l.size()) + 1;
    }
    if (col) out_newline();
    cls(OUT_TEXT);
    if (tabulate) {
        out_newline();
        out_text("  Tabulation (character not listed if unobserved):");
        out_newline();
        out_text("     Dec Hex  Char        Frequency");
        out_newline();
        out_spaces(5);
        out_tagl("{hline 30}");
        out_newline();
        for (int b = 0; b < 256 && !out_break; ++b) {
            if (!s.counts[b]) continue;
            char row[64];
            std::snprintf(row, sizeof row, "     %03d  %02x  %-5s ", b, b, label_of(b, extended).c_str());
            cls(OUT_TEXT);
            out_text(row);
            cls(OUT_RESULT);
            out_number("%15.0gc", static_cast<double>(s.counts[b]));
            cls(OUT_TEXT);
            out_newline();
        }
        out_spaces(5);
        out_tagl("{hline 30}");
        out_newline();
        out_spaces(5);
        out_text("Total");
        out_spaces(10);
        out_number("%15.0gc", static_cast<double>(s.total));
        out_newline();
    }
    if (results)
        for (int b = 0; b < 256; ++b) rresult_set_scalar(("c" + std::to_string(b)).c_str(), static_cast<double>(s.counts[b]), 0);
    return out_break;
}

}  // namespace

int hexdump_cmd(int /*mode*/) {
    rresult_reset();
    tok_push_back(&cmd_tok, "using");
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    const bool tabulate = opt_switch(t, rec, "tabulate", 3, 0) == 1;
    const bool results = opt_switch(t, rec, "results", 3, 0) == 1;
    const bool analyze_on = opt_switch(t, rec, "analyze", 1, 0) == 1 || tabulate || results;
    const bool extended = opt_switch(t, rec, "extended", 1, 1) == 1;
    opt_switch(t, rec, "ebcdic", 6, 0);
    double vals[1];
    long long from = 0, to = POS_MAX;
    int dmm = -1;
    for (const char *name : {"from", "to"}) {
        const int n = opt_numlist(t, rec, name, name[0] == 'f' ? 1 : 2, vals, 1, false);
        if (n <= 0) continue;
        const double x = vals[0];
        if (!(x >= 0 && x <= POS_MAX) || x != static_cast<double>(static_cast<long long>(x)))
            return err_line((std::string(name) + " must be between 0 and 2147483647").c_str(), 198);
        (name[0] == 'f' ? from : to) = static_cast<long long>(x);
    }
    if (opt_numlist(t, rec, "dmm", 3, vals, 1, false) > 0) dmm = static_cast<int>(vals[0]);
    if (int rc = opt_check_leftover(t, rec)) return rc;
    if (from != 0) from = ((from - 1) / LINE_BYTES) * LINE_BYTES;
    if (to < from) return err_line("from() must be <= to()", 198);
    Source src;
    src.remaining = to - from;
    const char *name = rec->using_name;
    if (dmm >= 0) {
        int32_t user = 0;
        void *obj = pool_lookup(name, dmm, &user);
        if (!obj) return err_not_found(name);
        const long long len = pool_entry(obj)->used;
        char note[96];
        std::snprintf(note, sizeof note, "(user = %d; length=%lld)", user, len);
        cls(OUT_TEXT);
        out_text(note);
        out_newline();
        src.mem = static_cast<const unsigned char *>(obj);
        src.mem_len = len;
        src.mem_used = std::min(from, len);
    } else {
        src.fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (src.fd < 0) return file_error_report(errno == ENOENT || errno == ENOTDIR ? 601 : 603, name);
        if (from > 0 && ::lseek(src.fd, static_cast<off_t>(from), SEEK_SET) < 0) src.more = false;
    }
    const int rc = analyze_on ? analyze(&src, extended, tabulate, results) : dump(&src, from, extended);
    if (src.fd >= 0) ::close(src.fd);
    if (rc) rresult_reset();
    return rc;
}
