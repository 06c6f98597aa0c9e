// The dataset store (DsaStore): one dataset in memory, its variables with
// their storage types, names, display formats and value-label names, and its
// observations in fixed-size segments.
//
// Row model: rows 0.._No_-1, row 0 the scratch row; observation i is row i, so
// _N = _No_ - 1 (0 for a store that never had a row). Row r lies in segment
// r / n_per_S at (r mod n_per_S) * width bytes; the map fsa holds that segment
// for every row. The cell of variable v (1-based) is off[v-1] bytes into the
// row. Invariants: lrec = off[K-1] + width of typ[K-1] (0 when K = 0), offsets
// without gaps, width >= lrec, row_cap >= _No_, lwidth >= lrec,
// ln_per_S * S >= _No_, K <= K_max.
//
// One store is current (dsa_current); its K, _N, K_max and table addresses are
// published in cur_K, cur_N, cur_K_max and cur_tables. Growth lives in
// dsa_growth.h, the rows' own memory in dsa_rows.h, removal in dsa_shrink.h,
// cells in dsa_cells.h, the memory settings and messages in dsa_memory.h.
// Engine thread only.
//
// Needs: mem_alloc, error and the output primitives, the strL registry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/data/storage_type.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"

constexpr int DSA_NAME_SIZE = NAME_SIZE;  // variable-name entry: 128 bytes and NUL
constexpr int DSA_FMT_SIZE = 57;       // display-format entry: 56 bytes and NUL
constexpr int DSA_LBL_SIZE = NAME_SIZE;   // value-label-name entry
constexpr int DSA_HIST_SLOTS = 200;
constexpr int DSA_LABEL_SIZE = 321;    // dataset label: 80 characters of UTF-8

// Store states.
constexpr int DSA_STOPPED = 1;
constexpr int DSA_STARTING = 2;
constexpr int DSA_RUNNING = 3;
// The map could not follow a change (9666): the store's rows can no longer
// be located. Every store operation refuses with 9666 and the published
// values stay 0, so no command reaches a cell; only destruction remains.
constexpr int DSA_LOST = 4;
constexpr int DSA_RC_LOST = 9666;
// The most observations a dataset holds: the store's most rows (N_max at
// start) less the scratch row. set obs and c(max_N_theory) state this one.
constexpr int32_t DSA_OBS_MAX = 2147483620;

// Events of the history ring.
enum DsaHistEvent : int {
    DSA_EV_HIST_ON = 1, DSA_EV_HIST_OFF = 2, DSA_EV_INIT = 4, DSA_EV_START = 5,
    DSA_EV_START_OK = 6, DSA_EV_NOISY = 7, DSA_EV_NICENESS = 8, DSA_EV_MIN_MEMORY = 9,
    DSA_EV_MAX_MEMORY = 10, DSA_EV_DROP_OPEN = 11, DSA_EV_DROP = 12, DSA_EV_DROP_CLOSE = 13,
    DSA_EV_TRUNCATE_S = 14, DSA_EV_ADD_S_UPTO = 15, DSA_EV_ADD_S_NECS = 16,
    DSA_EV_ADD_S_DES = 17, DSA_EV_ADJ_WIDTH = 18, DSA_EV_ADJ_S = 19, DSA_EV_SHUTDOWN = 20,
};

// Entry i is the NUL-terminated text at data + i * elsize.
struct NameTable {
    char *data;
    uint32_t alloc;   // entries
    int elsize;
};

struct HistEntry {
    int seq, event, value, w, S, No, l;
};

// Observation-to-segment map (fsa_map.h).
struct FsaMap {
    uint32_t n_per_S;   // rows per segment when last filled
    uint32_t No;        // rows (scratch row included) when last filled
    uint32_t dir_alloc;
    uint16_t **dir;     // pages of 2^19 segment numbers
    uint32_t block;     // pages in use
};

struct Dsablob;

