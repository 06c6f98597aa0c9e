#include "engine/data/insheet_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/type_fit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/int_text.h"
#include "engine/system/user_name.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

int poll_count = 0;

constexpr int SHEET_EOF = 1000;
constexpr int SHEET_READ_ERROR = 1001;
// Column type codes: 1 byte .. 5 double, STRING_BASE + w a str<w>.
constexpr int CODE_BYTE = 1;
constexpr int CODE_DOUBLE = 5;
constexpr int STRING_BASE = 6;
constexpr int HEADER_TEXT_MAX = 320;
constexpr int NAME_COLLECT_MAX = 80;
constexpr int OLD_NAME_MAX = 8;
constexpr int VERSION_LONG_NAMES = 700;
constexpr int VERSION_LONG_STRINGS = 1300;
constexpr int READ_CHUNK = 1 << 20;

struct Sheet {
    const char *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    int last = '\n';
    long long lines = 0;
    char delim = '\t';
    int field_max = SHEET_FIELD_MAX;
    bool eor = false, eoi = false, input_ended = false, line_ended = false;
    bool phantom = false;  // the field came from an input with nothing left
    std::string field;
    size_t field_len = 0;
};

// The next character with line ends made line feeds; after a line feed,
// blanks and further line feeds are passed over so that empty lines and
// leading blanks never reach a field.
int sheet_getc(Sheet *s) {
    for (;;) {
        if (s->pos >= s->size) return SHEET_EOF;
        int c = static_cast<unsigned char>(s->data[s->pos++]);
        if (c == '\r') {
            if (s->pos < s->size && s->data[s->pos] == '\n') ++s->pos;
            c = '\n';
        }
        if (s->last == '\n' && (c == ' ' || c == '\n')) {
            if (c == '\n') ++s->lines;
            continue;
        }
        if (c == '\n') ++s->lines;
        s->last = c;
        return c;
    }
}

// The start of the first line holding something besides blanks, tabs and
// commas; 612 when there is none.
int sheet_skip_start(Sheet *s) {
    size_t line_start = 0;
    s->lines = 0;
    // CR LF and LF CR are one line end; a repeated character counts again.
    int open_end = 0;
    for (size_t i = 0; i < s->size; ++i) {
        const char c = s->data[i];
        if (c == '\n' || c == '\r') {
            if (open_end && open_end != c) {
                open_end = 0;
            } else {
                ++s->lines;
                open_end = c;
            }
            line_start = i + 1;
            continue;
        }
        open_end = 0;
        if (c == ' ' || c == '\t' || c == ',') continue;
        s->pos = line_start;
        s->last = '\n';
        s->eor = s->eoi = s->input_ended = s->line_ended = s->phantom = false;
        return 0;
    }
    s->pos = 0;
    return error(612);
}

bool is_blank(char c) { return c == ' '; }

// A field as a number. Plain decimal texts (digits, a sign, a point, an
// exponent) are converted directly, correctly rounded as the general
// reader would; everything else goes through it.
bool field_number(const std::string &t, double *x, bool allow_missing) {
    const char *b = t.data(), *e = b + t.size();
    bool plain = !t.empty() && ((*b >= '0' && *b <= '9') || *b == '-' || *b == '.');
    for (const char *p = b; plain && p < e; ++p)
        plain = (*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+' || *p == 'e' || *p == 'E';
    if (plain && !(t.size() == 1 && *b == '.')) {
        double v;
        const auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc() && r.ptr == e) {
            *x = v;
            return true;
        }
    }
    return text_to_double(t.c_str(), x, allow_missing) == 0;
}

