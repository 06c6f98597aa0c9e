// Named-object pool: the engine's one store of named, typed memory blocks
// (programs, macros, value and variable labels, matrices, scalars, stored
// results, characteristics, ...).
//
// Every block is found by (name, kind). The pool keeps each block in a hash
// chain by name (1009 chains) and in a chain by kind (one per kind 0..6360);
// new entries go to the head of both. Callers hold the payload pointer that
// follows the entry header; every operation that takes an entry takes that
// payload pointer. One global instance, engine thread only, no locking.
//
// Creators report an allocation failure once, through pool_nomem ("insufficient
// memory for ..."), and return NULL; the caller returns its own code (950 or
// 909). Names are at most POOL_NAME_MAX bytes; a longer name is cut there, for
// creation and lookup alike.
//
// Needs: mem_alloc, the output primitives, fd_write_sticky and the
// interpreter's cur_program_entry.
#pragma once
#include <cstdint>

#include "engine/interp/names.h"

// Limits and accounting constants of the pool.
constexpr int POOL_NAME_MAX = NAME_MAX_BYTES;                  // bytes of a name
constexpr int POOL_NAME_SIZE = POOL_NAME_MAX + 1;   // with its NUL
constexpr int POOL_HASH_CHAINS = 1009;
constexpr int POOL_KIND_COUNT = 6361;               // kinds 0..6360
constexpr int32_t POOL_HEADER_BYTES = 172;          // header size the saved form and reports count
constexpr int32_t POOL_SAVE_END_KIND = 6362;        // kind word of the saved form's terminator
constexpr int POOL_MTF_HITS = 10;                   // hits before an entry moves to the chain head

// The kind of a pool entry (0..6360).
using PoolObjectType = int32_t;

constexpr PoolObjectType POOL_VALUE_LABEL = 1;
constexpr PoolObjectType POOL_GLOBAL_MACRO = 2;
constexpr PoolObjectType POOL_VARLIST = 3;
constexpr PoolObjectType POOL_LAST_COMMAND = 4;
constexpr PoolObjectType POOL_SAVED_ESTIMATES = 5;
constexpr PoolObjectType POOL_VAR_LABEL = 6;
constexpr PoolObjectType POOL_PROGRAM = 7;
constexpr PoolObjectType POOL_MATRIX = 9;
constexpr PoolObjectType POOL_MATRIX_ROWNAMES = 10;
constexpr PoolObjectType POOL_MATRIX_COLNAMES = 11;
constexpr PoolObjectType POOL_COMMAND_BUFFER = 12;
constexpr PoolObjectType POOL_CONSTRAINT = 13;
constexpr PoolObjectType POOL_SAVED_GRAPH = 14;
constexpr PoolObjectType POOL_SCALAR = 15;
constexpr PoolObjectType POOL_ESTIMATES_HOLD = 16;
constexpr PoolObjectType POOL_CHARACTERISTIC = 17;
constexpr PoolObjectType POOL_POSTFILE = 18;
constexpr PoolObjectType POOL_TEMP_MATRIX = 19;
constexpr PoolObjectType POOL_R_SCALAR = 20;
constexpr PoolObjectType POOL_R_MACRO = 21;
constexpr PoolObjectType POOL_R_MATRIX_FIRST = 22;
constexpr PoolObjectType POOL_R_MATRIX_LAST = 24;
constexpr PoolObjectType POOL_E_SCALAR = 25;
constexpr PoolObjectType POOL_E_MACRO = 26;
constexpr PoolObjectType POOL_E_MATRIX_FIRST = 27;
constexpr PoolObjectType POOL_E_MATRIX_LAST = 29;
constexpr PoolObjectType POOL_S_MACRO = 30;
constexpr PoolObjectType POOL_PLUGIN = 31;
constexpr PoolObjectType POOL_BYOBS = 33;
constexpr PoolObjectType POOL_FILE_HANDLE = 36;
constexpr PoolObjectType POOL_PROGRAM_INDEX = 37;
constexpr PoolObjectType POOL_RETURN_HOLD = 38;
constexpr PoolObjectType POOL_CLASS_DEF = 40;
constexpr PoolObjectType POOL_TOLVA_LIBRARY = 43;
constexpr PoolObjectType POOL_TOLVA_MEMBER = 44;
constexpr PoolObjectType POOL_MATRIX_FILE = 47;
constexpr PoolObjectType POOL_NAMED_LOG = 48;
constexpr PoolObjectType POOL_STRING_LIST = 57;
constexpr PoolObjectType POOL_SNAPSHOT = 58;
constexpr PoolObjectType POOL_BUSINESS_CALENDAR = 61;
constexpr PoolObjectType POOL_HELD_ESTIMATES_FIRST = 62;
constexpr PoolObjectType POOL_HELD_ESTIMATES_LAST = 5178;
constexpr PoolObjectType POOL_LOCAL_MACRO_FIRST = 5179;   // + nesting level
constexpr PoolObjectType POOL_LOCAL_MACRO_LAST = 5242;
constexpr PoolObjectType POOL_RETURN_SCALAR_FIRST = 5243;
constexpr PoolObjectType POOL_RETURN_SCALAR_LAST = 5306;
constexpr PoolObjectType POOL_RETURN_MACRO_FIRST = 5307;
constexpr PoolObjectType POOL_RETURN_MACRO_LAST = 5370;
constexpr PoolObjectType POOL_RETURN_MATRIX_FIRST = 5371;
constexpr PoolObjectType POOL_RETURN_MATRIX_LAST = 5690;
constexpr PoolObjectType POOL_FV_LIST_FIRST = 5761;       // blocks of 50 kinds
constexpr PoolObjectType POOL_FV_LIST_LAST = 6360;

