#include "engine/data/file_handles.h"

#include <unistd.h>

#include <cstring>

#include "engine/data/pool.h"
#include "engine/system/fd_io.h"
#include "engine/system/temp_files.h"

namespace {

bool write_out(FileHandle *h, const unsigned char *p, int n) {
    if (n <= 0) return true;
    if (fd_write_all(h->fd, p, n) != n) {
        h->error = 1;
        return false;
    }
    return true;
}

// Refills the read-ahead; false at the end or on a failure.
bool refill(FileHandle *h) {
    const int n = fd_read_all(h->fd, h->buf, FH_BUF_SIZE);
    h->pos = 0;
    h->len = 0;
    if (n < 0) {
        h->error = 1;
        return false;
    }
    if (n == 0) {
        h->eof = 1;
        return false;
    }
    h->len = n;
    return true;
}

}  // namespace

int fh_flush(FileHandle *h) {
    if (!h->bufisoutput || h->pos == 0) return 0;
    const bool ok = write_out(h, h->buf, h->pos);
    h->pos = 0;
    return ok ? 0 : 1;
}

long long fh_tell(const FileHandle *h) {
    const off_t at = ::lseek(h->fd, 0, SEEK_CUR);
    if (at < 0) return -1;
    return h->bufisoutput ? at + h->pos : at - (h->len - h->pos);
}

int fh_to_output(FileHandle *h) {
    if (h->bufisoutput) return 0;
    if (h->mode == FH_MODE_RW && h->len - h->pos > 0 &&
        ::lseek(h->fd, -static_cast<off_t>(h->len - h->pos), SEEK_CUR) < 0) {
        h->error = 1;
        return 1;
    }
    h->bufisoutput = 1;
    h->pos = h->len = 0;
    h->eof = 0;
    h->txt_col = 0;
    return 0;
}

int fh_to_input(FileHandle *h) {
    if (!h->bufisoutput) return 0;
    if (fh_flush(h)) return 1;
    h->bufisoutput = 0;
    h->pos = h->len = 0;
    return 0;
}

int fh_write(FileHandle *h, const void *src, int len) {
    if (h->mode == FH_MODE_READ || h->error) return 1;
    if (len <= 0) return 0;
    if (fh_to_output(h)) return 1;
    const auto *p = static_cast<const unsigned char *>(src);
    h->txt_col += len;
    while (len > 0) {
        if (h->pos == 0 && len >= FH_BUF_SIZE) {
            const int whole = len - len % FH_BUF_SIZE;
            if (!write_out(h, p, whole)) return 1;
            p += whole;
            len -= whole;
            continue;
        }
        if (h->pos == FH_BUF_SIZE && fh_flush(h)) return 1;
        const int take = len < FH_BUF_SIZE - h->pos ? len : FH_BUF_SIZE - h->pos;
        std::memcpy(h->buf + h->pos, p, static_cast<size_t>(take));
        h->pos += take;
        p += take;
        len -= take;
    }
    return 0;
}

int fh_read(FileHandle *h, void *dst, int len, bool binary_only) {
    if (binary_only && h->type == FH_TEXT) return -2;
    if (h->mode == FH_MODE_WRITE) return -3;
    if (h->error) return -1;
    if (len <= 0) return 0;
    if (fh_to_input(h)) return -1;
    auto *out = static_cast<unsigned char *>(dst);
    int done = 0;
    while (done < len) {
        if (h->pos >= h->len) {
            if (h->eof || !refill(h)) break;
        }
        const int take = len - done < h->len - h->pos ? len - done : h->len - h->pos;
        std::memcpy(out + done, h->buf + h->pos, static_cast<size_t>(take));
        h->pos += take;
        done += take;
    }
    return h->error ? -1 : done;
}

long long fh_seek(FileHandle *h, long long offset, int whence) {
    if (whence == 1 && offset == 0) return fh_tell(h);
    if (whence < 0 || whence > 2 || h->error) return -1;
    long long target = offset;
    if (whence == 1) {
        const long long here = fh_tell(h);
        if (here < 0) return -1;
        target = here + offset;
    }
    if (h->bufisoutput) {
        if (fh_flush(h)) return -1;
    } else {
        h->pos = h->len = 0;
        h->eof = 0;
    }
    const off_t at = whence == 2 ? ::lseek(h->fd, static_cast<off_t>(offset), SEEK_END)
                                 : ::lseek(h->fd, static_cast<off_t>(target), SEEK_SET);
    if (at < 0) {
        h->error = 1;
        return -1;
    }
    h->txt_col = 0;
    return at;
}

FhLineStatus fh_read_line(FileHandle *h, std::string *out, int max) {
    out->clear();
    if (h->pos >= h->len) {
        if (h->eof) return FH_LINE_EOF;
        if (!refill(h)) return h->error ? FH_LINE_IOERR : FH_LINE_EOF;
    }
    for (;;) {
        while (h->pos < h->len) {
            const unsigned char c = h->buf[h->pos];
            if (c == '\n') {
                ++h->pos;
                return FH_LINE_UNIX;
            }
            if (c == '\r') {
                ++h->pos;
                if (h->pos >= h->len && !refill(h)) return h->error ? FH_LINE_IOERR : FH_LINE_MAC;
                if (h->buf[h->pos] == '\n') {
                    ++h->pos;
                    return FH_LINE_WIN;
                }
                return FH_LINE_MAC;
            }
            if (static_cast<int>(out->size()) >= max) return FH_LINE_SPLIT;
            out->push_back(static_cast<char>(c));
            ++h->pos;
        }
        if (!refill(h)) return h->error ? FH_LINE_IOERR : FH_LINE_NONE;
    }
}

void fh_close_temps(int mark) {
    char name[POOL_NAME_SIZE];
    for (;;) {
        void *entry = pool_next(nullptr, name, POOL_FILE_HANDLE, nullptr);
        bool removed = false;
        while (entry) {
            if (tempname_since(name, mark)) {
                auto *h = static_cast<FileHandle *>(entry);
                fh_flush(h);
                ::close(h->fd);
                pool_free(entry);
                removed = true;
                break;
            }
            entry = pool_next(entry, name, POOL_FILE_HANDLE, nullptr);
        }
        if (!removed) return;
    }
}