// One field into s->field, with the row and input flags.
int sheet_read_field(Sheet *s) {
    s->field.clear();
    s->field_len = 0;
    s->eor = false;
    s->phantom = false;
    if (s->input_ended) {
        s->eor = s->eoi = s->phantom = true;
        return 0;
    }
    if (int rc = (break_poll(&poll_count), out_break)) return rc;
    bool in_quotes = false, quoted = false, any = false;
    const auto keep = [s](int c) {
        ++s->field_len;
        if (static_cast<int>(s->field.size()) < s->field_max) s->field.push_back(static_cast<char>(c));
    };
    for (;;) {
        const int c = sheet_getc(s);
        if (c == SHEET_EOF) {
            if (s->line_ended && !any) {
                s->eor = s->eoi = s->phantom = true;
            } else {
                s->eor = true;
                s->input_ended = true;
            }
            break;
        }
        if (c == SHEET_READ_ERROR) {
            s->eor = s->eoi = true;
            return error(691);
        }
        any = true;
        s->line_ended = false;
        if (c == '"') {
            if (!in_quotes) {
                in_quotes = true;
                quoted = true;
                s->field.clear();
                s->field_len = 0;
            } else if (s->pos < s->size && s->data[s->pos] == '"') {
                // A doubled quote inside quotes is one literal quote.
                ++s->pos;
                keep('"');
            } else {
                in_quotes = false;
            }
            continue;
        }
        if (in_quotes) {
            keep(c == '\n' ? ' ' : c);
            continue;
        }
        if (c == '\n') {
            s->eor = true;
            s->line_ended = true;
            break;
        }
        if (c == s->delim) break;
        keep(c);
    }
    if (!quoted) {
        size_t b = 0, e = s->field.size();
        while (b < e && is_blank(s->field[b])) ++b;
        while (e > b && is_blank(s->field[e - 1])) --e;
        s->field = s->field.substr(b, e - b);
    }
    return 0;
}

// Per-column findings of a scan.
struct ColumnScan {
    int code = CODE_BYTE;
    int maxlen = 0;
};

bool skipped_text(const std::string &t) {
    return t.empty() || t == "." || (t.size() == 2 && t[0] == '.' && t[1] >= 'a' && t[1] <= 'z');
}

int numeric_code(double x, bool want_double) {
    const StorageType t = storage_type_for_value(ST_BYTE, x);
    switch (t) {
        case ST_BYTE: return 1;
        case ST_INT: return 2;
        case ST_LONG: return 3;
        case ST_FLOAT: return want_double ? CODE_DOUBLE : 4;
        default: return CODE_DOUBLE;
    }
}

void scan_field(ColumnScan *c, const Sheet &s, bool want_double) {
    if (skipped_text(s.field)) return;
    const int len = static_cast<int>(std::min<size_t>(s.field_len, SHEET_FIELD_MAX));
    c->maxlen = std::max(c->maxlen, len);
    double x = 0;
    const bool number = field_number(s.field, &x, false);
    if (c->code < STRING_BASE && !number) c->code = c->maxlen + STRING_BASE;
    const int cand = c->code < STRING_BASE ? numeric_code(x, want_double) : len + STRING_BASE;
    c->code = std::max(c->code, cand);
}

// Folds one scan into another: scans combine by maxima.
void merge_scan(ColumnScan *into, const ColumnScan &from) {
    const bool string = into->code >= STRING_BASE || from.code >= STRING_BASE;
    into->maxlen = std::max(into->maxlen, from.maxlen);
    into->code = string ? STRING_BASE + std::max(1, into->maxlen) : std::max(into->code, from.code);
}

struct Shape {
    int cols = 0;
    int rows = 0;
    std::vector<ColumnScan> first_row, rest;
    std::vector<std::string> header;
};

// One pass over the file: the column and row counts, the type scan of the
// first row and of the others, and the first row's texts.
int sheet_scan(Sheet *s, Shape *sh, bool want_double) {
    if (int rc = sheet_skip_start(s)) return rc;
    int in_row = 0;
    bool first = true;
    for (;;) {
        if (int rc = sheet_read_field(s)) return rc;
        if (s->phantom && in_row == 0) break;
        ++in_row;
        if (in_row >= maxvar) return error(103);
        auto &scan = first ? sh->first_row : sh->rest;
        if (static_cast<int>(scan.size()) < in_row) scan.resize(static_cast<size_t>(in_row));
        scan_field(&scan[static_cast<size_t>(in_row) - 1], *s, want_double);
        if (first) sh->header.push_back(s->field.substr(0, HEADER_TEXT_MAX));
        if (s->eor) {
            sh->cols = std::max(sh->cols, in_row);
            ++sh->rows;
            in_row = 0;
            first = false;
        }
        if (s->eoi) break;
    }
    sh->first_row.resize(static_cast<size_t>(sh->cols));
    sh->rest.resize(static_cast<size_t>(sh->cols));
    return 0;
}

