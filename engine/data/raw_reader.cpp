#include "engine/data/raw_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
#include "engine/data/vlab_edit.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/execute.h"
#include "engine/interp/str_copy.h"
#include "engine/output/int_text.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

int poll_count = 0;

constexpr int RAW_EOF = -1;
constexpr int EBCDIC_MARK = 0x25;
constexpr int EBCDIC_TAB = 0x05;
constexpr int EBCDIC_BLANK = 0x40;
constexpr int TAB_STOP = 8;
constexpr int VERSION_EMPTY_IS_DOT = 300;
constexpr int VERSION_STRL = 1300;
constexpr int OLD_STR_MAX = 244;
constexpr int NUMBER_TEXT_MAX = 32000;

// The ASCII-to-EBCDIC table of POSIX dd (conv=ebcdic); its inverse reads
// EBCDIC records.
constexpr unsigned char ASCII_TO_EBCDIC[256] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2d, 0x2e, 0x2f, 0x16, 0x05, 0x25, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x3c, 0x3d, 0x32, 0x26, 0x18, 0x19, 0x3f, 0x27, 0x1c, 0x1d, 0x1e, 0x1f,
    0x40, 0x5a, 0x7f, 0x7b, 0x5b, 0x6c, 0x50, 0x7d, 0x4d, 0x5d, 0x5c, 0x4e, 0x6b, 0x60, 0x4b, 0x61,
    0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0x7a, 0x5e, 0x4c, 0x7e, 0x6e, 0x6f,
    0x7c, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xd1, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6,
    0xd7, 0xd8, 0xd9, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xad, 0xe0, 0xbd, 0x9a, 0x6d,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xc0, 0x4f, 0xd0, 0x5f, 0x07,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2a, 0x2b, 0x2c, 0x09, 0x0a, 0x1b,
    0x30, 0x31, 0x1a, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3a, 0x3b, 0x04, 0x14, 0x3e, 0xe1,
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x80, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e, 0x8f, 0x90, 0x6a, 0x9b, 0x9c, 0x9d, 0x9e,
    0x9f, 0xa0, 0xaa, 0xab, 0xac, 0x4a, 0xae, 0xaf, 0xb0, 0xb1, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7,
    0xb8, 0xb9, 0xba, 0xbb, 0xbc, 0xa1, 0xbe, 0xbf, 0xca, 0xcb, 0xcc, 0xcd, 0xce, 0xcf, 0xda, 0xdb,
    0xdc, 0xdd, 0xde, 0xdf, 0xea, 0xeb, 0xec, 0xed, 0xee, 0xef, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff,
};

const std::array<unsigned char, 256> &ebcdic_to_ascii() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int a = 0; a < 256; ++a) t[ASCII_TO_EBCDIC[a]] = static_cast<unsigned char>(a);
        return t;
    }();
    return table;
}

int raw_byte(RawReader *r) {
    if (r->next >= r->count) {
        if (r->closed) return RAW_EOF;
        ssize_t n;
        do {
            n = ::read(r->fd, r->block.data(), RAW_BLOCK_SIZE);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            raw_close(r);
            return RAW_EOF;
        }
        r->count = static_cast<int>(n);
        r->next = 0;
    }
    return static_cast<unsigned char>(r->block[static_cast<size_t>(r->next++)]);
}

// The next character; without EBCDIC a carriage return (alone or before a
// line feed) reads as a line feed.
int raw_getc(RawReader *r, bool ebcdic) {
    int c;
    if (!ebcdic && r->pushed != -2) {
        c = r->pushed;
        r->pushed = -2;
    } else {
        c = raw_byte(r);
    }
    if (!ebcdic && c == '\r') {
        const int d = raw_byte(r);
        if (d != '\n') r->pushed = d;
        c = '\n';
    }
    return c;
}

void set_record_end(RawReader *r, int len) {
    r->record[static_cast<size_t>(len)] = 0;
    r->record_len = len;
    r->cursor = 0;
}