// One block of the pool: this header, then the payload at once.
// Payloads are aligned for any scalar type.
struct alignas(16) PoolObject {
    PoolObject *hash_prev;     // null for the head of its hash chain
    PoolObject *hash_next;
    PoolObject *kind_prev;     // null for the head of its kind chain
    PoolObject *kind_next;
    int32_t capacity;          // payload bytes allocated
    int32_t used;              // payload bytes in use (<= capacity)
    int32_t bucket;            // hash chain 0..1008
    PoolObjectType kind;
    int32_t user;              // interpreted by the owner of the kind
    int16_t tag1;              // owner's tags; -1 unless set
    int16_t tag2;
    char name[POOL_NAME_SIZE];
    uint8_t hits;              // lookups since the last move to the chain head
};

// The program whose lines the interpreter is reading is owned by the
// interpreter; freeing its entry here leaves its pointer null.

// Header of a payload, and the payload of a header (inline: every owner of
// a kind calls them on its hot paths).
inline PoolObject *pool_entry(const void *payload) {
    return payload ? reinterpret_cast<PoolObject *>(const_cast<void *>(payload)) - 1 : nullptr;
}
inline void *pool_payload(PoolObject *entry) { return entry ? entry + 1 : nullptr; }

// The hash chain of a name: h = h*31 + byte over the (cut) name, mod 1009.
int pool_hash(const char *name);

void *pool_create(const char *name, PoolObjectType kind, int32_t user, int32_t len);
void *pool_create_ex(const char *name, PoolObjectType kind, int32_t user,
                     int16_t tag1, int16_t tag2, int32_t len);
void *pool_create_from(const char *name, PoolObjectType kind, int32_t user,
                       const void *src, int32_t len);
void *pool_create_from_ex(const char *name, PoolObjectType kind, int32_t user,
                          int16_t tag1, int16_t tag2, const void *src, int32_t len);

// Lookup with the move-to-front rule (every 11th hit moves the entry to the
// head of its hash chain); user_out may be null.
void *pool_lookup(const char *name, PoolObjectType kind, int32_t *user_out);
// A caller that looks one name up again and again (a loop's macro) keeps
// the answer in a memo. It stands only while the pool's layout is the same:
// making, freeing, renaming or retyping any entry, or moving one within its
// hash chain, outdates every memo. The caller keeps one memo per name.
struct PoolMemo {
    uint64_t stamp = 0;            // the layout it was taken in; 0 none
    PoolObjectType kind = -1;
    PoolObject *entry = nullptr;   // null: the name was not there
    bool plain = false;            // no settle routine for the kind
};
// The layout memos are taken in; registering a settle routine changes it too.
extern uint64_t pool_layout_stamp;
// The full look-up behind pool_lookup_memo, and its move to the chain head.
void *pool_lookup_memo_full(const char *name, PoolObjectType kind, int32_t *user_out,
                            PoolMemo *memo);
