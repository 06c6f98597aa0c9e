#include "engine/data/vlab_append.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/vlab_edit.h"

namespace {

constexpr int32_t HEAD_BYTES = 8;   // n and textsize

// The label whose block was last handed out here, and the entries waiting
// to go into it. The block pointer is good until the pool settles: any
// other use of a value label forgets it.
struct Waiting {
    std::string name;
    ValueLabel *block = nullptr;
    std::vector<int32_t> codes;
    std::vector<int32_t> offsets;   // into texts
    std::string texts;              // each text with its NUL
    int longest_block = -1;         // -1: not measured yet
    int longest_waiting = 0;
};
Waiting waiting;
bool registered = false;

int64_t image_bytes(int64_t n, int64_t textsize) { return HEAD_BYTES + 8 * n + textsize; }

// Moves the waiting entries into the block's reserved room; the block does
// not move. The text area goes first: the value array's new place overlaps
// its start.
void put_in_place() {
    if (waiting.codes.empty() || !waiting.block) return;
    ValueLabel *vl = waiting.block;
    const int32_t n = vl->n, ts = vl->textsize;
    const auto m = static_cast<int32_t>(waiting.codes.size());
    const auto added = static_cast<int32_t>(waiting.texts.size());
    char *base = reinterpret_cast<char *>(vl);
    std::memmove(base + image_bytes(n + m, 0), base + image_bytes(n, 0), static_cast<size_t>(ts));
    std::memmove(base + HEAD_BYTES + 4 * int64_t{n + m}, base + HEAD_BYTES + 4 * int64_t{n},
                 4 * static_cast<size_t>(n));
    vl->n = n + m;
    int32_t *off = vlab_off(vl);
    int32_t *val = vlab_val(vl);
    for (int32_t k = 0; k < m; ++k) {
        off[n + k] = ts + waiting.offsets[static_cast<size_t>(k)];
        val[n + k] = waiting.codes[static_cast<size_t>(k)];
    }
    std::memcpy(vlab_text_area(vl) + ts, waiting.texts.data(), static_cast<size_t>(added));
    vl->textsize = ts + added;
    PoolObject *e = pool_entry(vl);
    e->used = e->user = static_cast<int32_t>(image_bytes(vl->n, vl->textsize));
    if (waiting.longest_block >= 0)
        waiting.longest_block = std::max(waiting.longest_block, waiting.longest_waiting);
    waiting.codes.clear();
    waiting.offsets.clear();
    waiting.texts.clear();
}

void forget() {
    waiting = Waiting{};
}

// Registered with the pool: the waiting entries go in before any other use.
void settle() {
    put_in_place();
    forget();
}

void ensure_registered() {
    if (registered) return;
    pool_register_settle(POOL_VALUE_LABEL, settle);
    registered = true;
}

// The block of label name, remembered for the appends that follow.
ValueLabel *block_of(const char *name) {
    ensure_registered();
    if (waiting.block && waiting.name == name) return waiting.block;
    ValueLabel *vl = vlab_find(name);   // settles any other label first
    if (!vl) return nullptr;
    waiting.name = name;
    waiting.block = vl;
    return vl;
}

int32_t count_now() {
    return waiting.block->n + static_cast<int32_t>(waiting.codes.size());
}

// Moves the label into a block with room for at least need bytes.
int grow(int64_t need) {
    put_in_place();
    ValueLabel *old = waiting.block;
    PoolObject *e = pool_entry(old);
    int64_t cap = std::max<int64_t>(need, 2 * int64_t{e->capacity});
    cap = std::min<int64_t>(cap, VLAB_MAX_TEXTSIZE);
    if (cap < need) return VLAB_APPEND_REBUILD;
    const std::string name = waiting.name;
    const int longest = waiting.longest_block;
    const int32_t used = e->used, user = e->user;
    const int16_t tag1 = e->tag1, tag2 = e->tag2;
    // The pool settles value labels on creation: this label's state is
    // taken back afterwards.
    void *nb = pool_create_ex(name.c_str(), POOL_VALUE_LABEL, user, tag1, tag2,
                              static_cast<int32_t>(cap));
    if (!nb) {
        forget();
        return VLAB_NO_MEMORY;
    }
    std::memcpy(nb, old, static_cast<size_t>(used));
    pool_entry(nb)->used = used;
    pool_free(old);
    waiting.name = name;
    waiting.block = static_cast<ValueLabel *>(nb);
    waiting.longest_block = longest;
    return 0;
}

}  // namespace

int vlab_tail(const char *name, int32_t *last) {
    ValueLabel *vl = block_of(name);
    if (!vl) return -1;
    const int32_t n = count_now();
    if (n > 0 && last)
        *last = waiting.codes.empty() ? vlab_val(vl)[vl->n - 1] : waiting.codes.back();
    return n;
}

int vlab_append(const char *name, int32_t code, const char *text) {
    ValueLabel *vl = block_of(name);
    if (!vl) return VLAB_APPEND_REBUILD;
    const int32_t n = count_now();
    if (n >= VLAB_MAX_ENTRIES) return VLAB_APPEND_REBUILD;
    if (n > 0) {
        const int32_t last = waiting.codes.empty() ? vlab_val(vl)[vl->n - 1] : waiting.codes.back();
        if (code <= last) return VLAB_APPEND_REBUILD;
    }
    const size_t len = std::strlen(text);
    const int64_t need = image_bytes(int64_t{n} + 1, int64_t{vl->textsize} +
                                                         static_cast<int64_t>(waiting.texts.size() + len + 1));
    if (need > VLAB_MAX_TEXTSIZE) return VLAB_APPEND_REBUILD;
    if (need > pool_entry(vl)->capacity) {
        if (int rc = grow(need)) return rc;
    }
    waiting.codes.push_back(code);
    waiting.offsets.push_back(static_cast<int32_t>(waiting.texts.size()));
    waiting.texts.append(text, len + 1);
    waiting.longest_waiting = std::max(waiting.longest_waiting, static_cast<int>(len));
    // A rebuilt label would be the newest entry; listings and saved files
    // keep that order.
    pool_move_to_front(waiting.block);
    ds_vallabel_count++;
    return 0;
}

int vlab_longest_text(const char *name) {
    ValueLabel *vl = block_of(name);
    if (!vl) return 0;
    if (waiting.longest_block < 0) waiting.longest_block = vlab_max_text_len(vl);
    return std::max(waiting.longest_block, waiting.longest_waiting);
}