void trim_blanks_in_place(std::string *s) {
    size_t b = 0, e = s->size();
    while (b < e && (*s)[b] == ' ') ++b;
    while (e > b && (*s)[e - 1] == ' ') --e;
    *s = s->substr(b, e - b);
}

// Implied decimals: a point d places from the right unless the text has one
// (or an exponent).
void insert_decimals(std::string *f, int d) {
    if (d <= 0 || f->find_first_of("DEde.") != std::string::npos) return;
    const int n = static_cast<int>(f->size());
    if (n >= d) f->insert(static_cast<size_t>(n - d), ".");
    else *f = "." + std::string(static_cast<size_t>(d - n), '0') + *f;
}

int poll() {
    break_poll(&poll_count);
    return out_break;
}

void drop_obs(int n) {
    dsa_lower_N(dsa_current, n);
    dsa_publish(dsa_current);
}

// The field of entry e from the record, into f.
void extract_field(RawReader *r, const ColumnEntry &e, std::string *f) {
    f->clear();
    const auto &tab = ebcdic_to_ascii();
    char *rec = r->record.data();
    int pos = r->cursor;
    if (pos >= r->record_len) return;
    if (e.width > 0) {
        const int n = std::min(e.width, r->record_len - pos);
        for (int k = 0; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(rec[pos + k]);
            if (e.ebcdic) c = tab[c];
            f->push_back(static_cast<char>(c));
        }
        r->cursor = pos + n;
        return;
    }
    const char blank = e.ebcdic ? static_cast<char>(EBCDIC_BLANK) : ' ';
    while (pos < r->record_len && rec[pos] == blank) ++pos;
    if (pos >= r->record_len) {
        r->cursor = pos;
        return;
    }
    if (e.ebcdic) rec[pos] = static_cast<char>(tab[static_cast<unsigned char>(rec[pos])]);
    const char q = rec[pos];
    if (q == '"' || q == '\'') {
        f->push_back('"');
        ++pos;
        for (; pos < r->record_len; ++pos) {
            if (e.ebcdic) rec[pos] = static_cast<char>(tab[static_cast<unsigned char>(rec[pos])]);
            if (rec[pos] == q) {
                ++pos;
                break;
            }
            if (static_cast<int>(f->size()) <= RAW_FREE_FIELD_MAX) f->push_back(rec[pos]);
        }
        r->cursor = pos;
        return;
    }
    const int first = pos;   // already translated above
    for (; pos < r->record_len; ++pos) {
        if (e.ebcdic && pos > first) rec[pos] = static_cast<char>(tab[static_cast<unsigned char>(rec[pos])]);
        if (rec[pos] == ' ') break;
        if (static_cast<int>(f->size()) < RAW_FREE_FIELD_MAX) f->push_back(rec[pos]);
    }
    r->cursor = pos;
}

// Stores field text f in variable v of observation i.
int store_field(const ColumnSpec *spec, const ColumnEntry &e, std::string *f, int i) {
    DsaStore *s = dsa_current;
    const StorageType t = s->typ[e.var - 1];
    if (e.format != 'S') trim_blanks_in_place(f);
    if (version_in_force < VERSION_EMPTY_IS_DOT && f->empty()) *f = ".";
    if (vartype_is_numeric(t) && f->empty()) *f = ".";
    if (e.width != 0 && e.format == 'f') {
        f->erase(std::remove(f->begin(), f->end(), ' '), f->end());
        insert_decimals(f, e.decimals);
    }
    const char *text = f->c_str();
    if (*text == '"') ++text;
    if (vartype_is_str(t)) {
        dsa_set_str(s, e.var, i, text);
    } else if (vartype_is_strl(t)) {
        const int rc = dsa_set_string_bytes(s, e.var, i, 130, static_cast<int>(std::strlen(text)) + 1, text);
        if (rc) return rc;
    } else {
        double x;
        const ValueLabel *vl = static_cast<size_t>(e.var) < spec->labels.size() ? spec->labels[static_cast<size_t>(e.var)] : nullptr;
        raw_text_to_number(f->c_str(), &x, vl, e.var, spec->automatic, i);
        dsa_set_num(s, e.var, i, x);
    }
    return 0;
}

