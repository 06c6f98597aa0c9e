#include "engine/system/review.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"

namespace {

constexpr char UNUSED = 1;  // never held an entry; also the end marker

char *ring = nullptr;
int ring_size = 0;  // cmdlen + 1
int write_pos = 0;  // index of the end marker

// line_buf as it was before review_init replaced it.
char *saved_line_buf = nullptr;
int saved_line_buf_size = 0;
char *own_line_buf = nullptr;

int wrap(int i) { return i < 0 ? i + ring_size : (i >= ring_size ? i - ring_size : i); }

// The first byte of the entry before the one that starts at `from`, or -1
// when no 0 byte precedes it (the scan is bounded by the ring).
int step_back(int from) {
    int p = wrap(from - 1);
    for (int n = 0; n < ring_size; n++) {
        p = wrap(p - 1);
        if (ring[p] == 0) return wrap(p + 1);
    }
    return -1;
}

// The start of entry k (0 the newest); *stepped receives the entries passed
// when there are fewer than k + 1.
int entry_start(int k, int *stepped) {
    int p = write_pos;
    for (int i = 0; i <= k; i++) {
        p = step_back(p);
        if (p < 0 || ring[p] == UNUSED) {
            *stepped = i;
            return -1;
        }
    }
    return p;
}

// Copies the entry at p into dst (room for size - 1 bytes): 0 when whole,
// else the value of the first byte left out.
int copy_entry(int p, char *dst, int size) {
    int n = 0;
    for (int i = 0; i < ring_size && ring[p] != 0; i++) {
        if (n >= size - 1) {
            dst[n] = '\0';
            return static_cast<unsigned char>(ring[p]);
        }
        dst[n++] = ring[p];
        p = wrap(p + 1);
    }
    dst[n] = '\0';
    return 0;
}

void release() {
    std::free(ring);
    ring = nullptr;
    ring_size = 0;
    write_pos = 0;
    if (own_line_buf) {
        if (line_buf == own_line_buf) {
            line_buf = saved_line_buf;
            line_buf_size = saved_line_buf_size;
            if (line_buf) {
                line_buf[0] = '\0';
                tok_init(&cmd_tok, line_buf);
            }
        }
        std::free(own_line_buf);
        own_line_buf = nullptr;
    }
}

}  // namespace

int review_init(int *bytes_out) {
    release();
    const int len = std::max<int>(cmdlen, 4);
    char *buf = static_cast<char *>(mem_alloc_tagged(static_cast<size_t>(len), "console"));
    char *r = static_cast<char *>(mem_alloc_tagged(static_cast<size_t>(len) + 1, "revbuf"));
    if (!buf || !r) {
        std::free(buf);
        std::free(r);
        return 1;
    }
    ring = r;
    ring_size = len + 1;
    ring[0] = 0;
    ring[1] = ' ';
    ring[2] = 0;
    std::memset(ring + 3, UNUSED, static_cast<size_t>(ring_size - 3));
    write_pos = 3;

    saved_line_buf = line_buf;
    saved_line_buf_size = line_buf_size;
    own_line_buf = buf;
    line_buf = buf;
    line_buf_size = len;
    line_buf[0] = '\0';
    tok_init(&cmd_tok, line_buf);
    if (bytes_out) *bytes_out = 2 * len + 1;
    return 0;
}

void review_free() { release(); }

void review_add(const char *line, int /*to_window*/) {
    // The Review window of the windowed program gets non-empty lines here.
    if (!ring || !line) return;
    // A 0 byte must stay in front of the newest entry, so an entry keeps at
    // most ring_size - 3 bytes.
    const int len = static_cast<int>(std::min<size_t>(std::strlen(line), static_cast<size_t>(ring_size - 3)));
    int p = write_pos;
    for (int i = 0; i < len; i++) {
        ring[p] = line[i];
        p = wrap(p + 1);
    }
    ring[p] = 0;
    p = wrap(p + 1);
    ring[p] = UNUSED;
    write_pos = p;
}

int review_get(int k) {
    if (!line_buf || line_buf_size <= 0) return 0;
    line_buf[0] = '\0';
    if (k < 0 || !ring) return 0;
    int stepped = 0;
    int p = entry_start(k, &stepped);
    if (p < 0) return stepped;
    return copy_entry(p, line_buf, std::min<int>(cmdlen, line_buf_size));
}

int review_get_into(int k, char *dst, int size) {
    if (!dst || size <= 0) return 0;
    dst[0] = '\0';
    if (k < 0 || !ring) return 0;
    int stepped = 0;
    int p = entry_start(k, &stepped);
    if (p < 0) return 0;
    copy_entry(p, dst, size);
    return 1;
}

int review_recall(int n) {
    int rc = review_get(n);
    // Past the oldest entry the line stays empty.
    return rc;
}
