// strL values: value objects (GSO), per-cell references (Dsablob) and shared
// value records (Dsaigso) with copy on write, their memory accounting against
// max_memory, and the strL storage messages.
//
// A GSO pointer whose value is 1, 2 or 3 is a failure code (memory, temporary
// disk space, input/output), passed on by every operation that takes a GSO.
// Values stay in memory. Engine thread only.
//
// Needs: mem_alloc, the output primitives, the dataset store.
#pragma once
#include <cstdint>

#include "engine/data/storage_type.h"

struct DsaStore;

constexpr uint8_t GSO_BINARY = 129;
constexpr uint8_t GSO_TEXT = 130;              // data end with a NUL
constexpr uint8_t GSO_PINNED = 0x80;           // never freed or taken over
constexpr uint8_t GSO_HELD = 0x40;             // owned by a value record
constexpr int GSO_HEADER_BYTES = 8;
constexpr int STRL_BLOB_BYTES = 12;            // accounting size of a Dsablob
constexpr int STRL_IGSO_BYTES = 28;            // accounting size of a Dsaigso
constexpr int STRL_MAX_STORES = 150;
constexpr int STRL_GET_MAX = ST_STR_MAX;             // bytes of a strL the text getters copy

// A value object: this header, then storlen data bytes.
struct GSO {
    uint8_t type;
    uint8_t style;     // 0: the data follow the header
    uint8_t flags;
    uint8_t unused;
    int32_t storlen;
};
static_assert(sizeof(GSO) == GSO_HEADER_BYTES);

inline unsigned char *gso_data(GSO *g) { return reinterpret_cast<unsigned char *>(g + 1); }
inline const unsigned char *gso_data(const GSO *g) {
    return reinterpret_cast<const unsigned char *>(g + 1);
}
// Failure codes carried in place of a GSO pointer.
inline bool gso_is_code(const GSO *g) {
    return reinterpret_cast<uintptr_t>(g) >= 1 && reinterpret_cast<uintptr_t>(g) <= 3;
}
inline GSO *gso_code(int code) { return reinterpret_cast<GSO *>(static_cast<uintptr_t>(code)); }

// The shared value record several cells may point to.
struct Dsaigso {
    GSO *gso;
    uint32_t Filepos;
    int32_t gsono_var;
    int32_t gsono_obs;
    int32_t GSOtype;
    int32_t GSOstorlen;
    uint32_t linkcnt;
};

// A strL cell's reference; the store's list head has the same shape.
struct Dsablob {
    Dsaigso *igso;
    Dsablob *prev;
    Dsablob *next;
};

extern GSO *gso_empty;
extern Dsaigso *igso_empty;

// Accounting of strL memory.
extern uint32_t strl_n_blobs;
extern uint32_t strl_n_igso;
extern uint32_t strl_n_gso;
extern uint32_t strl_bytes;

GSO *gso_new(int type, int storlen, const void *src);
GSO *gso_new_raw(int type, int storlen, const void *src);
GSO *gso_make(int type, int len, const void *src);
GSO *gso_make_raw(int type, int len, const void *src);
int gso_free(GSO *g);
int gso_content_len(int type, int storlen);
int gso_storlen(int type, int length);
int gso_init_empty();

GSO *dsaigso_gso(Dsaigso *r);
uint32_t dsaigso_release(Dsaigso *r);
int dsaigso_set_gso(Dsaigso *r, GSO *g);

// The cell value becomes g (null empties it); the reference, 0 or a code.
Dsablob *strl_cell_assign(Dsablob *head, Dsablob *b, GSO *g);
Dsablob *strl_share(Dsablob *head, Dsablob *dst, Dsablob *src);
void blob_release(Dsablob *b);
int dsa_set_strl_gso(DsaStore *s, int v, int i, GSO *g);
int strl_share_cells(DsaStore *s, int v, int i, int w, int j);

Dsablob *strl_list_new();
void strl_list_clear(Dsablob *head);
void strl_list_free(Dsablob *head);
int strl_attach(DsaStore *s);
void strl_detach(DsaStore *s);
void strl_forget(DsaStore *s);

int strl_init();
void strl_shutdown();

// The accounting bytes that the list of one store adds to the strL counters:
// 12 per reference (the head included), 28 per value record other than the
// shared empty one and 8 + storlen per value held, each record once.
uint64_t strl_list_bytes(const Dsablob *head);

// The (v, o) marks of every value record of the list become 0 (the dataset
// writer numbers the values it writes anew).
void strl_vo_clear_all(Dsablob *head);

// Diagnostics, printed in the text class.
void gso_dump(const GSO *g);
void dsablob_dump(const Dsablob *b, bool with_record);
void strl_list_dump(const Dsablob *head);
constexpr int GSO_DUMP_TEXT_MAX = 40;   // shorter texts are shown in the dump

// Prints the strL storage message of a code: 1 -> 950, 2 -> 699, 3 -> 691,
// other nonzero -> 9377; 0 -> 0 silently.
int strl_storage_error(int code);
// The support page the 9377 message links to ("" = no link); a setting.
extern const char *strl_support_url;
