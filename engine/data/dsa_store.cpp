// Dataset store: the record, its states, creation, start, shutdown and the
// current-dataset globals. See dsa_store.h.
#include "engine/data/dsa_store.h"

#include <cstdlib>
#include <cstring>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_rows.h"
#include "engine/data/fsa_map.h"
#include "engine/data/strl.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/system/memory.h"

DsaStore *dsa_current = nullptr;
int cur_K = 0;
int cur_N = 0;
int cur_K_max = 0;
DsaTables cur_tables = {};
uint32_t dsa_seg_bytes = 0;
uint32_t dsa_max_memory = 0;
char dataset_label[DSA_LABEL_SIZE] = "";

namespace {

constexpr double WAITSECS_BY_NICENESS[11] = {1800, 1200, 900, 600, 300, 60, 30, 1, 0.5, 0.125, 0};

void set_defaults(DsaStore *s) {
    s->memory_min = 0;
    s->memory_min_S = 1;
    s->memory_max_S = 0;
    s->K_max = 120;
    s->N_max = DSA_OBS_MAX + 1;
    s->pfull_up_trigger = 90;
    s->pfull_up_target = 85;
    s->pfull_dn_target = 80;
    s->niceness = 5;
    for (int i = 0; i < 11; i++) s->waitsecs_table[i] = WAITSECS_BY_NICENESS[i];
    s->waitsecs = s->waitsecs_table[s->niceness];
    s->vartab_min = 20;
    s->vartab_init = 200;
    s->vartab_max = 32767;
    s->vartab_incr_amt = 100;
    s->vartab_decr_threshold = 100;
    s->segtab_min = 100;
    s->segtab_init = 500;
    s->segtab_max = 51200;
    s->segtab_incr_amt = 50;
    s->segtab_decr_threshold = 50;
    s->segsize_min = 1048576;
    s->segsize_suggested = 16777216;
    s->preallocate = 1;
    s->width_max = 1048576;
    s->width_suggested = 4000;
    s->width_free_big = 1600;
    s->nam.elsize = DSA_NAME_SIZE;
    s->fmt.elsize = DSA_FMT_SIZE;
    s->lbl.elsize = DSA_LBL_SIZE;
}

void zero_globals() {
    cur_K = 0;
    cur_N = 0;
    cur_K_max = 0;
    cur_tables = DsaTables{};
}

// Frees the rows and the segment table, and gives back the segments and
// the spare.
void free_segments(DsaStore *s) {
    dsa_rows_free(s);
    dsa_seg_bytes -= s->S * s->segment_size;
    if (s->spare) {
        s->spare = 0;
        dsa_seg_bytes -= s->segment_size;
    }
    std::free(s->lseg);
    s->lseg = nullptr;
    s->S = 0;
    s->seg_alloc = 0;
}

void free_tables(DsaStore *s) {
    std::free(s->off);
    std::free(s->typ);
    std::free(s->nam.data);
    std::free(s->fmt.data);
    std::free(s->lbl.data);
    std::free(s->srt);
    s->off = nullptr;
    s->typ = nullptr;
    s->nam.data = s->fmt.data = s->lbl.data = nullptr;
    s->srt = nullptr;
    s->off_alloc = s->typ_alloc = s->nam.alloc = s->fmt.alloc = s->lbl.alloc = s->srt_alloc = 0;
}

// The segments of the min_memory setting could not be had at start: the
// setting is dropped for this session.
void min_memory_fallback(DsaStore *s, uint32_t old_S, bool noisy) {
    while (s->S > old_S) {
        s->S--;
        dsa_seg_bytes -= s->segment_size;
    }
    dsa_set_noisy(s, noisy);
    uint32_t old_min = s->memory_min;
    s->memory_min = 0;
    s->memory_min_S = 1;
    dsa_min_memory_ignored_note(old_min);
}

// Start of a stopped store; false when it failed (the store is stopped again).
bool start(DsaStore *s) {
    s->state = DSA_STARTING;
    bool ok = false;
    do {
        if (dsa_tables_first_alloc(s) != 0) break;
        s->memory_min_S = 1;
        s->memory_max_S = 0;
        s->segment_size = s->segsize_suggested;
        s->S = 1;
        dsa_seg_bytes += s->segment_size;
        if (s->memory_min) {
            uint32_t n = s->memory_min / s->segment_size;
            s->memory_min_S = n < 1 ? 1 : n > DSA_SEGS_MAX ? DSA_SEGS_MAX : n;
        }
        if (dsa_max_memory) {
            uint32_t n = dsa_max_memory / s->segment_size;
            s->memory_max_S = n < 1 ? 1 : n > DSA_SEGS_MAX ? DSA_SEGS_MAX : n;
        }
        if (s->preallocate) {
            s->spare = 1;
            dsa_seg_bytes += s->segment_size;
        }
        s->lwidth = s->width_suggested;
        s->ln_per_S = s->segment_size / s->lwidth;
        s->width = 1;
        s->n_per_S = DSA_ROWS_PER_BLOCK;
        if (dsa_rows_fit(s, 0, 1) != 0) break;
        if (fsa_init(s) != 0) break;
        dsa_publish(s);
        if (strl_attach(s) != 0) break;
        s->state = DSA_RUNNING;
        if (s->memory_min_S > 1 && s->S < s->memory_min_S) {
            bool noisy = dsa_set_noisy(s, false);
            s->downsize_pending = 0;
            uint32_t old_S = s->S;
            if (dsa_add_segments(s, s->memory_min_S) != 0) {
                s->n_adjS_incr_f++;
                min_memory_fallback(s, old_S, noisy);
            } else {
                s->n_adjS_incr_s++;
                dsa_set_noisy(s, noisy);
            }
        }
        if (fsa_update(s) != 0) break;
        ok = true;
    } while (false);
    if (!ok) dsa_shutdown(s);
    return ok;
}

}  // namespace

