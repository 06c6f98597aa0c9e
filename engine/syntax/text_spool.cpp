#include "engine/interp/str_copy.h"
#include "engine/syntax/text_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/system/temp_files.h"

struct TextSpool {
    int32_t end = 0;          // where the next record's header goes
    int32_t last_offset = 0;  // the record fetched last
    int32_t last_index = 0;
    int fd = -1;
    std::vector<char> buffer;  // capacity bytes
    int32_t count = 1;
    int32_t last_length = 0;   // TEXTSPOOL_OPEN_RECORD while a record is open
    std::string path;
};

struct RFile {
    int fd = -1;
    int pos = 0;
    int count = 0;
    int pushed = -1;  // a character read ahead, -1 none
    unsigned char buf[RFILE_BUF_SIZE] = {};
};

namespace {

constexpr int32_t RECORD_HEADER = 8;
constexpr int32_t NO_BACKLINK = -1;
constexpr int SPOOL_CAPACITY_MIN = 2;

bool write_at(int fd, int32_t offset, const void *data, size_t n)
{
    return n == 0 || pwrite(fd, data, n, offset) == static_cast<ssize_t>(n);
}

bool read_int(int fd, int32_t offset, int32_t *out)
{
    return pread(fd, out, sizeof *out, offset) == static_cast<ssize_t>(sizeof *out);
}

// Creates the spool's file: owner-only, with a name nobody can guess or
// take first (mkstemp opens it exclusively).
bool create_file(TextSpool *s)
{
    std::string pattern = std::string(tmpdir_name());
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += "kvspoolXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    fchmod(fd, S_IRUSR | S_IWUSR);
    s->fd = fd;
    s->path = name.data();
    const int32_t record0[2] = {NO_BACKLINK, 0};
    if (!write_at(fd, 0, record0, sizeof record0)) {
        close(fd);
        unlink(s->path.c_str());
        s->fd = -1;
        return false;
    }
    s->end = RECORD_HEADER;
    s->count = 1;
    s->last_length = 0;
    s->last_offset = 0;
    s->last_index = 0;
    return true;
}

void remove_file(TextSpool *s)
{
    textspool_close_fd(s);
    if (!s->path.empty())
        unlink(s->path.c_str());
    s->path.clear();
}

// The offset of the record after (forward) or before the one at offset;
// false when the file cannot be read there.
bool step(int fd, int32_t offset, bool forward, int32_t *next)
{
    int32_t v = 0;
    if (forward) {
        if (!read_int(fd, offset + 4, &v) || v < 0)
            return false;
        *next = offset + RECORD_HEADER + v;
        return true;
    }
    if (!read_int(fd, offset, &v))
        return false;
    *next = v == NO_BACKLINK ? 0 : offset - RECORD_HEADER - v;
    return true;
}

}  // namespace

TextSpool *textspool_new(int capacity)
{
    auto *s = new (std::nothrow) TextSpool;
    if (s == nullptr)
        return nullptr;
    try {
        s->buffer.assign(static_cast<size_t>(capacity < SPOOL_CAPACITY_MIN ? SPOOL_CAPACITY_MIN : capacity), '\0');
    } catch (const std::bad_alloc &) {
        delete s;
        return nullptr;
    }
    if (!create_file(s)) {
        delete s;
        return nullptr;
    }
    return s;
}

void textspool_free(TextSpool *spool)
{
    if (spool == nullptr)
        return;
    remove_file(spool);
    delete spool;
}