// Field names follow the store's own words; _No_ and _N_max are spelled No
// and N_max (C++ reserves leading underscores before capitals).
struct DsaStore {
    int state;
    uint8_t is_current;
    uint8_t noisy;
    uint32_t memory_min;
    uint32_t memory_min_S;
    uint32_t memory_max_S;
    int K_max;
    int N_max;                  // most rows (_No_)
    int pfull_up_trigger;
    int pfull_up_target;
    int pfull_dn_target;
    int niceness;
    double waitsecs;
    double waitsecs_table[11];
    uint32_t vartab_min, vartab_init, vartab_max, vartab_incr_amt, vartab_decr_threshold;
    uint32_t segtab_min, segtab_init, segtab_max, segtab_incr_amt, segtab_decr_threshold;
    uint32_t segsize_min;
    uint32_t segsize_suggested;
    uint8_t preallocate;
    uint32_t width_max;
    uint32_t width_suggested;
    uint32_t width_free_big;
    int n_repart_wider_s, n_repart_longer_s, n_repart_wider_f, n_repart_longer_f;
    int n_adjS_incr_s, n_adjS_decr_s, n_adjS_incr_f, n_adjS_decr_f;
    int hist_next;
    int hist_seq;
    HistEntry history[DSA_HIST_SLOTS];
    uint8_t downsize_pending;
    TimeStamp downsize_since;
    uint32_t K;
    uint32_t K_strL;
    uint32_t *off;
    uint32_t off_alloc;
    StorageType *typ;
    uint32_t typ_alloc;
    NameTable nam;
    NameTable fmt;
    NameTable lbl;
    int16_t *srt;               // sort list, 1-based variable numbers, 0-terminated
    uint32_t srt_alloc;
    uint32_t No;                // rows in use including row 0 (_No_)
    uint32_t lrec;
    // Where the rows are (dsa_rows.h): row r at seg[r / n_per_S] +
    // (r mod n_per_S) * width, room for row_cap rows in seg_used segments
    // of seg_bytes bytes each.
    uint32_t n_per_S;
    uint32_t width;
    unsigned char **seg;
    size_t *seg_bytes;
    uint32_t seg_used;
    uint32_t seg_slots;
    uint32_t row_cap;
    // The layout the store accounts for and reports: lwidth-byte rows,
    // ln_per_S a segment, S segments of segment_size bytes (the spare one
    // more), the table of S entries holding seg_alloc. Memory settings, limits
    // and every figure shown follow these, never the rows' own layout.
    uint32_t lwidth;
    uint32_t ln_per_S;
    uint32_t segment_size;
    unsigned char **lseg;
    uint32_t seg_alloc;
    uint32_t S;
    uint8_t spare;
    Dsablob *blobs;             // head of the store's strL reference list
    FsaMap fsa;
};

// Addresses of the current store's tables.
struct DsaTables {
    char *nam;
    StorageType *typ;
    char *fmt;
    char *lbl;
    int16_t *srt;
};

// The current dataset and its published values.
extern DsaStore *dsa_current;
extern int cur_K;
extern int cur_N;
extern int cur_K_max;
extern DsaTables cur_tables;

// Data memory shared by all stores: bytes in segments and spares, and the
// max_memory setting (0 = none).
extern uint32_t dsa_seg_bytes;
extern uint32_t dsa_max_memory;
// Segments plus strL records and values, the figure the memory checks use.
uint32_t dsa_memory_used();

// The dataset label of the current dataset ("" = none).
extern char dataset_label[DSA_LABEL_SIZE];

DsaStore *dsa_create(bool make_current, bool noisy);
DsaStore *dsa_alloc_default(int *rc_out, int mode, uint32_t seg_size, uint32_t divisor,
                            const char *what);
int dsa_restart(DsaStore *s);
void dsa_shutdown(DsaStore *s);
void dsa_destroy(DsaStore *s);
void dsa_discard(DsaStore *s);
DsaStore *dsa_make_current(DsaStore *s);
bool dsa_set_noisy(DsaStore *s, bool noisy);

// Tuning fields change only while the store is stopped, e.g.
// dsa_tune_set_int(s, &DsaStore::K_max, 5000).
void dsa_tune_set_int(DsaStore *s, int DsaStore::*field, int value);
void dsa_tune_set_uint(DsaStore *s, uint32_t DsaStore::*field, uint32_t value);
void dsa_tune_set_byte(DsaStore *s, uint8_t DsaStore::*field, uint8_t value);

uint32_t dsa_memory_min(const DsaStore *s);
uint32_t dsa_memory_max();

// History ring: log one event with the store's shape; reset to hist_on, init.
void dsa_hist_log(DsaStore *s, int event, int value);
void dsa_hist_reset(DsaStore *s);

// Observations of a store (_No_ - 1, or 0).
inline int dsa_N(const DsaStore *s) { return s->No ? static_cast<int>(s->No - 1) : 0; }

// Rewrites cur_K, cur_N, cur_K_max and cur_tables when s is current (zeros
// for a lost store).
void dsa_publish(DsaStore *s);
// Marks the store lost (DSA_LOST), prints the 9666 paragraph of the subcode
// when noisy and returns 9666.
int dsa_lost_track(DsaStore *s, int subcode);
inline bool dsa_is_lost(const DsaStore *s) { return s && s->state == DSA_LOST; }

// Name, display format and value-label name entries of variable v (1-based).
char *dsa_var_name(DsaStore *s, int v);
char *dsa_var_format(DsaStore *s, int v);
char *dsa_var_vlabel(DsaStore *s, int v);
// The table of variable names (DSA_NAME_SIZE bytes per variable, in order).
char *dsa_var_names(DsaStore *s);