void set_missing_from(const ColumnSpec *spec, size_t b, int i) {
    DsaStore *s = dsa_current;
    for (; b < spec->entries.size(); ++b) {
        const int v = spec->entries[b].var;
        const StorageType t = s->typ[v - 1];
        if (vartype_is_str(t)) dsa_set_str(s, v, i, "");
        else if (vartype_is_numeric(t)) dsa_set_num(s, v, i, system_missing);
    }
}

// One observation; its first record is in place.
int raw_read_obs(ParseRecord *rec, RawReader *r, ColumnSpec *spec) {
    DsaStore *s = dsa_current;
    if (int rc = dsa_add_obs(s, 1, true)) return rc;
    const int N = cur_N;
    int j = 1;
    std::string field;
    for (size_t b = 0; b < spec->entries.size(); ++b) {
        const ColumnEntry &e = spec->entries[b];
        if (int rc = poll()) {
            drop_obs(N - 1);
            return rc;
        }
        while (j < e.line) {
            if (raw_read_record(r, spec->lrecl, spec->ebcdic) != 0) {
                set_missing_from(spec, b, N);
                if (rec->has_if && !ifpgm_true(rec, N)) drop_obs(N - 1);
                error(612);
                return 0;
            }
            ++j;
        }
        int start = e.column >= 0 ? e.column : r->cursor;
        if (start > RAW_BLOCK_SIZE - e.skip) return error(611);
        start += e.skip;
        r->cursor = start;
        extract_field(r, e, &field);
        if (int rc = store_field(spec, e, &field, N)) {
            drop_obs(N - 1);
            return strl_storage_error(rc);
        }
    }
    while (j < spec->total_lines) {
        if (dct_read_line(r, false, spec->lrecl, spec->ebcdic) != 0) break;
        ++j;
    }
    if (rec->has_if && !ifpgm_true(rec, N)) drop_obs(N - 1);
    return 0;
}

}  // namespace

int raw_open(RawReader *r, const char *path, bool noisy) {
    raw_close(r);
    r->path = path;
    r->fd = ::open(path, O_RDONLY);
    if (r->fd < 0) {
        const int rc = errno == ENOENT ? 601 : 603;
        return noisy ? file_error_report(rc, path) : rc;
    }
    if (r->block.empty()) r->block.assign(RAW_BLOCK_SIZE, 0);
    if (r->record.empty()) r->record.assign(RAW_BLOCK_SIZE + 1, 0);
    r->count = 0;
    r->next = 0;
    r->pushed = -2;
    r->closed = false;
    set_record_end(r, 0);
    return 0;
}

int raw_open_named(RawReader *r, const std::string &name, bool noisy) {
    char path[PATH_BUF_SIZE];
    str_copy_bounded(path, name.c_str(), sizeof path);
    path_expand_tilde_sized(path, sizeof path, 1);
    path_complete_ext(path, sizeof path, "raw");
    return raw_open(r, path, noisy);
}

void raw_close(RawReader *r) {
    if (r->fd >= 0) ::close(r->fd);
    r->fd = -1;
    r->closed = true;
}

int raw_read_record(RawReader *r, int lrecl, bool ebcdic) {
    if (r->record.empty()) r->record.assign(RAW_BLOCK_SIZE + 1, 0);
    const int mark = ebcdic ? EBCDIC_MARK : '\n';
    int len = 0;
    char *buf = r->record.data();
    if (lrecl > 0) {
        while (len < lrecl) {
            const int c = raw_getc(r, ebcdic);
            if (c == RAW_EOF) break;
            if (c == mark) continue;
            buf[len++] = static_cast<char>(c);
        }
        set_record_end(r, len);
        return len == 0 ? 1 : 0;
    }
    int c = raw_getc(r, ebcdic);
    if (c == mark) {
        set_record_end(r, 0);
        return 0;
    }
    if (c == RAW_EOF) {
        set_record_end(r, 0);
        return 1;
    }
    const int tab = ebcdic ? EBCDIC_TAB : '\t';
    const char blank = ebcdic ? static_cast<char>(EBCDIC_BLANK) : ' ';
    for (;;) {
        if (c == tab) {
            do {
                buf[len++] = blank;
            } while (len % TAB_STOP != 0 && len < RAW_RECORD_MAX);
        } else {
            buf[len++] = static_cast<char>(c);
        }
        c = raw_getc(r, ebcdic);
        if (c == mark) {
            set_record_end(r, len);
            return 0;
        }
        if (c == RAW_EOF) {
            // A last line without a record mark is not a record.
            set_record_end(r, len);
            return 1;
        }
        if (len >= RAW_RECORD_MAX) {
            error(611);
            set_record_end(r, 0);
            raw_close(r);
            return 1;
        }
    }
}