uint32_t dsa_memory_used() {
    return STRL_BLOB_BYTES * strl_n_blobs + STRL_IGSO_BYTES * strl_n_igso + strl_bytes +
           dsa_seg_bytes - 40u;
}

void dsa_hist_log(DsaStore *s, int event, int value) {
    HistEntry &h = s->history[s->hist_next];
    h.seq = ++s->hist_seq;
    h.event = event;
    h.value = value;
    h.w = static_cast<int>(s->lwidth);
    h.S = static_cast<int>(s->S);
    h.No = static_cast<int>(s->No);
    h.l = static_cast<int>(s->lrec);
    s->hist_next = (s->hist_next + 1) % DSA_HIST_SLOTS;
}

void dsa_hist_reset(DsaStore *s) {
    std::memset(s->history, 0, sizeof s->history);
    s->n_repart_wider_s = s->n_repart_longer_s = s->n_repart_wider_f = s->n_repart_longer_f = 0;
    s->n_adjS_incr_s = s->n_adjS_decr_s = s->n_adjS_incr_f = s->n_adjS_decr_f = 0;
    s->hist_seq = 0;
    s->hist_next = 0;
    dsa_hist_log(s, DSA_EV_HIST_ON, 0);
    dsa_hist_log(s, DSA_EV_INIT, 0);
}

void dsa_publish(DsaStore *s) {
    if (!s || !s->is_current) return;
    if (s->state == DSA_LOST) {
        zero_globals();
        return;
    }
    cur_K = static_cast<int>(s->K);
    cur_N = dsa_N(s);
    cur_K_max = s->K_max;
    cur_tables = DsaTables{s->nam.data, s->typ, s->fmt.data, s->lbl.data, s->srt};
}

int dsa_lost_track(DsaStore *s, int subcode) {
    if (s->noisy) {
        error(DSA_RC_LOST);
        dsa_lost_track_paragraph(subcode);
    }
    s->state = DSA_LOST;
    if (s->is_current) zero_globals();
    return DSA_RC_LOST;
}

DsaStore *dsa_create(bool make_current, bool noisy) {
    DsaStore *s = static_cast<DsaStore *>(mem_alloc(sizeof(DsaStore)));
    if (!s) return nullptr;
    std::memset(s, 0, sizeof(DsaStore));
    set_defaults(s);
    s->state = DSA_STOPPED;
    s->noisy = noisy;
    fsa_clear(s);
    strl_forget(s);
    s->segment_size = s->segsize_suggested;
    dsa_hist_reset(s);
    if (make_current) dsa_make_current(s);
    return s;
}

