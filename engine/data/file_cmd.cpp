#include "engine/data/file_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_directives.h"
#include "engine/data/file_handles.h"
#include "engine/data/file_services.h"
#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

constexpr double SEEK_MAX = 2147483647.0;
constexpr int CREATE_MODE = 0666;   // less the umask

int invalid_handle(const std::string &word) {
    return err_line(("\"" + word + "\" invalid file-handle name").c_str(), 198);
}

bool valid_name(const std::string &w) { return !w.empty() && w != "_all" && name_check(w.c_str(), false) == 0; }

// The handle named by the next word; 198 or 111 after the message.
int lookup(FileHandle **out, std::string *name) {
    *name = tok_get(&cmd_tok, tok_delims);
    if (!valid_name(*name)) return invalid_handle(*name);
    *out = static_cast<FileHandle *>(pool_lookup(name->c_str(), POOL_FILE_HANDLE, nullptr));
    if (!*out) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_text("file handle ");
        err_not_found(name->c_str());
        return 111;
    }
    return 0;
}

bool nothing_follows() { return *tok_peek_nonblank(&cmd_tok) == '\0'; }

int for_read(FileHandle **h, std::string *name) {
    rresult_clear();
    if (int rc = lookup(h, name)) return rc;
    if ((*h)->mode == FH_MODE_WRITE) return err_line(("may not read from write-only file handle " + *name).c_str(), 198);
    if ((*h)->error) return error(691);
    if (fh_to_input(*h)) return error(691);
    return 0;
}

int for_write(FileHandle **h, std::string *name) {
    if (int rc = lookup(h, name)) return rc;
    if ((*h)->mode == FH_MODE_READ) return err_line(("may not write to read-only file handle " + *name).c_str(), 198);
    if ((*h)->error) return error(691);
    if (fh_to_output(*h)) return error(691);
    return 0;
}

int close_handle(FileHandle *h) {
    const int failed = fh_flush(h) | h->error;
    ::close(h->fd);
    pool_free(h);
    return failed;
}

int open_sub() {
    const std::string name = tok_get(&cmd_tok, tok_delims);
    if (!valid_name(name)) return invalid_handle(name);
    if (pool_lookup(name.c_str(), POOL_FILE_HANDLE, nullptr))
        return err_line(("file handle " + name + " already exists").c_str(), 110);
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
    const bool rd = opt_switch(t, rec, "read", 1, 0) == 1;
    const bool wr = opt_switch(t, rec, "write", 1, 0) == 1;
    if (!rd && !wr) return err_line("option -read- and/or -write- required", 198);
    const uint8_t mode = rd && wr ? FH_MODE_RW : rd ? FH_MODE_READ : FH_MODE_WRITE;
    const bool text = opt_switch(t, rec, "text", 1, 0) == 1;
    const bool binary = !text && opt_switch(t, rec, "binary", 1, 0) == 1;
    bool replace = false, append = false;
    if (mode != FH_MODE_READ) opt_switch(t, rec, "all", 3, 0);
    if (mode == FH_MODE_WRITE) {
        replace = opt_switch(t, rec, "replace", 7, 0) == 1;
        if (!replace) append = opt_switch(t, rec, "append", 6, 0) == 1;
    }
    if (int rc = opt_check_leftover(t, rec)) return rc;
    char path[PARSE_USING_SIZE + PATH_BUF_SIZE];
    std::snprintf(path, sizeof path, "%s", rec->using_name);
    path_make_absolute_sized(path, sizeof path);
    int fd;
    if (mode == FH_MODE_READ) {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return file_error_report(errno == ENOENT || errno == ENOTDIR ? 601 : 603, path);
    } else if (mode == FH_MODE_WRITE) {
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : append ? O_APPEND : O_EXCL);
        fd = ::open(path, flags, CREATE_MODE);
        if (fd < 0) return file_error_report(errno == EEXIST ? 602 : errno == ENOENT ? 601 : 603, path);
    } else {
        fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, CREATE_MODE);
        if (fd < 0) return err_line((std::string("file ") + path + " could not be opened for read/write").c_str(), 603);
    }
    auto *h = static_cast<FileHandle *>(pool_create(name.c_str(), POOL_FILE_HANDLE, 0, sizeof(FileHandle)));
    if (!h) {
        ::close(fd);
        return error(950);
    }
    std::memset(h, 0, sizeof *h);
    h->fd = fd;
    h->mode = mode;
    h->type = binary ? FH_BINARY : FH_TEXT;
    h->byteorder = FH_LOHI;
    h->append = append ? 1 : 0;
    return 0;
}

