#include "engine/data/checksum_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"

namespace {

constexpr uint32_t CRC_POLY = 0x04C11DB7u;
constexpr size_t READ_BLOCK = 16384;
constexpr uint32_t SUM_VERSION = 1;
// Side files are short; one of this many bytes or more is not one.
constexpr size_t SUM_FILE_MAX = 100;

// MSB-first table of the POSIX cksum CRC.
constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ CRC_POLY : c << 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_table();

inline uint32_t crc_byte(uint32_t crc, unsigned char b) {
    return (crc << 8) ^ kCrcTable[((crc >> 24) ^ b) & 0xFF];
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads a side file: 0 with its three numbers, 1 cannot open, 692, 616.
int read_side_file(const std::string &path, bool noisy, uint32_t v[3]) {
    Fd f{::open(path.c_str(), O_RDONLY)};
    if (f.fd < 0) return 1;
    char buf[SUM_FILE_MAX + 1];
    ssize_t n = ::read(f.fd, buf, SUM_FILE_MAX);
    if (n < 0 || static_cast<size_t>(n) >= SUM_FILE_MAX) {
        if (noisy) {
            out_error("error reading file ");
            out_text(path.c_str());
            out_newline();
        }
        return 692;
    }
    buf[n] = '\0';
    unsigned long a, b, c;
    char extra;
    if (std::sscanf(buf, "%lu %lu %lu %c", &a, &b, &c, &extra) != 3) {
        if (noisy) {
            out_error("wrong number of values in checksum file");
            out_newline();
        }
        return 616;
    }
    v[0] = static_cast<uint32_t>(a);
    v[1] = static_cast<uint32_t>(b);
    v[2] = static_cast<uint32_t>(c);
    return 0;
}

int compare_with(const uint32_t v[3], const char *local, bool noisy) {
    uint32_t crc, len;
    if (checksum_file(local, &crc, &len)) return 639;
    if (v[0] != SUM_VERSION || (v[1] == len && v[2] == crc)) return 0;
    if (noisy) {
        out_error("file transmission error (checksums do not match)");
        out_newline();
    }
    return 639;
}

void split_path(const char *name, std::string *dir, std::string *base) {
    std::string s = name;
    size_t slash = s.rfind('/');
    if (slash == std::string::npos) {
        dir->clear();
        *base = s;
    } else {
        *dir = s.substr(0, slash + 1);
        *base = s.substr(slash + 1);
    }
}

// Opens path for writing the side file; without replace an existing file
// is 602. Returns the descriptor or the negated, reported code.
int open_for_write(const char *path, bool replace) {
    int flags = O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL);
    int fd = ::open(path, flags, 0666);
    if (fd >= 0) return fd;
    return -file_error_report(errno == EEXIST ? 602 : 603, path);
}

}  // namespace

int checksum_file(const char *path, uint32_t *crc_out, uint32_t *length_out) {
    Fd f{::open(path, O_RDONLY)};
    if (f.fd < 0) return 601;
    uint32_t crc = 0, len = 0;
    unsigned char buf[READ_BLOCK];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) return 692;
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i) crc = crc_byte(crc, buf[i]);
        len += static_cast<uint32_t>(n);
    }
    for (uint32_t rest = len; rest != 0; rest >>= 8) crc = crc_byte(crc, rest & 0xFF);
    *crc_out = ~crc;
    *length_out = len;
    return 0;
}

int checksum_verify(const char *name, const char *local, bool noisy) {
    std::string dir, base;
    split_path(name, &dir, &base);
    uint32_t v[3];
    int rc = read_side_file(dir + base + ".sum", noisy, v);
    if (rc == 1) return checksum_verify_stem(name, local, noisy);
    if (rc) return rc;
    return compare_with(v, local, noisy);
}

int checksum_verify_stem(const char *name, const char *local, bool noisy) {
    std::string dir, base;
    split_path(name, &dir, &base);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos) {
        base += ".sum";
    } else {
        if (base.compare(dot, std::string::npos, ".sum") == 0) return 0;
        base = base.substr(0, dot) + ".sum";
    }
    uint32_t v[3];
    int rc = read_side_file(dir + base, noisy, v);
    if (rc == 1) return 0;
    if (rc) return rc;
    return compare_with(v, local, noisy);
}

int checksum_cmd(int) {
    TokenPos at;
    tok_save_pos(&cmd_tok, &at);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "using") != 0) {
        tok_restore_pos(&cmd_tok, &at);
        tok_push_back(&cmd_tok, "using");
    } else {
        tok_unget(&cmd_tok);
    }
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_REQUIRED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    char saving[PATH_BUF_SIZE] = "";
    const int saving_kind = opt_saving(&cmd_tok, rec, 2, saving, true);
    const int save = opt_switch(&cmd_tok, rec, "save", 4, 0);
    const int replace = save ? opt_switch(&cmd_tok, rec, "replace", 7, 0) : 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    std::string path = rec->using_name;
    uint32_t crc, len;
    if (int rc = checksum_file(path.c_str(), &crc, &len)) {
        if (rc == 601) return file_error_report(601, path.c_str());
        out_error("error reading file ");
        out_text(path.c_str());
        out_newline();
        return rc;
    }
    if (save || saving_kind) {
        std::string target;
        bool rep;
        if (saving_kind) {
            target = saving;
            rep = saving_kind == 2;
        } else {
            std::string dir, base;
            split_path(path.c_str(), &dir, &base);
            size_t dot = base.rfind('.');
            if (dot != std::string::npos) base.resize(dot);
            target = base + ".sum";
            rep = replace != 0;
        }
        int fd = open_for_write(target.c_str(), rep);
        if (fd < 0) return -fd;
        Fd f{fd};
        char line[64];
        int n = std::snprintf(line, sizeof line, "%u %u %u\n", SUM_VERSION, len, crc);
        if (::write(f.fd, line, static_cast<size_t>(n)) != n) return file_error_report(693, target.c_str());
        return 0;
    }
    char msg[PATH_BUF_SIZE + 64];
    std::snprintf(msg, sizeof msg, "Checksum for %s = %u, size = %u", path.c_str(), crc, len);
    out_class = OUT_RESULT;
    out_text(msg);
    out_newline();
    rresult_clear();
    rresult_set_scalar("version", SUM_VERSION, 0);
    rresult_set_scalar("filelen", len, 0);
    rresult_set_scalar("checksum", crc, 0);
    return 0;
}
