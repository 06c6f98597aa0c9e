#include "engine/system/text_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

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
