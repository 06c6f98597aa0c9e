#include "engine/data/dta_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"

int64_t dfile_fail_after_bytes = -1;
bool dfile_fail_once = false;

namespace {

// Output is suppressed for the duration of one call when the stream is not
// noisy.
struct QuietScope {
    uint8_t saved;
    bool active;
    explicit QuietScope(const DataFile *f) : saved(out_quiet_level), active(f && !f->noisy)
    {
        if (active) out_quiet_level = QUIET_CAPTURE;
    }
    ~QuietScope() { if (active) out_quiet_level = saved; }
};

int round_bufsize(int size)
{
    if (size < 1024) return 1024;
    return size - size % 1024;
}

int fail(DataFile *f, int code)
{
    error(code);
    f->error = code;
    return -code;
}

// Raw descriptor I/O; 2^30-byte pieces keep every count within int.
int64_t raw_read(DataFile *f, void *dst, int64_t n)
{
    if (n <= 0) return 0;
    int64_t done = 0;
    unsigned char *p = static_cast<unsigned char *>(dst);
    while (done < n) {
        int64_t want = n - done;
        if (want > (1 << 30)) want = 1 << 30;
        ssize_t got = ::read(f->fd, p + done, static_cast<size_t>(want));
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(f, 692);
        }
        if (got == 0) break;
        done += got;
        f->file_pos += got;
    }
    return done;
}

// A new file is flushed to disk before it takes its name. Starting the disk
// writes every few megabytes lets them run while the rest is produced,
// instead of all waiting for that final flush.
constexpr int64_t WRITEBACK_STEP = int64_t{8} << 20;

void start_writeback(DataFile *f)
{
    if (!f->is_temp || f->file_pos - f->flushed_to < WRITEBACK_STEP) return;
    // Only a head start: where refused, the final flush does it all.
    ::sync_file_range(f->fd, f->flushed_to, f->file_pos - f->flushed_to, SYNC_FILE_RANGE_WRITE);
    f->flushed_to = f->file_pos;
}

int64_t raw_write(DataFile *f, const void *src, int64_t n)
{
    if (n <= 0) return 0;
    int64_t done = 0;
    const unsigned char *p = static_cast<const unsigned char *>(src);
    while (done < n) {
        int64_t want = n - done;
        if (want > (1 << 30)) want = 1 << 30;
        if (dfile_fail_after_bytes >= 0) {
            if (dfile_fail_after_bytes == 0) {
                if (dfile_fail_once) dfile_fail_after_bytes = -1;
                return fail(f, 693);
            }
            if (want > dfile_fail_after_bytes) want = dfile_fail_after_bytes;
        }
        ssize_t put = ::write(f->fd, p + done, static_cast<size_t>(want));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return fail(f, 693);
        if (dfile_fail_after_bytes >= 0) dfile_fail_after_bytes -= put;
        done += put;
        f->file_pos += put;
    }
    start_writeback(f);
    return done;
}

int64_t flush_impl(DataFile *f)
{
    if (f->error) return -f->error;
    if (f->fill == 0) return 0;
    if (f->writing) {
        int64_t n = f->fill;
        f->pos = f->fill = 0;
        return raw_write(f, f->buffer, n);
    }
    int pos = f->pos, fill = f->fill;
    f->pos = f->fill = 0;
    if (pos == fill) return 0;
    off_t at = ::lseek(f->fd, static_cast<off_t>(f->file_pos - fill + pos), SEEK_SET);
    if (at < 0) {
        uint8_t q = out_quiet_level;
        out_quiet_level = QUIET_CAPTURE;
        int r = fail(f, 691);
        out_quiet_level = q;
        return r;
    }
    f->file_pos = at;
    return 0;
}

int64_t fill_buffer(DataFile *f)
{
    int64_t r = flush_impl(f);
    if (r < 0) return r;
    f->writing = 0;
    r = raw_read(f, f->buffer, f->bufsize);
    if (r < 0) return r;
    f->pos = 0;
    f->fill = static_cast<int>(r);
    return r;
}

DataFile *new_stream(const char *path, int flags, int bufsize, int noisy, int *rc)
{
    DataFile *f = static_cast<DataFile *>(std::calloc(1, sizeof(DataFile)));
    if (f) {
        f->bufsize = round_bufsize(bufsize);
        f->buffer = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(f->bufsize)));
    }
    if (!f || !f->buffer) {
        std::free(f);
        if (noisy) error(909);
        if (rc) *rc = 909;
        return nullptr;
    }
    f->fd = -1;
    std::snprintf(f->path, sizeof f->path, "%s", path ? path : "");
    f->flags = flags;
    f->noisy = noisy ? 1 : 0;
    return f;
}

void free_stream(DataFile *f)
{
    std::free(f->buffer);
    std::free(f);
}