int dct_read_line(RawReader *r, bool echo, int lrecl, bool ebcdic) {
    const int rc = raw_read_record(r, lrecl, ebcdic);
    if (rc == 0 && echo) {
        const uint8_t cls = out_class;
        out_class = OUT_TEXT;
        out_text(r->record.data());
        out_newline();
        out_class = cls;
    }
    return rc;
}

void colspec_sort(ColumnSpec *spec) {
    std::stable_sort(spec->entries.begin(), spec->entries.end(),
                     [](const ColumnEntry &a, const ColumnEntry &b) {
                         return a.line != b.line ? a.line < b.line : a.order < b.order;
                     });
    spec->labels.assign(static_cast<size_t>(cur_K) + 1, nullptr);
    for (int v = 1; v <= cur_K; ++v) {
        const char *name = dsa_var_vlabel(dsa_current, v);
        if (name && name[0]) spec->labels[static_cast<size_t>(v)] = vlab_find(name);
    }
}

int colspec_retype_by_width(int first, int width) {
    DsaStore *s = dsa_current;
    const int K = cur_K;
    if (first >= K) return 0;
    const StorageType t = s->typ[first];
    StorageType nt = t;
    if (vartype_is_numeric(t)) {
        if (width != 1) return 0;
        nt = ST_BYTE;
    } else if (vartype_is_strl(t)) {
        return 0;
    } else {
        if (width == 1) return 0;
        if (width > ST_STR_MAX) nt = version_in_force >= VERSION_STRL ? ST_STRL : static_cast<StorageType>(OLD_STR_MAX);
        else nt = static_cast<StorageType>(width);
    }
    std::vector<std::string> names;
    for (int v = first + 1; v <= K; ++v) names.emplace_back(dsa_var_name(s, v));
    dsa_keep_vars(s, first, true);
    for (const std::string &n : names)
        if (int rc = var_add(n.c_str(), nt)) return rc;
    return 0;
}

int raw_read_pass(ParseRecord *rec, RawReader *r, ColumnSpec *spec) {
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : RAW_OBS_LAST;
    const int N0 = cur_N;
    int rc = 0;
    bool ended = false;
    for (int k = 0; k < spec->first_line && !ended; ++k)
        if (raw_read_record(r, spec->lrecl, spec->ebcdic) != 0) ended = true;
    for (int g = 1; g < first && !ended; ++g) {
        if ((rc = poll()) != 0) {
            ended = true;
            break;
        }
        for (int k = 0; k < spec->total_lines; ++k)
            if (raw_read_record(r, spec->lrecl, spec->ebcdic) != 0) {
                ended = true;
                break;
            }
    }
    for (int g = first; g <= last && !ended; ++g) {
        if (raw_read_record(r, spec->lrecl, spec->ebcdic) != 0) break;
        if ((rc = raw_read_obs(rec, r, spec)) != 0) break;
    }
    raw_close(r);
    raw_write_count(cur_N - N0);
    if (cur_K == 0 && cur_N == 0) return rc;
    ds_vars_noted(cur_K);
    ds_changed_bump();
    return rc;
}