// Counts commas and tabs outside quotes on the line from pos; pos moves past it.
void count_line(Sheet &s, size_t *pos, int *commas, int *tabs) {
    bool q = false;
    *commas = *tabs = 0;
    size_t i = *pos;
    for (; i < s.size; ++i) {
        const char c = s.data[i];
        if (c == '\n' || c == '\r') break;
        if (c == '"') q = !q;
        else if (!q && c == ',') ++*commas;
        else if (!q && c == '\t') ++*tabs;
    }
    if (i < s.size && s.data[i] == '\r') ++i;
    if (i < s.size && s.data[i] == '\n') ++i;
    *pos = i;
    // The error report names the line reached.
    ++s.lines;
}

int detect_delimiter(Sheet *s) {
    size_t pos = s->pos;
    int c0, t0;
    count_line(*s, &pos, &c0, &t0);
    if (c0 == 0) {
        s->delim = '\t';
        return 0;
    }
    if (t0 == 0) {
        s->delim = ',';
        return 0;
    }
    for (;;) {
        int c, t;
        if (pos >= s->size) {
            c = t = 0;
        } else {
            count_line(*s, &pos, &c, &t);
        }
        if (c == c0 && t != t0) { s->delim = ','; return 0; }
        if (c != c0 && t == t0) { s->delim = '\t'; return 0; }
        if (c != c0 && t != t0) return error(615);
        if (pos >= s->size) return error(615);
    }
}

// An ASCII text keeps lower-case letters, digits and '_' (capitals made
// lower case unless keep_case) after leading digits and blanks; other texts
// keep their letters as written, digits, underscores and non-ASCII bytes
// after leading digits and white space.
void make_name(std::string *out, const char *text, bool keep_case) {
    out->clear();
    bool ascii = true;
    for (const char *p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) ascii = false;
    const char *p = text;
    while (*p && ((*p >= '0' && *p <= '9') || *p == ' ' || (!ascii && (*p == '\t' || *p == '\n'))))
        ++p;
    for (; *p && static_cast<int>(out->size()) < NAME_COLLECT_MAX; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= '0' && c <= '9') || c == '_' || (c >= 'a' && c <= 'z')) out->push_back(static_cast<char>(c));
        else if (c >= 'A' && c <= 'Z') out->push_back(keep_case || !ascii ? static_cast<char>(c) : static_cast<char>(c - 'A' + 'a'));
        else if (!ascii && c >= 0x80) out->push_back(static_cast<char>(c));
    }
    // Cut to the name limit without splitting a UTF-8 character.
    int chars = 0;
    size_t i = 0;
    for (; i < out->size(); ++i) {
        if ((static_cast<unsigned char>((*out)[i]) & 0xC0) != 0x80) {
            if (chars == VAR_NAME_MAX_CHARS) break;
            ++chars;
        }
    }
    out->resize(i);
}

int add_column_var(int a, const std::string &cand_in, StorageType type, bool keep_case) {
    char dflt[24];
    std::snprintf(dflt, sizeof dflt, "v%d", a);
    std::string cand = cand_in;
    if (version_in_force < VERSION_LONG_NAMES && cand.size() > OLD_NAME_MAX) cand.resize(OLD_NAME_MAX);
    const std::string label = cand;
    std::string name;
    make_name(&name, cand.c_str(), keep_case);
    if (name.empty() || name_check(name.c_str(), false) != 0) name = dflt;
    if (var_find(name.c_str()) > 0) {
        name = dflt;
        for (int k = 1; var_find(name.c_str()) > 0; ++k) {
            if (k > maxvar) return error(9263);
            name = "v" + std::to_string(k);
        }
    }
    if (int rc = var_add(name.c_str(), type)) return rc;
    if (name != label) var_label_set(cur_K, label.c_str(), nullptr);
    return 0;
}

StorageType code_type(int code) {
    static constexpr StorageType NUMERIC[] = {ST_BYTE, ST_INT, ST_LONG, ST_FLOAT, ST_DOUBLE};
    if (code < STRING_BASE) return NUMERIC[code - 1];
    return static_cast<StorageType>(std::min(code - STRING_BASE, static_cast<int>(ST_STR_MAX)));
}

