#include "engine/data/filefilter_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/fd_io.h"

const uint8_t FILEFILTER_ASCII_TO_EBCDIC[256] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    0x40, 0x4F, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4A, 0xE0, 0x5A, 0x5F, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x6A, 0xD0, 0xA1, 0x07,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B,
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xE1,
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x80, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
    0x9F, 0xA0, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
    0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDA, 0xDB,
    0xDC, 0xDD, 0xDE, 0xDF, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

namespace {

constexpr int SEQ_MAX = 1023;
constexpr int READ_BLOCK = 3072;
constexpr int TABLE_SIZE = 256;

// ASCII to the alternate EBCDIC set: the IBM table of the POSIX dd
// utility's conv=ibm (not a permutation, so it has no way back).
const uint8_t ASCII_TO_ALT_EBCDIC[TABLE_SIZE] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xAD, 0xE0, 0xBD, 0x5F, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1, 0x07,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B,
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xE1,
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x80, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
    0x9F, 0xA0, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
    0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDA, 0xDB,
    0xDC, 0xDD, 0xDE, 0xDF, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// The last results, kept between runs.
double last_occurrences = 0, last_bytes_from = 0, last_bytes_to = 0;

const char CONVERSIONS[] = "ascii2ebcdic, ascii2altebcdic, or ebcdic2ascii";

int escape_error(const std::string &text) {
    out_class = OUT_ERROR;
    out_apply_class();
    out_newline();
    out_text(text.c_str());
    out_newline();
    return 198;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper_hex(char c) { return is_digit(c) || (c >= 'A' && c <= 'F'); }
bool is_hex_any(char c) { return is_upper_hex(c) || (c >= 'a' && c <= 'f'); }

int hex_value(char c) { return is_digit(c) ? c - '0' : c - 'A' + 10; }

struct Letter {
    const char *code;
    const char *bytes;
};
const Letter LETTERS[] = {{"BS", "\\"}, {"LQ", "`"}, {"RQ", "'"}, {"Q", "\""},  {"M", "\r"},  {"r", "\r"},
                          {"U", "\n"},  {"n", "\n"}, {"t", "\t"}, {"W", "\r\n"}, {"$", "$"}};

// Writes every byte through to fd; false on a short write.
bool write_all(int fd, const char *p, size_t n) {
    return n == 0 || fd_write_all(fd, p, static_cast<int>(n)) == static_cast<int>(n);
}

struct Files {
    int in = -1, out = -1;
    ~Files() {
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
    }
};

// 0, or -1 on a read failure. occurrences counts changed bytes.
int convert(const Files &f, const uint8_t *table, double *occurrences) {
    std::vector<char> buf(READ_BLOCK);
    for (;;) {
        const int n = fd_read_all(f.in, buf.data(), READ_BLOCK);
        if (n < 0) return -1;
        if (n == 0) return 0;
        for (int i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(buf[static_cast<size_t>(i)]);
            const uint8_t to = table[b];
            if (to != b) ++*occurrences;
            buf[static_cast<size_t>(i)] = static_cast<char>(to);
        }
        write_all(f.out, buf.data(), static_cast<size_t>(n));
        if (n < READ_BLOCK) return 0;
    }
}

// Left-to-right, non-overlapping replacement; bytes that could begin a
// match are carried into the next read.
int substitute(const Files &f, const std::string &from, const std::string &to, double *occurrences) {
    std::string held;
    std::string out;
    std::vector<char> buf(READ_BLOCK);
    bool at_end = false;
    while (!at_end) {
        const int n = fd_read_all(f.in, buf.data(), READ_BLOCK);
        if (n < 0) return -1;
        at_end = n < READ_BLOCK;
        held.append(buf.data(), static_cast<size_t>(n));
        size_t pos = 0;
        out.clear();
        for (;;) {
            const size_t hit = from.empty() ? std::string::npos : held.find(from, pos);
            if (hit == std::string::npos) break;
            out.append(held, pos, hit - pos);
            out += to;
            ++*occurrences;
            pos = hit + from.size();
        }
        // Keep what might be the start of a match cut by the read.
        size_t keep_from = held.size();
        if (!at_end && !from.empty()) {
            const size_t tail = from.size() - 1;
            keep_from = held.size() - std::min(tail, held.size() - pos);
        }
        out.append(held, pos, keep_from - pos);
        held.erase(0, keep_from);
        write_all(f.out, out.data(), out.size());
    }
    return 0;
}

bool same_file(const char *a, const char *b) {
    struct stat sa, sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void post(double occ, double from, double to) {
    last_occurrences = occ;
    last_bytes_from = from;
    last_bytes_to = to;
    rresult_set_scalar("occurrences", occ, 0);
    rresult_set_scalar("bytes_from", from, 0);
    rresult_set_scalar("bytes_to", to, 0);
}

}  // namespace

int filefilter_unescape(std::string *text) {
    std::string &s = *text;
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '\\') {
            ++i;
            continue;
        }
        const std::string rest = s.substr(i + 1);
        std::string bytes;
        size_t used = 0;
        if (rest.size() >= 4 && is_digit(rest[0]) && is_digit(rest[1]) && is_digit(rest[2]) && rest[3] == 'd') {
            const int v = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
            if (v > 255) return escape_error("Ascii code " + rest.substr(0, 3) + " is out of range [0...255]");
            bytes.assign(1, static_cast<char>(v));
            used = 4;
        } else if (rest.size() >= 3 && is_hex_any(rest[0]) && is_hex_any(rest[1]) && rest[2] == 'h') {
            if (!is_upper_hex(rest[0]) || !is_upper_hex(rest[1]))
                return escape_error(
                    "Unresolved backslash sequence.\nNo lowercase letters are allowed in hexidecimal codes.");
            bytes.assign(1, static_cast<char>(hex_value(rest[0]) * 16 + hex_value(rest[1])));
            used = 3;
        } else {
            for (const Letter &l : LETTERS)
                if (rest.compare(0, std::strlen(l.code), l.code) == 0) {
                    bytes = l.bytes;
                    used = std::strlen(l.code);
                    break;
                }
            if (!used) {
                if (!rest.empty() && rest[0] >= 'A' && rest[0] <= 'Z')
                    return escape_error("Unresolved backslash sequence.\nUse '\\BS' to represent a backslash character.");
                return escape_error(
                    "Unresolved backslash escape sequence.\nUse '\\BS' to represent a backslash character.");
            }
        }
        s.replace(i, used + 1, bytes);
        i += bytes.size();
    }
    return 0;
}

