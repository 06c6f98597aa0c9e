#include "engine/system/file_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "engine/syntax/parse_record.h"

namespace {

// Each part of a tilde expansion (user name, home directory) is at most
// this long.
constexpr size_t TILDE_PART_MAX = 511;

int sticky_error = 0;

bool cut_copy(char *dst, size_t size, const std::string &src) {
    if (size == 0) return false;
    size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
    return n == src.size();
}

// Home directory of a user from the password database; empty when unknown.
std::string user_home(const std::string &user) {
    std::string buf(16384, '\0');
    struct passwd pw;
    struct passwd *found = nullptr;
    if (getpwnam_r(user.c_str(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

void reader_fill(TextReader *r) {
    ssize_t n;
    do {
        n = read(r->fd, r->data + 2, TEXT_READER_BUF);
    } while (n < 0 && errno == EINTR);
    if (n < 0) n = 0;
    r->pos = 2;
    r->unread = static_cast<int>(n);
    if (n < TEXT_READER_BUF) {
        r->at_eof = 1;
        if (!r->keep_open) {
            close(r->fd);
            r->fd = -1;
        }
    }
}

}  // namespace

char *cwd_get(char *buf) {
    if (!getcwd(buf, PATH_BUF_SIZE - 1)) {
        buf[0] = '\0';
        return nullptr;
    }
    return buf;
}

void path_make_absolute(char *path) { path_make_absolute_sized(path, PATH_TEXT_MAX + 1); }

void path_make_absolute_sized(char *path, size_t size) {
    if (!path || path[0] == '/') return;
    char cwd[PATH_BUF_SIZE];
    if (!cwd_get(cwd)) return;
    std::string full = cwd;
    if (full.empty() || full.back() != '/') full += '/';
    full += path;
    cut_copy(path, std::min(size, static_cast<size_t>(PATH_TEXT_MAX + 1)), full);
}

int path_expand_tilde_sized(char *path, size_t size, int keep) {
    if (!path || size == 0) return keep;
    size_t before = std::strlen(path);
    if (path[0] == '~') {
        const char *rest = std::strchr(path, '/');
        size_t name_len = rest ? static_cast<size_t>(rest - path - 1) : before - 1;
        std::string home;
        bool known = false;
        if (name_len == 0) {
            const char *h = std::getenv("HOME");
            if (h) {
                home = h;
                known = true;
            }
        } else if (name_len <= TILDE_PART_MAX) {
            home = user_home(std::string(path + 1, name_len));
            known = !home.empty();
        }
        if (known && home.size() <= TILDE_PART_MAX) {
            std::string expanded = home + (rest ? rest : "");
            cut_copy(path, size, expanded);
        }
    }
    if (keep) return keep;
    size_t len = std::strlen(path);
    if (len > 0 && path[len - 1] == '.') path[len - 1] = '\0';
    return static_cast<int>(len);
}

int path_expand_tilde(char *path, int keep) {
    return path_expand_tilde_sized(path, PATH_BUF_SIZE, keep);
}

void path_complete_ext(char *path, size_t size, const char *ext) {
    if (!path || !path[0]) return;
    size = std::min(size, static_cast<size_t>(PATH_TEXT_MAX + 1));
    path_make_absolute_sized(path, size);
    size_t len = std::strlen(path);
    if (len == 0 || path[len - 1] == ':') return;
    const char *last = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') last = p + 1;
    if (std::strchr(last, '.')) return;
    std::string full = std::string(path) + "." + (ext ? ext : "");
    cut_copy(path, size, full);
}

void parse_using_path_complete(ParseRecord *rec, const char *ext) {
    path_complete_ext(rec->using_name, sizeof rec->using_name, ext);
}

int fd_write_sticky(int fd, const void *buf, size_t len) {
    if (sticky_error) return 1;
    const char *p = static_cast<const char *>(buf);
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, p + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sticky_error = 1;
            return 1;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

void fd_write_sticky_reset(int /*fd*/) { sticky_error = 0; }

int fd_write_sticky_error() { return sticky_error; }

int text_reader_open(TextReader *r, const char *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    r->fd = fd;
    r->at_eof = 0;
    reader_fill(r);
    return 0;
}

int text_reader_getc(TextReader *r) {
    for (;;) {
        if (r->unread <= 0) {
            if (r->at_eof || r->fd < 0) return -1;
            reader_fill(r);
            if (r->unread <= 0) return -1;
        }
        int c = r->data[r->pos++];
        r->unread--;
        if (c != '\r') return c;
    }
}

void text_reader_ungetc(int c, TextReader *r) {
    // Two bytes of room before the buffer take pushed-back characters even
    // right after a refill.
    if (c < 0 || r->pos <= 0) return;
    r->data[--r->pos] = static_cast<unsigned char>(c);
    r->unread++;
}

void text_reader_save(TextReader *save, TextReader *r) {
    r->keep_open = 1;
    *save = *r;
    save->saved_offset = r->fd >= 0 ? lseek(r->fd, 0, SEEK_CUR) : 0;
}

void text_reader_restore(TextReader *r, const TextReader *save) {
    *r = *save;
    if (r->fd >= 0) lseek(r->fd, static_cast<off_t>(save->saved_offset), SEEK_SET);
    r->keep_open = 0;
}

void text_reader_release(TextReader *r) {
    if (r->keep_open && r->at_eof && r->fd >= 0) {
        close(r->fd);
        r->fd = -1;
    }
    r->keep_open = 0;
}

void text_reader_finish(TextReader *r) {
    r->at_eof = 1;
    if (!r->keep_open && r->fd >= 0) {
        close(r->fd);
        r->fd = -1;
    }
}

void byte_reverse(void *p, int len) {
    unsigned char *b = static_cast<unsigned char *>(p);
    for (int i = 0, j = len - 1; i < j; i++, j--) {
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

int date_text_dmy(char *out, int month, int day, int year) {
    static constexpr const char *MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < -999 || year > 9999) {
        std::snprintf(out, DATE_TEXT_SIZE, " invld date");
        return 1;
    }
    std::snprintf(out, DATE_TEXT_SIZE, "%2d %s%5d", day, MONTHS[month - 1], year);
    return 0;
}

double rotation_power_p = 1;

double rotation_power(double x) { return x * std::pow(std::fabs(x), rotation_power_p - 1); }

double rotation_reciprocal(double x) { return 1 / x; }

void os_beep() {}

void title_set_file(const char * /*path*/) {}

void title_refresh(int /*now*/) {}