int read_rows(Sheet *s, const Shape &sh, bool names_row, bool *started) {
    if (int rc = sheet_skip_start(s)) return rc;
    if (names_row)
        for (;;) {
            if (int rc = sheet_read_field(s)) return rc;
            if (s->eor || s->eoi) break;
        }
    *started = true;
    DsaStore *st = dsa_current;
    if (s->eoi) return 0;
    std::vector<StorageType> types(static_cast<size_t>(sh.cols));
    for (int a = 0; a < sh.cols; ++a) types[static_cast<size_t>(a)] = st->typ[a];
    // Room for all rows at once; the store is cut to what was read.
    if (sh.rows > 0)
        if (int rc = dsa_add_obs(st, sh.rows, false)) return rc;
    int obs = 0;
    for (;;) {
        if (obs >= sh.rows) {
            if (int rc = dsa_add_obs(st, 1, false)) return rc;
        }
        const int i = obs + 1;
        bool ended = false, nothing = false;
        for (int a = 0; a < sh.cols; ++a) {
            if (ended) {
                s->field.clear();
            } else {
                if (int rc = sheet_read_field(s)) {
                    dsa_lower_N(st, obs);
                    dsa_publish(st);
                    return rc;
                }
                if (a == 0 && s->phantom) {
                    nothing = true;
                    break;
                }
                ended = s->eor;
            }
            const int v = a + 1;
            const StorageType t = types[static_cast<size_t>(a)];
            if (vartype_is_str(t)) {
                dsa_set_str(st, v, i, s->field.c_str());
            } else {
                double x = system_missing;
                if (!s->field.empty() && !field_number(s->field, &x, true)) x = system_missing;
                dsa_set_num(st, v, i, x);
            }
        }
        if (nothing) break;
        ++obs;
        // Fields past the last column of a longer row belong to no column.
        while (!ended && !s->eoi) {
            if (int rc = sheet_read_field(s)) {
                dsa_lower_N(st, obs);
                dsa_publish(st);
                return rc;
            }
            ended = s->eor;
        }
        if (s->eoi) break;
    }
    dsa_lower_N(st, obs);
    dsa_publish(st);
    return 0;
}

int error_message(const char *msg, int rc) {
    const uint8_t cls = out_class;
    out_class = OUT_ERROR;
    out_text(msg);
    out_newline();
    out_class = cls;
    return rc;
}

int read_file(const char *path, std::string *out) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return file_error_report(errno == ENOENT ? 601 : 603, path);
    std::vector<char> buf(READ_CHUNK);
    for (;;) {
        const ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return error(691);
        }
        if (n == 0) break;
        out->append(buf.data(), static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}