// A temporary file beside path: "<dir>/.<name>.XXXXXX", created exclusively.
int open_temp_beside(DataFile *f)
{
    const char *slash = std::strrchr(f->path, '/');
    int dirlen = slash ? static_cast<int>(slash - f->path) + 1 : 0;
    const char *base = f->path + dirlen;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tail[32];
        std::snprintf(tail, sizeof tail, ".%ld.%d.tmp", static_cast<long>(getpid()),
                      std::rand() % 1000000);
        int need = std::snprintf(f->opened_path, sizeof f->opened_path, "%.*s.%s%s", dirlen,
                                 f->path, base, tail);
        if (need < 0 || need >= static_cast<int>(sizeof f->opened_path)) return 603;
        int fd = ::open(f->opened_path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            f->fd = fd;
            f->is_temp = 1;
            return 0;
        }
        if (errno != EEXIST) return 603;
    }
    return 603;
}

mode_t user_mode()
{
    mode_t m = ::umask(0);
    ::umask(m);
    return static_cast<mode_t>(0666 & ~m);
}

// Puts a finished temporary file in place: fsync, user's mode, then rename
// (replace) or link (only while the name is free).
int commit_temp(DataFile *f)
{
    if (::fsync(f->fd) != 0 || ::fchmod(f->fd, user_mode()) != 0) return 693;
    ::close(f->fd);
    f->fd = -1;
    if (f->flags & DFILE_REPLACE) {
        if (::rename(f->opened_path, f->path) != 0) return 603;
        return 0;
    }
    // link() refuses a name that appeared meanwhile; where the file system
    // has no hard links, rename() after a last check is the fallback.
    if (::link(f->opened_path, f->path) != 0) {
        if (errno == EEXIST) return 602;
        struct stat st;
        if (::lstat(f->path, &st) == 0) return 602;
        if (::rename(f->opened_path, f->path) != 0) return 603;
        return 0;
    }
    ::unlink(f->opened_path);
    return 0;
}

}  // namespace

DataFile *dfile_open(const char *path, int flags, int bufsize, int noisy, int *rc)
{
    if (rc) *rc = 0;
    DataFile *f = new_stream(path, flags, bufsize, noisy, rc);
    if (!f) return nullptr;
    int code = 0;
    if (flags & DFILE_WRITE) {
        struct stat st;
        if (::lstat(f->path, &st) == 0) {
            // As with erasing, a file the user may not write is not replaced.
            if (!(flags & DFILE_REPLACE)) code = 602;
            else if (!S_ISLNK(st.st_mode) && ::access(f->path, W_OK) != 0) code = 608;
        }
        if (!code) code = open_temp_beside(f);
    } else {
        f->fd = ::open(f->path, O_RDONLY | O_CLOEXEC);
        if (f->fd < 0) code = (errno == ENOENT || errno == ENOTDIR) ? 601 : 603;
        std::snprintf(f->opened_path, sizeof f->opened_path, "%s", f->path);
    }
    if (code) {
        if (noisy) file_error_report(code, f->path);
        if (rc) *rc = code;
        free_stream(f);
        return nullptr;
    }
    return f;
}