int close_sub() {
    const std::string word = tok_get(&cmd_tok, tok_delims);
    if (word == "_all") {
        if (!nothing_follows()) return error(198);
        while (void *e = pool_next(nullptr, nullptr, POOL_FILE_HANDLE, nullptr)) close_handle(static_cast<FileHandle *>(e));
        return 0;
    }
    tok_unget(&cmd_tok);
    FileHandle *h;
    std::string name;
    if (int rc = lookup(&h, &name)) return rc;
    if (!nothing_follows()) return error(198);
    return close_handle(h) ? error(691) : out_break;
}

int query_sub() {
    if (!nothing_follows()) return error(198);
    rresult_clear();
    char name[POOL_NAME_SIZE];
    int n = 0;
    out_class = OUT_TEXT;
    out_apply_class();
    for (void *e = pool_next(nullptr, name, POOL_FILE_HANDLE, nullptr); e;
         e = pool_next(e, name, POOL_FILE_HANDLE, nullptr)) {
        const auto *h = static_cast<FileHandle *>(e);
        char line[POOL_NAME_SIZE + 32];
        std::snprintf(line, sizeof line, "%-6s %-5s %s", h->type == FH_TEXT ? "text" : "binary",
                      h->mode == FH_MODE_READ ? "read" : h->mode == FH_MODE_WRITE ? "write" : "r/w", name);
        out_text(line);
        out_newline();
        if (out_break) {
            rresult_clear();
            return out_break;
        }
        ++n;
    }
    rresult_set_scalar("N", n, 0);
    return 0;
}

int set_sub() {
    FileHandle *h;
    std::string name;
    if (int rc = lookup(&h, &name)) return rc;
    if (std::string(tok_get(&cmd_tok, tok_delims)) != "byteorder") return error(198);
    const std::string v = tok_get(&cmd_tok, tok_delims);
    uint8_t order;
    if (v == "hilo" || v == "1") order = FH_HILO;
    else if (v == "lohi" || v == "2") order = FH_LOHI;
    else return error(198);
    if (!nothing_follows()) return error(198);
    if (h->type == FH_TEXT) return err_line("may not set byte order for text file", 109);
    h->byteorder = order;
    return 0;
}

int seek_sub() {
    rresult_clear();
    FileHandle *h;
    std::string name;
    if (int rc = lookup(&h, &name)) return rc;
    const std::string where = tok_get(&cmd_tok, tok_delims);
    double x = 0;
    const bool query = !where.empty() && abbrev_match(where.c_str(), "query", 1);
    const bool tof = where == "tof", eof = where == "eof";
    if (!query && !tof && !eof) {
        if (text_to_double(where.c_str(), &x, false) != 0 || x < 0 || x > SEEK_MAX) return error(198);
    }
    if (!nothing_follows()) return error(198);
    if (h->error) return error(691);
    if (h->append && h->mode == FH_MODE_WRITE) return err_line("may not seek in write-append file", 651);
    long long loc;
    if (query) {
        loc = fh_tell(h);
        rresult_set_scalar("loc", loc < 0 ? MissingValue::of_double(0) : static_cast<double>(loc), 0);
        return 0;
    }
    if (tof || eof) {
        loc = fh_seek(h, 0, eof ? 2 : 0);
        if (loc < 0) return error(691);
    } else {
        const long long target = static_cast<long long>(x);
        if (target != 0) {
            struct stat st;
            if (h->bufisoutput && fh_flush(h)) return error(691);
            if (::fstat(h->fd, &st) != 0) return error(691);
            if (target > st.st_size) return error(651);
        }
        loc = fh_seek(h, target, 0);
        if (loc < 0) {
            char num[64];
            format_number_n(num, sizeof num, "%12.0g", x);
            const char *p = num;
            while (*p == ' ') ++p;
            return err_line(("file handle " + name + ":  cannot seek to " + p).c_str(), 198);
        }
    }
    rresult_set_scalar("loc", static_cast<double>(loc), 0);
    return 0;
}