int insheet_run() {
    ParseRecord *rec = &cmd_parse;
    opt_clear_data(&cmd_tok);
    if (cur_N > 0 || cur_K > 0) return error(18);
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 0;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    // The names typed are taken, the variables made later in their place.
    std::vector<std::string> user_names;
    for (int v = 1; v <= cur_K; ++v) {
        if (dsa_current->typ[v - 1] != default_storage_type) {
            dsa_keep_vars(dsa_current, 0, true);
            return error_message("may not specify variable types", 198);
        }
        user_names.emplace_back(dsa_var_name(dsa_current, v));
    }
    Tokenizer *t = &cmd_tok;
    const bool tab = opt_switch(t, rec, "tab", 1, 0) == 1;
    const bool comma = opt_switch(t, rec, "comma", 1, 0) == 1;
    const bool keep_case = opt_switch(t, rec, "case", 1, 0) == 1;
    char delim_text[PARSE_USING_SIZE] = "";
    opt_text(t, rec, "delimiter", 5, delim_text, sizeof delim_text);
    const int names_sw = opt_switch(t, rec, "names", 1, 3);
    const bool want_double =
        opt_switch(t, rec, "double", 1, default_storage_type == ST_DOUBLE ? 1 : 0) == 1;
    opt_switch(t, rec, "clear", 5, 0);
    const auto drop_typed = [] { dsa_keep_vars(dsa_current, 0, true); };
    if (int rc = opt_check_leftover(t, rec)) {
        drop_typed();
        return rc;
    }
    const char *conflict = nullptr;
    if (tab && comma) conflict = "both tab and comma not allowed";
    else if (tab && delim_text[0]) conflict = "both tab and delimiter() not allowed";
    else if (comma && delim_text[0]) conflict = "both comma and delimiter() not allowed";
    else if (names_sw == 0 && keep_case) conflict = "both nonames and case not allowed";
    if (conflict) {
        drop_typed();
        return error_message(conflict, 198);
    }

    parse_using_path_complete(rec, "raw");
    std::string bytes;
    if (int rc = read_file(rec->using_name, &bytes)) {
        drop_typed();
        return rc;
    }
    drop_typed();
    Sheet s;
    s.data = bytes.data();
    s.size = bytes.size();
    s.field_max = version_in_force < VERSION_LONG_STRINGS ? SHEET_FIELD_MAX_OLD : SHEET_FIELD_MAX;
    bool started = false;
    int rc = sheet_skip_start(&s);
    if (rc) return rc;
    Shape sh;
    bool names_row = names_sw == 1;
    if (tab) s.delim = '\t';
    else if (comma) s.delim = ',';
    else if (delim_text[0]) s.delim = delim_text[0];
    else rc = detect_delimiter(&s);
    if (!rc) rc = sheet_scan(&s, &sh, want_double);
    if (!rc) {
        const int n = static_cast<int>(user_names.size());
        if (n > 0 && n > sh.cols) rc = error(103);
        else if (n > 0 && n < sh.cols) rc = error(102);
    }
    if (!rc) {
        std::vector<ColumnScan> full = sh.rest;
        for (int a = 0; a < sh.cols; ++a) merge_scan(&full[static_cast<size_t>(a)], sh.first_row[static_cast<size_t>(a)]);
        if (names_sw == 3) {
            for (int a = 0; a < sh.cols && !names_row; ++a)
                if (sh.rest[static_cast<size_t>(a)].code < STRING_BASE && full[static_cast<size_t>(a)].code >= STRING_BASE)
                    names_row = true;
            if (names_row && !user_names.empty()) {
                const uint8_t cls = out_class;
                out_class = OUT_TEXT;
                out_text("(note: variable names in file ignored)");
                out_newline();
                out_class = cls;
            }
        }
        const std::vector<ColumnScan> &codes = names_row ? sh.rest : full;
        if (names_row) --sh.rows;
        for (int a = 1; a <= sh.cols && !rc; ++a) {
            std::string cand;
            if (!user_names.empty()) cand = user_names[static_cast<size_t>(a) - 1];
            else if (names_row && a <= static_cast<int>(sh.header.size())) cand = sh.header[static_cast<size_t>(a) - 1];
            else cand = "v" + std::to_string(a);
            const int code = codes[static_cast<size_t>(a) - 1].code;
            rc = add_column_var(a, cand, code_type(code), keep_case);
            if (!rc) rc = (break_poll(&poll_count), out_break);
        }
        if (!rc) rc = read_rows(&s, sh, names_row, &started);
    }
    if (rc) {
        if (rc != 1 && !out_break) {
            char num[INT_TEXT_WIDTH_MAX + 1];
            const uint8_t cls = out_class;
            out_class = OUT_ERROR;
            out_text("error in line ");
            out_text(int_text_commas(num, 0, static_cast<int>(std::min<long long>(s.lines, INT32_MAX))));
            out_text(" of file");
            out_newline();
            out_class = cls;
        }
        if (cur_N == 0 || !started) {
            dataset_clear(false);
        } else {
            ds_vars_brought_in();
            ds_vars_noted(cur_K);
            ds_changed_bump();
        }
        return rc;
    }
    ds_vars_brought_in();
    ds_changed_bump();
    ds_vars_noted(cur_K);
    char num[INT_TEXT_WIDTH_MAX + 1];
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    std::string msg = "(" + std::to_string(cur_K) + " var" + (cur_K > 1 ? "s" : "") + ", " +
                      int_text_commas(num, 0, cur_N) + " obs)";
    out_text(msg.c_str());
    out_newline();
    out_class = cls;
    return 0;
}

}  // namespace

int text_to_varname(char *text, bool keep_case) {
    std::string name;
    make_name(&name, text, keep_case);
    std::memcpy(text, name.c_str(), name.size() + 1);
    return !name.empty() && name_check(text, false) == 0 ? 1 : 0;
}

int insheet_cmd(int /*mode*/) { return insheet_run(); }