DsaStore *dsa_alloc_default(int *rc_out, int /*mode*/, uint32_t seg_size, uint32_t divisor,
                            const char *what) {
    auto could_not_open = [what] {
        const OutputStateGuard saved;
        out_class = OUT_ERROR;
        out_tagl("{p 4 4 2}\n");
        out_tagl("Could not open\n");
        out_text(what ? what : "");
        out_tagl(".\n");
        out_tagl("{p_end}\n");
    };
    DsaStore *s = dsa_create(false, true);
    if (!s) {
        {
            const OutputStateGuard saved;
            out_class = OUT_ERROR;
            out_text("insufficient memory (?)\n");
        }
        could_not_open();
        *rc_out = 909;
        return nullptr;
    }
    uint32_t base = dsa_current ? dsa_current->segment_size : s->segsize_suggested;
    uint32_t size = seg_size ? seg_size : divisor ? base / divisor : base;
    if (size < s->segsize_min) size = s->segsize_min;
    if (size > base) size = base;
    s->segsize_suggested = size;
    int rc = dsa_restart(s);
    if (rc) {
        dsa_destroy(s);
        could_not_open();
        *rc_out = rc;
        return nullptr;
    }
    *rc_out = 0;
    return s;
}

int dsa_restart(DsaStore *s) {
    if (!s) return 9620;
    dsa_hist_log(s, DSA_EV_START, 0);
    if (s->state != DSA_STOPPED) return 9621;
    int rc = dsa_validate_tuning(s);
    if (rc) return rc;
    s->waitsecs = s->waitsecs_table[s->niceness];
    s->downsize_pending = 0;
    s->No = 0;
    s->lrec = 0;
    if (!start(s)) return 909;
    dsa_hist_log(s, DSA_EV_START_OK, 0);
    return 0;
}

void dsa_shutdown(DsaStore *s) {
    if (!s || (s->state != DSA_STARTING && s->state != DSA_RUNNING && s->state != DSA_LOST)) return;
    bool lost = s->state == DSA_LOST;
    dsa_hist_log(s, DSA_EV_SHUTDOWN, 0);
    fsa_destroy(s);
    free_segments(s);
    s->segment_size = s->segsize_suggested;
    s->No = s->lrec = s->n_per_S = s->width = s->ln_per_S = s->lwidth = s->K = s->K_strL = 0;
    free_tables(s);
    strl_detach(s);
    if (s->is_current) zero_globals();
    // A lost store gives its memory back but can never be restarted.
    s->state = lost ? DSA_LOST : DSA_STOPPED;
}

void dsa_destroy(DsaStore *s) {
    if (!s) return;
    dsa_shutdown(s);
    if (dsa_current == s) {
        dsa_current = nullptr;
        zero_globals();
    }
    std::free(s);
}

void dsa_discard(DsaStore *s) { dsa_destroy(s); }

DsaStore *dsa_make_current(DsaStore *s) {
    DsaStore *prev = dsa_current;
    if (s == prev) return prev;
    if (prev) {
        prev->is_current = 0;
        zero_globals();
        dsa_current = nullptr;
    }
    if (s) {
        s->is_current = 1;
        dsa_publish(s);
        dsa_current = s;
    }
    return prev;
}

bool dsa_set_noisy(DsaStore *s, bool noisy) {
    bool prev = s->noisy != 0;
    dsa_hist_log(s, DSA_EV_NOISY, noisy);
    s->noisy = noisy;
    return prev;
}

void dsa_tune_set_int(DsaStore *s, int DsaStore::*field, int value) {
    if (s->state == DSA_STOPPED) s->*field = value;
}

void dsa_tune_set_uint(DsaStore *s, uint32_t DsaStore::*field, uint32_t value) {
    if (s->state == DSA_STOPPED) s->*field = value;
}

void dsa_tune_set_byte(DsaStore *s, uint8_t DsaStore::*field, uint8_t value) {
    if (s->state == DSA_STOPPED) s->*field = value;
}

uint32_t dsa_memory_min(const DsaStore *s) { return s->memory_min; }
uint32_t dsa_memory_max() { return dsa_max_memory; }

char *dsa_var_name(DsaStore *s, int v) { return s->nam.data + static_cast<size_t>(v - 1) * DSA_NAME_SIZE; }
char *dsa_var_format(DsaStore *s, int v) { return s->fmt.data + static_cast<size_t>(v - 1) * DSA_FMT_SIZE; }
char *dsa_var_vlabel(DsaStore *s, int v) { return s->lbl.data + static_cast<size_t>(v - 1) * DSA_LBL_SIZE; }
char *dsa_var_names(DsaStore *s) { return s->nam.data; }