void pool_memo_hit_move(PoolObject *e, PoolMemo *memo);
// pool_lookup through memo, with the same hits and moves to the chain head
// (inline: a loop asks it on every pass).
inline void *pool_lookup_memo(const char *name, PoolObjectType kind, int32_t *user_out,
                              PoolMemo *memo) {
    if (memo->stamp != pool_layout_stamp || memo->kind != kind || !memo->plain)
        return pool_lookup_memo_full(name, kind, user_out, memo);
    PoolObject *e = memo->entry;
    if (!e) return nullptr;
    if (++e->hits > POOL_MTF_HITS) pool_memo_hit_move(e, memo);
    if (user_out) *user_out = e->user;
    return pool_payload(e);
}
// Lookups that never reorder.
void *pool_find(const char *name, PoolObjectType kind);
void *pool_find_any(const char *name);
// pool_lookup, then copies len payload bytes to dst (len -1: the user word).
void *pool_fetch(const char *name, PoolObjectType kind, int32_t *user_out,
                 void *dst, int32_t len);

// Makes sure (name, kind) exists with room for len bytes: an entry whose
// capacity is close enough is reused as it is (payload unchanged), else a new
// block replaces it. When the new block cannot be had the old entry stays and
// NULL is returned.
void *pool_replace(const char *name, PoolObjectType kind, int32_t user,
                   int16_t tag1, int16_t tag2, int32_t len);
// The new block of pool_replace_found, for an old entry (or none) that does
// not fit.
void *pool_replace_found_new(void *old, const char *name, PoolObjectType kind, int32_t user,
                             int16_t tag1, int16_t tag2, int32_t len);
// pool_replace for a caller that has just looked the entry up: old is its
// payload (pool_lookup of the same name and kind) or null when there is none.
// Inline: a loop stores its macros through it on every pass.
inline void *pool_replace_found(void *old, const char *name, PoolObjectType kind, int32_t user,
                                int16_t tag1, int16_t tag2, int32_t len) {
    if (PoolObject *e = pool_entry(old)) {
        // Close enough: within half the new size, or 1024 bytes, at least 128.
        const int32_t slack = len < 2050 ? len / 2 : 1024;
        const int32_t margin = slack > 128 ? slack : 128;
        if (e->capacity >= len && len >= e->capacity - margin) {
            e->user = user;
            e->tag1 = tag1;
            e->tag2 = tag2;
            e->used = len;
            return old;
        }
    }
    return pool_replace_found_new(old, name, kind, user, tag1, tag2, len);
}
// Copies an entry (used bytes, user word, tags) through pool_replace. A missing
// source with drop_missing frees the destination. Returns the destination or
// NULL.
void *pool_copy(const char *dst_name, PoolObjectType dst_kind,
                const char *src_name, PoolObjectType src_kind, bool drop_missing);

void pool_free(void *payload);
void pool_free_type(PoolObjectType kind);
void pool_free_all();
void pool_reset();

// Iteration: kind -1 walks every kind in ascending order (out receives the
// kind), a given kind walks its chain (out receives the user word). name_out
// (POOL_NAME_SIZE bytes) and out may be null.
void *pool_next(const void *prev, char *name_out, PoolObjectType kind, int32_t *out);
void *pool_next_same_name(const void *payload, PoolObjectType kind);

void pool_rename(void *payload, const char *new_name);
// Moves an entry to the head of its chains, where a new entry would go, so
// that listings see it as the latest; its payload is not looked at.
void pool_move_to_front(void *payload);
void pool_set_type(void *payload, PoolObjectType kind);
// Moves the whole from chain, in order, in front of the to chain; returns the
// new head of the to chain, or NULL when nothing was moved.
void *pool_retype_all(PoolObjectType from, PoolObjectType to);

void pool_totals(uint32_t *capacity_sum, uint32_t *used_sum);

// Saved form (a temporary file while the engine's tables are rebuilt):
// 0 or nonzero; load gives 0, 1 (short read) or 2 (an entry could not be made).
int pool_save(int fd);
int pool_load(int fd);

// Owners whose payload holds pointers into itself register a routine that
// re-points them after pool_load moved the payload (business calendars).
void pool_register_fixup(PoolObjectType kind, void (*fixup)(void *payload));

// Owners that keep changes to their entries aside for a while (value labels
// gather appended entries) register a routine that puts them in place. Every
// operation that finds, lists, copies, frees, renames, retypes, saves or
// creates entries of that kind runs it first, so no caller sees an entry
// without those changes. The routine may use the pool; it must not move an
// existing entry.
void pool_register_settle(PoolObjectType kind, void (*settle)());

void pool_check_dump();
// Prints "insufficient memory for ..." for (name, kind); returns NULL.
void *pool_nomem(const char *name, PoolObjectType kind);

// Test hook: the next n block allocations of the pool are refused.
void pool_test_refuse_allocs(int n);