int read_sub() {
    FileHandle *h;
    std::string name;
    if (int rc = for_read(&h, &name)) return rc;
    if (h->type == FH_BINARY) {
        const int rc = file_read_binary(h);
        FileHandle *again = static_cast<FileHandle *>(pool_lookup(name.c_str(), POOL_FILE_HANDLE, nullptr));
        if (!again) return 9443;
        rresult_set_scalar("eof", again->eof ? 1 : 0, 0);
        return again->error ? error(691) : rc;
    }
    const std::string word = tok_get(&cmd_tok, tok_delims);
    if (word.empty()) return error(198);
    const std::string key = "_" + word;
    if (int rc = name_check(key.c_str(), true)) return rc;
    if (!nothing_follows()) return error(198);
    std::string line;
    const FhLineStatus st = fh_read_line(h, &line, line_max - 1);
    if (st == FH_LINE_IOERR) return error(691);
    if (int rc = macro_set(key.c_str(), line.c_str())) return rc;
    static const char *const NAMES[] = {"eof", "win", "mac", "unix", "none", "split", ""};
    rresult_set_scalar("eof", st == FH_LINE_EOF ? 1 : 0, 0);
    rresult_set_macro("status", NAMES[st], static_cast<int>(std::strlen(NAMES[st])));
    return 0;
}

int write_sub() {
    FileHandle *h;
    std::string name;
    if (int rc = for_write(&h, &name)) return rc;
    return h->type == FH_TEXT ? file_write_text(h) : file_write_binary(h);
}

int debug_sub() {
    FileHandle *h;
    std::string name;
    if (int rc = lookup(&h, &name)) return rc;
    if (!nothing_follows()) return error(198);
    char line[160];
    std::snprintf(line, sizeof line, "fd=%d, mode=%s, type=%s, border=%d", h->fd,
                  h->mode == 1 ? "r" : h->mode == 2 ? "w" : h->mode == 3 ? "rw" : "X",
                  h->type == 0 ? "txt" : h->type == 1 ? "bin" : "X", h->byteorder);
    out_text(line);
    out_newline();
    std::snprintf(line, sizeof line, "  pos=%d len=%d eof=%d bufisoutput=%d", h->pos, h->len, h->eof, h->bufisoutput);
    out_text(line);
    out_newline();
    std::snprintf(line, sizeof line, "  txt_col=%d", h->txt_col);
    out_text(line);
    out_newline();
    return out_break;
}

}  // namespace

int file_cmd(int /*mode*/) {
    const std::string sub = tok_get(&cmd_tok, tok_delims);
    if (!sub.empty() && abbrev_match(sub.c_str(), "write", 1)) return write_sub();
    if (!sub.empty() && abbrev_match(sub.c_str(), "read", 1)) return read_sub();
    if (sub == "open") return open_sub();
    if (sub == "close") return close_sub();
    if (!sub.empty() && abbrev_match(sub.c_str(), "query", 1)) return query_sub();
    if (sub == "set") return set_sub();
    if (sub == "seek") return seek_sub();
    if (sub == "debug") return debug_sub();
    return error(198);
}