DataFile *dfile_open_existing(const char *path, int flags, int bufsize, int noisy, int *rc)
{
    if (rc) *rc = 0;
    DataFile *f = new_stream(path, flags, bufsize, noisy, rc);
    if (!f) return nullptr;
    f->fd = ::open(f->path, ((flags & DFILE_WRITE) ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (f->fd < 0) {
        file_error_report(601, f->path);
        if (rc) *rc = 601;
        free_stream(f);
        return nullptr;
    }
    std::snprintf(f->opened_path, sizeof f->opened_path, "%s", f->path);
    f->flags &= ~DFILE_REPLACE;
    return f;
}

DataFile *dfile_reopen(DataFile *src, int *rc)
{
    if (rc) *rc = 0;
    DataFile *f = new_stream(src->path, DFILE_READ, src->bufsize, src->noisy, rc);
    if (!f) return nullptr;
    f->fd = ::open(src->opened_path, O_RDONLY | O_CLOEXEC);
    if (f->fd < 0) {
        if (src->noisy) file_error_report(601, src->path);
        if (rc) *rc = 601;
        free_stream(f);
        return nullptr;
    }
    std::snprintf(f->opened_path, sizeof f->opened_path, "%s", src->opened_path);
    return f;
}

int64_t dfile_read(DataFile *f, void *dst, int64_t len)
{
    if (f->error) return -f->error;
    if (len <= 0) return 0;
    QuietScope q(f);
    unsigned char *out = static_cast<unsigned char *>(dst);
    // While writing, bytes between pos and fill are read back from the
    // buffer; a refill writes the pending output first.
    int64_t buffered = f->fill - f->pos;
    if (len - buffered > f->bufsize) {
        std::memcpy(out, f->buffer + f->pos, static_cast<size_t>(buffered));
        f->pos = f->fill;
        int64_t r = flush_impl(f);
        if (r < 0) return r;
        r = raw_read(f, out + buffered, len - buffered);
        return r < 0 ? r : buffered + r;
    }
    int64_t done = 0;
    while (done < len) {
        if (f->pos == f->fill) {
            int64_t r = fill_buffer(f);
            if (r < 0) return r;
            if (r == 0) break;
        }
        int64_t n = f->fill - f->pos;
        if (n > len - done) n = len - done;
        std::memcpy(out + done, f->buffer + f->pos, static_cast<size_t>(n));
        f->pos += static_cast<int>(n);
        done += n;
    }
    return done;
}

int64_t dfile_read_exact(DataFile *f, void *dst, int64_t len)
{
    if (f->error) return -f->error;
    if (len <= 0) return 0;
    int64_t r = dfile_read(f, dst, len);
    if (r == len) return len;
    QuietScope q(f);
    error(612);
    return -612;
}

int64_t dfile_write(DataFile *f, const void *src, int64_t len)
{
    if (f->error) return -f->error;
    if (len <= 0) return 0;
    QuietScope q(f);
    const unsigned char *in = static_cast<const unsigned char *>(src);
    if (len > f->bufsize) {
        int64_t r = flush_impl(f);
        if (r < 0) return r;
        f->writing = 1;
        r = raw_write(f, in, len);
        return r < 0 ? r : len;
    }
    if (!f->writing) {
        int64_t r = flush_impl(f);
        if (r < 0) return r;
        f->writing = 1;
    }
    int64_t done = 0;
    while (done < len) {
        if (f->pos == f->bufsize) {
            int64_t r = flush_impl(f);
            if (r < 0) return r;
        }
        int64_t n = f->bufsize - f->pos;
        if (n > len - done) n = len - done;
        std::memcpy(f->buffer + f->pos, in + done, static_cast<size_t>(n));
        f->pos += static_cast<int>(n);
        if (f->fill < f->pos) f->fill = f->pos;
        done += n;
    }
    return len;
}

int64_t dfile_seek(DataFile *f, int64_t offset, int whence)
{
    if (f->error) return -f->error;
    QuietScope q(f);
    if (whence == 1) {
        offset += dfile_tell(f);
        whence = 0;
    }
    if (whence == 0) {
        if (offset < 0) return fail(f, 691);
        int64_t start = f->writing ? f->file_pos : f->file_pos - f->fill;
        int64_t end = f->writing ? f->file_pos + f->pos : f->file_pos;
        if (offset >= start && offset < end) {
            f->pos = static_cast<int>(offset - start);
            return offset;
        }
        int64_t r = flush_impl(f);
        if (r < 0) return r;
        off_t at = ::lseek(f->fd, static_cast<off_t>(offset), SEEK_SET);
        if (at < 0) return fail(f, 691);
        f->file_pos = at;
        return at;
    }
    if (whence == 2) {
        int64_t r = flush_impl(f);
        if (r < 0) return r;
        off_t at = ::lseek(f->fd, static_cast<off_t>(offset), SEEK_END);
        if (at < 0) return fail(f, 691);
        f->file_pos = at;
        return at;
    }
    return dfile_tell(f);
}

int64_t dfile_tell(DataFile *f)
{
    if (f->error) return ::lseek(f->fd, 0, SEEK_CUR);
    return f->writing ? f->file_pos + f->pos : f->file_pos - f->fill + f->pos;
}

int64_t dfile_flush(DataFile *f)
{
    return flush_impl(f);
}

int dfile_truncate(DataFile *f, int64_t length)
{
    if (f->error) return f->error;
    int64_t r = flush_impl(f);
    if (r < 0) return static_cast<int>(-r);
    if (length < 0) length = 0;
    return ::ftruncate(f->fd, static_cast<off_t>(length)) == 0 ? 0 : 693;
}

int dfile_set_bufsize(DataFile *f, int size)
{
    if (f->error) return -f->error;
    if (size <= 0 || round_bufsize(size) == f->bufsize) return f->bufsize;
    QuietScope q(f);
    int64_t r = flush_impl(f);
    if (r < 0) return static_cast<int>(r);
    int nsize = round_bufsize(size);
    unsigned char *nb = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(nsize)));
    if (!nb) return f->bufsize;
    int old = f->bufsize;
    std::free(f->buffer);
    f->buffer = nb;
    f->bufsize = nsize;
    return old;
}

int dfile_set_noisy(DataFile *f, int noisy)
{
    int old = f->noisy;
    f->noisy = noisy ? 1 : 0;
    return old;
}

int dfile_close(DataFile *f)
{
    if (!f) return 0;
    int result = 0;
    if (f->error == 0) {
        QuietScope q(f);
        int64_t r = flush_impl(f);
        if (r < 0) {
            result = static_cast<int>(-r);
            f->failed = 1;
        }
    } else {
        f->failed = 1;
    }
    if (f->is_temp) {
        if (!f->failed) {
            result = commit_temp(f);
            if (result) {
                QuietScope q(f);
                file_error_report(result, f->path);
            }
        }
        if (f->fd >= 0) ::close(f->fd);
        // After a successful commit the temporary name is gone already.
        if (result || f->failed) ::unlink(f->opened_path);
    } else {
        if (f->fd >= 0) ::close(f->fd);
        if (f->failed && f->delete_on_error) file_erase(f->path, false);
    }
    free_stream(f);
    return result;
}

void dfile_abandon(DataFile *f)
{
    if (!f) return;
    if (f->fd >= 0) ::close(f->fd);
    if (f->is_temp) ::unlink(f->opened_path);
    else if (f->delete_on_error) file_erase(f->path, false);
    free_stream(f);
}