int filefilter_cmd(int /*mode*/) {
    std::vector<char> oldname(TOK_FILENAME_MAX + 1), newname(TOK_FILENAME_MAX + 1);
    if (int rc = tok_get_filename(&cmd_tok, oldname.data())) return error(rc);
    if (int rc = tok_get_filename(&cmd_tok, newname.data())) return error(rc);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    const bool a2e = opt_switch(t, rec, "ascii2ebcdic", 12, 0) == 1;
    const bool a2alt = opt_switch(t, rec, "ascii2altebcdic", 15, 0) == 1;
    const bool e2a = opt_switch(t, rec, "ebcdic2ascii", 12, 0) == 1;
    const int nconv = (a2e ? 1 : 0) + (a2alt ? 1 : 0) + (e2a ? 1 : 0);
    if (nconv > 1) return err_line((std::string("only one of ") + CONVERSIONS + " is allowed").c_str(), 198);
    char from_buf[SEQ_MAX + 1] = "", to_buf[SEQ_MAX + 1] = "";
    opt_text(t, rec, "from", 1, from_buf, sizeof from_buf);
    const bool has_from = opt_last_index > 0;
    opt_text(t, rec, "to", 1, to_buf, sizeof to_buf);
    const bool has_to = opt_last_index > 0;
    std::string from = from_buf, to = to_buf;
    if (nconv) {
        if (!from.empty()) return err_line((std::string("from() not allowed with ") + CONVERSIONS).c_str(), 198);
        if (!to.empty()) return err_line((std::string("to() not allowed with ") + CONVERSIONS).c_str(), 198);
    } else {
        if (!has_from) return err_line("from() required", 198);
        if (!has_to) return err_line("to() required", 198);
        if (int rc = filefilter_unescape(&from)) return rc;
        if (int rc = filefilter_unescape(&to)) return rc;
        // A NUL ends a sequence.
        from.resize(std::strlen(from.c_str()));
        to.resize(std::strlen(to.c_str()));
    }
    const bool replace = opt_switch(t, rec, "replace", 1, 0) == 1;
    if (int rc = opt_check_leftover(t, rec)) return rc;

    const char *oldp = oldname.data(), *newp = newname.data();
    if (!file_exists(oldp)) return file_error_report(601, oldp);
    const bool new_exists = file_exists(newp) != 0;
    if (!replace && new_exists) return file_error_report(602, newp);
    // The output must not be the input under another name: deleting it
    // first would destroy the data.
    if (std::strcmp(oldp, newp) == 0 || (new_exists && same_file(oldp, newp))) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_newline();
        out_text((std::string(oldp) + " and " + newp + " must be different.").c_str());
        out_newline();
        return 602;
    }
    if (new_exists) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_text((std::string("(file ") + newp + " was replaced)").c_str());
        out_newline();
        ::unlink(newp);
    }
    if (!nconv && from.empty()) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_text("(from() option is empty, therefore whole operation is irrelevant;");
        out_newline();
        out_text(" input file will be copied to output file)");
        out_newline();
    }
    Files f;
    f.in = ::open(oldp, O_RDONLY | O_CLOEXEC);
    if (f.in < 0) return file_error_report(603, oldp);
    f.out = ::open(newp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (f.out < 0) return file_error_report(603, newp);
    rresult_reset();
    double occurrences = 0;
    int rc;
    if (nconv) {
        std::array<uint8_t, TABLE_SIZE> back{};
        const uint8_t *table = a2e ? FILEFILTER_ASCII_TO_EBCDIC : ASCII_TO_ALT_EBCDIC;
        if (e2a) {
            for (int i = 0; i < TABLE_SIZE; ++i) back[FILEFILTER_ASCII_TO_EBCDIC[i]] = static_cast<uint8_t>(i);
            table = back.data();
        }
        rc = convert(f, table, &occurrences);
    } else {
        rc = substitute(f, from, to, &occurrences);
    }
    const double nfrom = nconv ? TABLE_SIZE : static_cast<double>(from.size());
    const double nto = nconv ? TABLE_SIZE : static_cast<double>(to.size());
    if (rc) {
        ::close(f.out);
        f.out = -1;
        ::unlink(newp);
        post(0, nconv ? 0 : nfrom, nconv ? 0 : nto);
        return 692;
    }
    post(occurrences, nfrom, nto);
    return 0;
}
