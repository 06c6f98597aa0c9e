// Named-object pool. See pool.h for the contract.
#include "engine/data/pool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/output/number_format.h"
#include "engine/system/fd_io.h"
#include "engine/system/memory.h"

// Bumped by every change that can alter which entry a (name, kind) finds.
uint64_t pool_layout_stamp = 1;

namespace {

PoolObject *hash_heads[POOL_HASH_CHAINS];
PoolObject *kind_heads[POOL_KIND_COUNT];
int refuse_allocs = 0;

// Bytes of a name that count: the name is cut at POOL_NAME_MAX.
size_t name_length(const char *name) {
    return name ? strnlen(name, POOL_NAME_MAX) : 0;
}

int hash_of(const char *name, size_t len) {
    uint32_t h = 0;
    for (size_t i = 0; i < len; i++) h = h * 31u + static_cast<unsigned char>(name[i]);
    return static_cast<int>(h % POOL_HASH_CHAINS);
}

bool kind_valid(PoolObjectType kind) { return kind >= 0 && kind < POOL_KIND_COUNT; }

bool name_equals(const PoolObject *e, const char *name, size_t len) {
    return std::memcmp(e->name, name, len) == 0 && e->name[len] == '\0';
}

// Lookups run several times per do-file line, on short names: the chain
// number and the cut length come from one pass, and names are compared byte
// by byte instead of through strnlen and memcmp calls.
int chain_of(const char *name, size_t *len_out) {
    uint32_t h = 0;
    size_t i = 0;
    for (; i < static_cast<size_t>(POOL_NAME_MAX) && name[i]; i++)
        h = h * 31u + static_cast<unsigned char>(name[i]);
    *len_out = i;
    return static_cast<int>(h % POOL_HASH_CHAINS);
}

bool short_name_equals(const PoolObject *e, const char *name, size_t len) {
    for (size_t i = 0; i < len; i++)
        if (e->name[i] != name[i]) return false;
    return e->name[len] == '\0';
}

void hash_link(PoolObject *e) {
    ++pool_layout_stamp;
    PoolObject *&head = hash_heads[e->bucket];
    e->hash_prev = nullptr;
    e->hash_next = head;
    if (head) head->hash_prev = e;
    head = e;
}

void hash_unlink(PoolObject *e) {
    ++pool_layout_stamp;
    if (e->hash_prev) e->hash_prev->hash_next = e->hash_next;
    else hash_heads[e->bucket] = e->hash_next;
    if (e->hash_next) e->hash_next->hash_prev = e->hash_prev;
    e->hash_prev = e->hash_next = nullptr;
}

void kind_link(PoolObject *e) {
    PoolObject *&head = kind_heads[e->kind];
    e->kind_prev = nullptr;
    e->kind_next = head;
    if (head) head->kind_prev = e;
    head = e;
}

void kind_unlink(PoolObject *e) {
    if (e->kind_prev) e->kind_prev->kind_next = e->kind_next;
    else kind_heads[e->kind] = e->kind_next;
    if (e->kind_next) e->kind_next->kind_prev = e->kind_prev;
    e->kind_prev = e->kind_next = nullptr;
}

void set_name(PoolObject *e, const char *name) {
    size_t len = name_length(name);
    if (len) std::memcpy(e->name, name, len);
    e->name[len] = '\0';
    e->bucket = hash_of(e->name, len);
}

// Allocates and links a block; NULL (nothing printed) when refused.
PoolObject *new_entry(const char *name, PoolObjectType kind, int32_t user, int16_t tag1,
                      int16_t tag2, int32_t len) {
    if (len < 0 || !kind_valid(kind)) return nullptr;
    if (refuse_allocs > 0) {
        refuse_allocs--;
        return nullptr;
    }
    void *block = mem_alloc(sizeof(PoolObject) + static_cast<size_t>(len));
    if (!block) return nullptr;
    PoolObject *e = static_cast<PoolObject *>(block);
    std::memset(e, 0, sizeof(PoolObject));
    set_name(e, name);
    e->capacity = e->used = len;
    e->kind = kind;
    e->user = user;
    e->tag1 = tag1;
    e->tag2 = tag2;
    e->hits = 0;
    hash_link(e);
    kind_link(e);
    return e;
}

// Inlined into the lookups, which run several times per do-file line.
[[gnu::always_inline]] inline PoolObject *search(const char *name, PoolObjectType kind) {
    const char *n = name ? name : "";
    size_t len;
    for (PoolObject *e = hash_heads[chain_of(n, &len)]; e; e = e->hash_next)
        if (e->kind == kind && short_name_equals(e, n, len)) return e;
    return nullptr;
}

// Every 11th hit moves the entry to the head of its hash chain.
void note_hit(PoolObject *e) {
    if (++e->hits > POOL_MTF_HITS) {
        e->hits = 0;
        if (e->hash_prev) {
            hash_unlink(e);
            hash_link(e);
        }
    }
}

PoolObject *lookup_entry(const char *name, PoolObjectType kind) {
    PoolObject *e = search(name, kind);
    if (e) note_hit(e);
    return e;
}

void free_entry(PoolObject *e) {
    if (cur_program_entry == pool_payload(e)) cur_program_entry = nullptr;
    hash_unlink(e);
    kind_unlink(e);
    std::free(e);
}

// Text of the out-of-memory line by kind, in the order of the kind numbers.
enum NomemForm : uint8_t { NAMED, PAREN, LOCAL, NONAME };
struct NomemText {
    PoolObjectType first, last;
    const char *text;
    NomemForm form;
};
constexpr NomemText nomem_texts[] = {
    {1, 1, "value label", NAMED},
    {2, 2, "global macro", NAMED},
    {3, 3, "varlist", NAMED},
    {4, 4, "last command", NAMED},
    {5, 5, "saved estimation result", NAMED},
    {6, 6, "variable label", NAMED},
    {7, 7, "program", NAMED},
    {9, 11, "matrix", NAMED},
    {12, 12, "command buffer", NAMED},
    {13, 13, "constraint", NAMED},
    {14, 14, "saved graph", NAMED},
    {15, 15, "scalar", NAMED},
    {16, 16, "estimates preserve/restore", NAMED},
    {17, 17, "characteristic", NAMED},
    {18, 18, "tracking the postfile", NAMED},
    {19, 19, "internal temporary matrix", NAMED},
    {20, 20, "scalar r(", PAREN},
    {21, 21, "local macro r(", PAREN},
    {22, 24, "matrix r(", PAREN},
    {25, 25, "scalar e(", PAREN},
    {26, 26, "local macro e(", PAREN},
    {27, 29, "matrix e(", PAREN},
    {30, 30, "local macro s(", PAREN},
    {31, 31, "plugin", NAMED},
    {33, 33, "byobs subcommand", NAMED},
    {36, 36, "file handle", NAMED},
    {37, 37, "program index", NAMED},
    {POOL_HELD_ESTIMATES_FIRST, POOL_HELD_ESTIMATES_LAST, "held estimates", NAMED},
    {POOL_LOCAL_MACRO_FIRST, POOL_LOCAL_MACRO_LAST, "local macro", LOCAL},
    {POOL_RETURN_SCALAR_FIRST, POOL_RETURN_SCALAR_LAST, "scalar return(", PAREN},
    {POOL_RETURN_MACRO_FIRST, POOL_RETURN_MACRO_LAST, "local macro return(", PAREN},
    {POOL_RETURN_MATRIX_FIRST, POOL_RETURN_MATRIX_LAST, "matrix return(", PAREN},
    {POOL_FV_LIST_FIRST, POOL_FV_LIST_LAST, "varlist ", NONAME},
};

// Saved form of a header: four pointer words (written as 0, ignored on
// load), capacity, used, bucket, kind, user, tag1, tag2, the name, hits and
// two bytes of padding, little-endian.
constexpr size_t SAVE_OFF_CAPACITY = 16;
constexpr size_t SAVE_OFF_NAME = 40;
constexpr size_t SAVE_OFF_HITS = SAVE_OFF_NAME + POOL_NAME_SIZE;
static_assert(SAVE_OFF_HITS + 1 + 2 == POOL_HEADER_BYTES);
constexpr int32_t LOAD_CHUNK = 12000;

void put32(unsigned char *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char *p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
uint32_t get32(const unsigned char *p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void encode_header(const PoolObject *e, unsigned char *out) {
    std::memset(out, 0, POOL_HEADER_BYTES);
    unsigned char *p = out + SAVE_OFF_CAPACITY;
    put32(p, static_cast<uint32_t>(e->capacity));
    put32(p + 4, static_cast<uint32_t>(e->used));
    put32(p + 8, static_cast<uint32_t>(e->bucket));
    put32(p + 12, static_cast<uint32_t>(e->kind));
    put32(p + 16, static_cast<uint32_t>(e->user));
    put16(p + 20, static_cast<uint16_t>(e->tag1));
    put16(p + 22, static_cast<uint16_t>(e->tag2));
    std::memcpy(out + SAVE_OFF_NAME, e->name, POOL_NAME_SIZE);
    out[SAVE_OFF_HITS] = e->hits;
}

// Reads exactly len bytes; false on a short read or error.
bool read_exact(int fd, void *buf, size_t len) {
    unsigned char *p = static_cast<unsigned char *>(buf);
    while (len > 0) {
        ssize_t n = ::read(fd, p, len);
        if (n <= 0) return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

void (*fixups[POOL_KIND_COUNT])(void *payload);

}  // namespace


namespace {

constexpr int SETTLE_KINDS_MAX = 8;
struct Settler {
    PoolObjectType kind;
    void (*settle)();
};
Settler settlers[SETTLE_KINDS_MAX];
int settler_count = 0;
bool settling = false;

// kind -1: every registered kind.
void settle(PoolObjectType kind) {
    if (settling || settler_count == 0) return;
    settling = true;
    for (int i = 0; i < settler_count; i++)
        if (kind == -1 || settlers[i].kind == kind) settlers[i].settle();
    settling = false;
}

void settle_entry(const void *payload) {
    if (payload && settler_count > 0) settle(pool_entry(payload)->kind);
}

}  // namespace

void pool_register_settle(PoolObjectType kind, void (*settle_fn)()) {
    if (!kind_valid(kind) || !settle_fn) return;
    ++pool_layout_stamp;
    for (int i = 0; i < settler_count; i++)
        if (settlers[i].kind == kind) {
            settlers[i].settle = settle_fn;
            return;
        }
    if (settler_count < SETTLE_KINDS_MAX) settlers[settler_count++] = {kind, settle_fn};
}


int pool_hash(const char *name) {
    return hash_of(name ? name : "", name_length(name));
}

void *pool_create_ex(const char *name, PoolObjectType kind, int32_t user, int16_t tag1,
                     int16_t tag2, int32_t len) {
    settle(kind);
    PoolObject *e = new_entry(name, kind, user, tag1, tag2, len);
    if (!e) return pool_nomem(name, kind);
    return pool_payload(e);
}

void *pool_create(const char *name, PoolObjectType kind, int32_t user, int32_t len) {
    return pool_create_ex(name, kind, user, -1, -1, len);
}

void *pool_create_from_ex(const char *name, PoolObjectType kind, int32_t user, int16_t tag1,
                          int16_t tag2, const void *src, int32_t len) {
    void *p = pool_create_ex(name, kind, user, tag1, tag2, len);
    if (p && len > 0) std::memcpy(p, src, static_cast<size_t>(len));
    return p;
}

void *pool_create_from(const char *name, PoolObjectType kind, int32_t user, const void *src,
                       int32_t len) {
    return pool_create_from_ex(name, kind, user, -1, -1, src, len);
}

void *pool_lookup(const char *name, PoolObjectType kind, int32_t *user_out) {
    settle(kind);
    PoolObject *e = lookup_entry(name, kind);
    if (!e) return nullptr;
    if (user_out) *user_out = e->user;
    return pool_payload(e);
}

void *pool_lookup_memo_full(const char *name, PoolObjectType kind, int32_t *user_out,
                            PoolMemo *memo) {
    settle(kind);
    PoolObject *e;
    if (memo->stamp == pool_layout_stamp && memo->kind == kind) {
        e = memo->entry;
        if (e) note_hit(e);
    } else {
        e = lookup_entry(name, kind);
        memo->kind = kind;
        memo->entry = e;
        memo->plain = true;
        for (int i = 0; i < settler_count; i++)
            if (settlers[i].kind == kind) memo->plain = false;
    }
    // A move to the chain head keeps e the first of its name and kind.
    memo->stamp = pool_layout_stamp;
    if (!e) return nullptr;
    if (user_out) *user_out = e->user;
    return pool_payload(e);
}

void pool_memo_hit_move(PoolObject *e, PoolMemo *memo) {
    // note_hit's move, its count already taken.
    e->hits = 0;
    if (e->hash_prev) {
        hash_unlink(e);
        hash_link(e);
    }
    memo->stamp = pool_layout_stamp;
}

void *pool_find(const char *name, PoolObjectType kind) {
    settle(kind);
    return pool_payload(search(name, kind));
}

void *pool_find_any(const char *name) {
    settle(-1);
    size_t len = name_length(name);
    const char *n = name ? name : "";
    for (PoolObject *e = hash_heads[hash_of(n, len)]; e; e = e->hash_next)
        if (name_equals(e, n, len)) return pool_payload(e);
    return nullptr;
}

void *pool_fetch(const char *name, PoolObjectType kind, int32_t *user_out, void *dst,
                 int32_t len) {
    settle(kind);
    PoolObject *e = lookup_entry(name, kind);
    if (!e) return nullptr;
    if (user_out) *user_out = e->user;
    if (len == -1) len = e->user;
    // Never read past the block, whatever the user word says.
    if (len > e->capacity) len = e->capacity;
    if (dst && len > 0) std::memcpy(dst, pool_payload(e), static_cast<size_t>(len));
    return pool_payload(e);
}

void *pool_replace(const char *name, PoolObjectType kind, int32_t user, int16_t tag1,
                   int16_t tag2, int32_t len) {
    settle(kind);
    PoolObject *found = lookup_entry(name, kind);
    return pool_replace_found(found ? pool_payload(found) : nullptr, name, kind, user, tag1, tag2,
                              len);
}

void *pool_replace_found_new(void *old_payload, const char *name, PoolObjectType kind,
                             int32_t user, int16_t tag1, int16_t tag2, int32_t len) {
    // The new block comes first, so that a refusal leaves the old entry.
    void *p = pool_create_ex(name, kind, user, tag1, tag2, len);
    if (p && old_payload) pool_free(old_payload);
    return p;
}

void *pool_copy(const char *dst_name, PoolObjectType dst_kind, const char *src_name,
                PoolObjectType src_kind, bool drop_missing) {
    settle(src_kind);
    settle(dst_kind);
    PoolObject *src = lookup_entry(src_name, src_kind);
    if (!src) {
        if (drop_missing) pool_free(pool_find(dst_name, dst_kind));
        return nullptr;
    }
    size_t dlen = name_length(dst_name);
    if (dst_kind == src_kind && name_equals(src, dst_name ? dst_name : "", dlen))
        return pool_payload(src);
    void *dst = pool_replace(dst_name, dst_kind, src->user, src->tag1, src->tag2, src->used);
    if (dst && src->used > 0) std::memcpy(dst, pool_payload(src), static_cast<size_t>(src->used));
    return dst;
}

void pool_free(void *payload) {
    settle_entry(payload);
    if (payload) free_entry(pool_entry(payload));
}

void pool_free_type(PoolObjectType kind) {
    if (!kind_valid(kind)) return;
    settle(kind);
    while (kind_heads[kind]) free_entry(kind_heads[kind]);
}

void pool_free_all() {
    for (PoolObjectType k = 0; k < POOL_KIND_COUNT; k++) pool_free_type(k);
}

void pool_reset() {
    settle(-1);
    ++pool_layout_stamp;
    std::memset(hash_heads, 0, sizeof hash_heads);
    std::memset(kind_heads, 0, sizeof kind_heads);
}

void *pool_next(const void *prev, char *name_out, PoolObjectType kind, int32_t *out) {
    settle(kind);
    PoolObject *e = nullptr;
    if (kind == -1) {
        PoolObjectType k = 0;
        if (prev) {
            PoolObject *p = pool_entry(prev);
            e = p->kind_next;
            k = p->kind + 1;
        }
        for (; !e && k < POOL_KIND_COUNT; k++) e = kind_heads[k];
    } else if (kind_valid(kind)) {
        e = prev ? pool_entry(prev)->kind_next : kind_heads[kind];
    }
    if (!e) return nullptr;
    if (name_out) std::memcpy(name_out, e->name, POOL_NAME_SIZE);
    if (out) *out = kind == -1 ? e->kind : e->user;
    return pool_payload(e);
}

void *pool_next_same_name(const void *payload, PoolObjectType kind) {
    if (!payload) return nullptr;
    settle(kind);
    PoolObject *from = pool_entry(payload);
    for (PoolObject *e = from->hash_next; e; e = e->hash_next)
        if ((kind == -1 || e->kind == kind) && std::strcmp(e->name, from->name) == 0)
            return pool_payload(e);
    return nullptr;
}

void pool_rename(void *payload, const char *new_name) {
    if (!payload) return;
    settle_entry(payload);
    PoolObject *e = pool_entry(payload);
    hash_unlink(e);
    set_name(e, new_name);
    hash_link(e);
}

void pool_move_to_front(void *payload) {
    if (!payload) return;
    PoolObject *e = pool_entry(payload);
    hash_unlink(e);
    hash_link(e);
    kind_unlink(e);
    kind_link(e);
}

void pool_set_type(void *payload, PoolObjectType kind) {
    if (!payload || !kind_valid(kind)) return;
    settle_entry(payload);
    settle(kind);
    PoolObject *e = pool_entry(payload);
    ++pool_layout_stamp;
    kind_unlink(e);
    e->kind = kind;
    kind_link(e);
}

void *pool_retype_all(PoolObjectType from, PoolObjectType to) {
    if (!kind_valid(from) || !kind_valid(to)) return nullptr;
    settle(from);
    settle(to);
    if (!kind_heads[from]) return nullptr;
    if (from == to) return pool_payload(kind_heads[to]);
    ++pool_layout_stamp;
    PoolObject *tail = kind_heads[from];
    for (PoolObject *e = kind_heads[from]; e; e = e->kind_next) {
        e->kind = to;
        tail = e;
    }
    tail->kind_next = kind_heads[to];
    if (kind_heads[to]) kind_heads[to]->kind_prev = tail;
    kind_heads[to] = kind_heads[from];
    kind_heads[from] = nullptr;
    return pool_payload(kind_heads[to]);
}

void pool_totals(uint32_t *capacity_sum, uint32_t *used_sum) {
    settle(-1);
    uint32_t cap = 0, used = 0;
    for (PoolObjectType k = 0; k < POOL_KIND_COUNT; k++)
        for (PoolObject *e = kind_heads[k]; e; e = e->kind_next) {
            cap += static_cast<uint32_t>(e->capacity);
            used += static_cast<uint32_t>(e->used);
        }
    if (capacity_sum) *capacity_sum = cap;
    if (used_sum) *used_sum = used;
}

void pool_register_fixup(PoolObjectType kind, void (*fixup)(void *payload)) {
    if (kind_valid(kind)) fixups[kind] = fixup;
}

int pool_save(int fd) {
    settle(-1);
    unsigned char header[POOL_HEADER_BYTES];
    int status = 0;
    for (PoolObjectType k = 0; k < POOL_KIND_COUNT; k++)
        for (PoolObject *e = kind_heads[k]; e; e = e->kind_next) {
            encode_header(e, header);
            status = fd_write_sticky(fd, header, POOL_HEADER_BYTES);
            if (e->used > 0) status = fd_write_sticky(fd, pool_payload(e), static_cast<size_t>(e->used));
        }
    std::memset(header, 0, sizeof header);
    put32(header + SAVE_OFF_CAPACITY + 12, static_cast<uint32_t>(POOL_SAVE_END_KIND));
    status = fd_write_sticky(fd, header, POOL_HEADER_BYTES);
    return status;
}

int pool_load(int fd) {
    unsigned char header[POOL_HEADER_BYTES];
    int status = 0;
    static unsigned char chunk[LOAD_CHUNK];
    for (;;) {
        if (!read_exact(fd, header, POOL_HEADER_BYTES)) return 1;
        const unsigned char *p = header + SAVE_OFF_CAPACITY;
        int32_t used = static_cast<int32_t>(get32(p + 4));
        PoolObjectType kind = static_cast<PoolObjectType>(get32(p + 12));
        int32_t user = static_cast<int32_t>(get32(p + 16));
        if (kind == POOL_SAVE_END_KIND) return status;
        // A header no save could have written: treat the file as cut short.
        if (!kind_valid(kind) || used < 0) return 1;
        char name[POOL_NAME_SIZE];
        std::memcpy(name, header + SAVE_OFF_NAME, POOL_NAME_SIZE);
        name[POOL_NAME_MAX] = '\0';
        unsigned char *dst = static_cast<unsigned char *>(pool_create(name, kind, user, used));
        if (!dst) status = 2;
        for (int32_t done = 0; done < used;) {
            int32_t n = used - done < LOAD_CHUNK ? used - done : LOAD_CHUNK;
            if (!read_exact(fd, chunk, static_cast<size_t>(n))) return 1;
            if (dst) {
                std::memcpy(dst + done, chunk, static_cast<size_t>(n));
                if (fixups[kind]) fixups[kind](dst);
            }
            done += n;
        }
    }
}

namespace {

// Position of e in its hash chain, -1 when it is missing from it.
int chain_position(const PoolObject *e) {
    int pos = 0;
    for (const PoolObject *x = hash_heads[e->bucket]; x; x = x->hash_next, pos++)
        if (x == e) return pos;
    return -1;
}

// The four summary lines over a set of chains.
void chain_summary(int used, int total, int min_len, int max_len, int entries) {
    char line[160];
    std::snprintf(line, sizeof line, "      used = %d/%d = ", used, total);
    out_text(line);
    out_text(format_number("%7.4f", static_cast<double>(used) / total));
    out_newline();
    std::snprintf(line, sizeof line, "      min length = %d\n", min_len);
    out_text(line);
    std::snprintf(line, sizeof line, "      max length = %d\n", max_len);
    out_text(line);
    out_text("      avg length = ");
    if (used > 0) out_text(format_number("%9.0g", static_cast<double>(entries) / used));
    out_newline();
}

}  // namespace

void pool_check_dump() {
    settle(-1);
    char line[POOL_NAME_SIZE + 160];
    int n1 = 0, n2 = 0;
    unsigned long total1 = 0, total2 = 0;
    int hash_used = 0, hash_min = 2147483647, hash_max = 0;
    for (PoolObject *head : hash_heads) {
        int len = 0;
        for (PoolObject *e = head; e; e = e->hash_next, len++) {
            n1++;
            total1 += static_cast<unsigned long>(e->capacity);
        }
        if (len) {
            hash_used++;
            if (len < hash_min) hash_min = len;
            if (len > hash_max) hash_max = len;
        }
    }
    int kind_used = 0, kind_min = 2147483647, kind_max = 0;
    for (PoolObject *head : kind_heads) {
        int len = 0;
        for (PoolObject *e = head; e; e = e->kind_next, len++) {
            n2++;
            total2 += static_cast<unsigned long>(e->capacity);
        }
        if (len) {
            kind_used++;
            if (len < kind_min) kind_min = len;
            if (len > kind_max) kind_max = len;
        }
    }
    std::snprintf(line, sizeof line, "n1=%d total1=%lu\n", n1, total1);
    out_text(line);
    std::snprintf(line, sizeof line, "n2=%d total2=%lu\n", n2, total2);
    out_text(line);
    if (n1 != n2 || total1 != total2) out_text("--> totals not equal\n");

    out_text("checking name back pointers\n");
    for (PoolObject *head : hash_heads) {
        if (head && head->hash_prev) out_text("failure 1\n");
        for (PoolObject *e = head; e; e = e->hash_next)
            if (e->hash_next && e->hash_next->hash_prev != e) out_text("failure 2\n");
    }
    out_text("checking type back pointers\n");
    for (PoolObject *head : kind_heads) {
        if (head && head->kind_prev) out_text("failure 1\n");
        for (PoolObject *e = head; e; e = e->kind_next)
            if (e->kind_next && e->kind_next->kind_prev != e) out_text("failure 2\n");
    }

    uint8_t saved_class = out_class;
    out_class = OUT_TEXT;
    out_text("Queue summary:\n");
    chain_summary(hash_used, POOL_HASH_CHAINS, hash_min, hash_max, n1);
    out_text("Type summary:\n");
    chain_summary(kind_used, POOL_KIND_COUNT, kind_min, kind_max, n2);
    out_class = saved_class;

    out_text("Map:\n");
    for (PoolObject *head : kind_heads) {
        if (!head) continue;
        out_tagl("{hline}\n");
        out_tagl("    addr  typ/usb  user     len  pos              name\n");
        out_tagl("{hline}\n");
        for (PoolObject *e = head; e; e = e->kind_next) {
            if (out_break) return;
            // TODO(data): rows x columns when the matrix store recognises the payload.
            std::snprintf(line, sizeof line, "%08llx %4d/%3d %5d %7d %4d%14s%s\n",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(e)),
                          e->kind, e->tag1, e->user, e->used, chain_position(e), "", e->name);
            out_text(line);
        }
    }
}

void *pool_nomem(const char *name, PoolObjectType kind) {
    const char *text = "";
    NomemForm form = NAMED;
    for (const NomemText &t : nomem_texts)
        if (kind >= t.first && kind <= t.last) {
            text = t.text;
            form = t.form;
            break;
        }
    const char *n = name ? name : "";
    char line[POOL_NAME_SIZE + 64];
    switch (form) {
    case PAREN: std::snprintf(line, sizeof line, "insufficient memory for %s%.*s)", text, POOL_NAME_MAX, n); break;
    case NONAME: std::snprintf(line, sizeof line, "insufficient memory for %s", text); break;
    case LOCAL: std::snprintf(line, sizeof line, "insufficient memory for %s %.*s", text, POOL_NAME_MAX, *n ? n + 1 : n); break;
    case NAMED: std::snprintf(line, sizeof line, "insufficient memory for %s %.*s", text, POOL_NAME_MAX, n); break;
    }
    out_class = OUT_ERROR;
    out_text(line);
    out_newline();
    return nullptr;
}

void pool_test_refuse_allocs(int n) { refuse_allocs = n; }
