#include "engine/system/fd_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Calls op (read or write) on pieces of at most chunk bytes until len bytes
// are done, op reports 0 (end of file), or op fails (-1 is returned).
template <typename Op>
int chunked(int len, int chunk, Op op)
{
    if (len <= 0)
        return 0;
    int done = 0;
    while (done < len) {
        const int piece = std::min(chunk, len - done);
        const ssize_t r = op(done, piece);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += static_cast<int>(r);
    }
    return done;
}


int sticky_error = 0;

}  // namespace

int fd_write_all(int fd, const void *buf, int len)
{
    const char *p = static_cast<const char *>(buf);
    return chunked(len, FD_CHUNK, [&](int off, int n) { return ::write(fd, p + off, n); });
}

int fd_write_chunked(int fd, const void *buf, int len) { return fd_write_all(fd, buf, len); }

int fd_read_all(int fd, void *buf, int len)
{
    char *p = static_cast<char *>(buf);
    return chunked(len, FD_CHUNK, [&](int off, int n) { return ::read(fd, p + off, n); });
}

int fd_read_chunked(int fd, void *buf, int len) { return fd_read_all(fd, buf, len); }

int fd_read_big(int fd, void *buf, int len)
{
    if (len <= 0)
        return 0;
    char *p = static_cast<char *>(buf);
    if (len <= FD_BIG_ONE_CALL) {
        ssize_t r;
        do
            r = ::read(fd, p, static_cast<size_t>(len));
        while (r < 0 && errno == EINTR);
        return static_cast<int>(r);
    }
    return chunked(len, FD_BIG_CHUNK, [&](int off, int n) { return ::read(fd, p + off, n); });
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