int raw_text_to_number(const char *text_in, double *out, const ValueLabel *vl, int var, bool automatic,
                       int obs) {
    *out = system_missing;
    // New codes may move a value label: with automatic it is looked up anew.
    if (automatic && var > 0) {
        const char *name = dsa_var_vlabel(dsa_current, var);
        vl = name && name[0] ? vlab_find(name) : nullptr;
    }
    std::string text(text_in, std::min<size_t>(std::strlen(text_in), NUMBER_TEXT_MAX));
    trim_blanks_in_place(&text);
    double x;
    if (!text.empty() && text[0] != '"' && text_to_double(text.c_str(), &x, true) == 0) {
        *out = x;
        return 0;
    }
    const char *key = text.c_str();
    if (*key == '"') ++key;
    if (vl && vlab_value_of_text(vl, key, &x) == 0) {
        *out = x;
        return 0;
    }
    if (automatic && var > 0 && *key) {
        char *lname = dsa_var_vlabel(dsa_current, var);
        if (lname && !lname[0]) std::snprintf(lname, DSA_LBL_SIZE, "%s", dsa_var_name(dsa_current, var));
        const int32_t code = lname && lname[0] ? vlab_append_next(lname, key) : 0;
        if (code > 0) {
            *out = code;
            return 0;
        }
    }
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    out_tagl("{bf:'");
    out_text(key);
    out_tagl("' cannot be read as a number");
    if (obs > 0 && var > 0) {
        out_text(" for ");
        out_text(dsa_var_name(dsa_current, var));
        out_text(("[" + std::to_string(obs) + "]").c_str());
    }
    out_tagl("}");
    out_newline();
    out_class = cls;
    return -1;
}

void raw_write_count(int n) {
    char num[INT_TEXT_WIDTH_MAX + 1];
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    std::string msg = std::string("(") + int_text_commas(num, 0, n) + " observation" + (n == 1 ? "" : "s") + " read)";
    out_text(msg.c_str());
    out_newline();
    out_class = cls;
}

const char DCT_DELIMS[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
const char DCT_FILE_DELIMS[] = " \"'`;,<>()=[]{}|";

const std::string &dct_next_token(DctTokens *t, const char *delims) {
    if (t->pushed) {
        t->pushed = false;
        return t->last;
    }
    t->last.clear();
    if (!t->reader) {
        t->last = tok_get(&cmd_tok, delims);
        return t->last;
    }
    for (;;) {
        while (t->pos < t->line.size() && t->line[t->pos] == ' ') ++t->pos;
        if (t->pos < t->line.size()) break;
        if (t->at_end || dct_read_line(t->reader, true, 0, false) != 0) {
            t->at_end = true;
            return t->last;
        }
        t->line = t->reader->record.data();
        t->pos = 0;
    }
    const std::string &l = t->line;
    const char c = l[t->pos];
    if (c == '`' && t->pos + 1 < l.size() && l[t->pos + 1] == '"') {
        // A compound-quoted string: its text after the mark.
        const size_t close = l.find("\"'", t->pos + 2);
        const size_t end = close == std::string::npos ? l.size() : close;
        t->last = "\"" + l.substr(t->pos + 2, end - t->pos - 2);
        t->pos = close == std::string::npos ? l.size() : close + 2;
        return t->last;
    }
    if (c == '"') {
        const size_t close = l.find('"', t->pos + 1);
        const size_t end = close == std::string::npos ? l.size() : close;
        t->last = l.substr(t->pos, end - t->pos);
        t->pos = close == std::string::npos ? l.size() : close + 1;
        return t->last;
    }
    if (std::strchr(delims, c)) {
        t->last = std::string(1, c);
        ++t->pos;
        return t->last;
    }
    const size_t b = t->pos;
    while (t->pos < l.size() && !std::strchr(delims, l[t->pos])) ++t->pos;
    t->last = l.substr(b, t->pos - b);
    return t->last;
}

void dct_unget(DctTokens *t) {
    if (!t->reader) tok_unget(&cmd_tok);
    else t->pushed = true;
}

void dct_skip_line(DctTokens *t) {
    t->pos = t->line.size();
    t->pushed = false;
}