int textspool_reopen(TextSpool *spool)
{
    if (spool == nullptr)
        return 1;
    if (spool->fd >= 0)
        return 0;
    if (spool->path.empty())
        return 1;
    // O_NOFOLLOW: the path is ours; never follow a link put in its place.
    spool->fd = open(spool->path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    return spool->fd >= 0 ? 0 : 1;
}

void textspool_close_fd(TextSpool *spool)
{
    if (spool != nullptr && spool->fd >= 0) {
        close(spool->fd);
        spool->fd = -1;
    }
}

int textspool_reset(TextSpool *spool)
{
    if (spool == nullptr)
        return 1;
    remove_file(spool);
    return create_file(spool) ? 0 : 1;
}

int textspool_put(TextSpool *spool, const char *data, int length)
{
    if (spool == nullptr || length > static_cast<int>(spool->buffer.size()) ||
        (length < 0 && length != TEXTSPOOL_OPEN_RECORD) || textspool_reopen(spool) != 0)
        return 0;
    const int32_t o = spool->end;
    if (spool->last_length != TEXTSPOOL_OPEN_RECORD) {
        if (length == TEXTSPOOL_OPEN_RECORD) {
            if (!write_at(spool->fd, o, &spool->last_length, sizeof(int32_t)))
                return 0;
            spool->last_length = TEXTSPOOL_OPEN_RECORD;
            return 1;
        }
        const int32_t header[2] = {spool->last_length, length};
        if (!write_at(spool->fd, o, header, sizeof header))
            return 0;
    } else {
        if (length == TEXTSPOOL_OPEN_RECORD)
            return 0;
        const int32_t len = length;
        if (!write_at(spool->fd, o + 4, &len, sizeof len))
            return 0;
    }
    if (!write_at(spool->fd, o + RECORD_HEADER, data, static_cast<size_t>(length)))
        return 0;
    spool->end = o + RECORD_HEADER + length;
    spool->last_length = length;
    spool->count += 1;
    return 1;
}

int textspool_replace_last(TextSpool *spool, const char *data, int length)
{
    if (spool == nullptr || textspool_reopen(spool) != 0)
        return 0;
    if (spool->count > 1 && spool->last_length >= 0) {
        const int32_t last = spool->end - RECORD_HEADER - spool->last_length;
        int32_t before = 0;
        if (!read_int(spool->fd, last, &before))
            return 0;
        spool->end = last;
        spool->count -= 1;
        spool->last_length = before == NO_BACKLINK ? 0 : before;
        if (spool->last_index >= spool->count) {
            spool->last_index = 0;
            spool->last_offset = 0;
        }
    }
    return textspool_put(spool, data, length);
}

const char *textspool_get(TextSpool *spool, int index, int *length)
{
    if (length != nullptr)
        *length = 0;
    if (spool == nullptr || index < 1 || index >= spool->count || textspool_reopen(spool) != 0)
        return nullptr;
    const int last = spool->count - 1;
    // The nearest of the start, the end and the record fetched last.
    int32_t offset = 0;
    int at = 0;
    int best = index;
    if (last - index < best) {
        best = last - index;
        offset = spool->end - RECORD_HEADER - spool->last_length;
        at = last;
    }
    const int from_cache = index > spool->last_index ? index - spool->last_index
                                                     : spool->last_index - index;
    if (spool->last_index > 0 && from_cache < best) {
        offset = spool->last_offset;
        at = spool->last_index;
    }
    bool restarted = false;
    while (at != index) {
        const bool forward = at < index;
        int32_t next = 0;
        if (!step(spool->fd, offset, forward, &next)) {
            // A failed read: walk again from the start, once.
            if (restarted)
                return spool->buffer.data();
            restarted = true;
            offset = 0;
            at = 0;
            continue;
        }
        offset = next;
        at += forward ? 1 : -1;
    }
    int32_t n = 0;
    if (!read_int(spool->fd, offset + 4, &n) || n < 0 ||
        n > static_cast<int32_t>(spool->buffer.size()) ||
        pread(spool->fd, spool->buffer.data(), static_cast<size_t>(n), offset + RECORD_HEADER) !=
            static_cast<ssize_t>(n)) {
        spool->last_index = 0;
        spool->last_offset = 0;
        return spool->buffer.data();
    }
    spool->last_index = index;
    spool->last_offset = offset;
    if (length != nullptr)
        *length = n;
    return spool->buffer.data();
}

int textspool_count(const TextSpool *spool)
{
    return spool != nullptr ? spool->count : 0;
}

RFile *rfile_open(const char *path, int *rc)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *rc = 601;
        return nullptr;
    }
    auto *f = new (std::nothrow) RFile;
    if (f == nullptr) {
        close(fd);
        *rc = error(909);
        return nullptr;
    }
    f->fd = fd;
    const ssize_t n = read(fd, f->buf, sizeof f->buf);
    f->count = n > 0 ? static_cast<int>(n) : 0;
    *rc = 0;
    return f;
}

RFile *rfile_open_search(const char *path, char *found, int *rc)
{
    if (RFile *f = rfile_open(path, rc)) {
        str_copy_bounded(found, path, PATH_SERVICE_BUF);
        return f;
    }
    if (*rc == 909)
        return nullptr;
    const char *last = path_split(path);
    if (adopath_find_file(last, nullptr, 1, found)) {
        if (RFile *f = rfile_open(found, rc))
            return f;
    }
    *rc = file_error_report(601, path);
    return nullptr;
}

namespace {

int raw_getc(RFile *f, int *status)
{
    if (f->pushed >= 0) {
        const int c = f->pushed;
        f->pushed = -1;
        return c;
    }
    if (f->pos >= f->count) {
        const ssize_t n = read(f->fd, f->buf, sizeof f->buf);
        if (n <= 0) {
            *status = n < 0 ? -2 : -1;
            return -1;
        }
        f->count = static_cast<int>(n);
        f->pos = 0;
    }
    return f->buf[f->pos++];
}

}  // namespace

int rfile_getc(RFile *file, int *status)
{
    *status = 0;
    int c = raw_getc(file, status);
    if (c == '\r') {
        int st = 0;
        const int next = raw_getc(file, &st);
        if (next >= 0 && next != '\n')
            file->pushed = next;
        c = '\n';
    }
    return c;
}

void rfile_close(RFile *file)
{
    if (file == nullptr)
        return;
    if (file->fd >= 0)
        close(file->fd);
    delete file;
}

int str_find_any(const char *text, const char *set)
{
    for (const char *c = set; *c; ++c)
        if (const char *p = std::strchr(text, *c))
            return static_cast<int>(p - text);
    return -1;
}
