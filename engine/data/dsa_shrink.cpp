// Removal of variables and observations and the giving back of memory.
// See dsa_shrink.h.
#include "engine/data/dsa_shrink.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_rows.h"
#include "engine/data/fsa_map.h"
#include "engine/data/pool.h"
#include "engine/data/strl.h"
#include "engine/interp/errors.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/memory.h"

void (*var_attrs_drop_hook)(const char *owner) = nullptr;

void dsa_attrs_drop(const char *owner) {
    if (var_attrs_drop_hook) {
        var_attrs_drop_hook(owner);
        return;
    }
    if (owner) pool_free(pool_find(owner, POOL_VAR_LABEL));
    else pool_free_type(POOL_VAR_LABEL);
}

namespace {

int shrink_target(const DsaStore *s) {
    uint32_t rows = std::max<uint32_t>(s->No, 1);
    uint32_t per = s->segment_size / std::max<uint32_t>(s->lrec, 1);
    double need_d = std::trunc(0.5 + rows / (s->pfull_dn_target / 100.0));
    uint64_t need = (need_d < 0 || need_d > 4294967295.0) ? 0 : static_cast<uint64_t>(need_d);
    need = std::min<uint64_t>(need, static_cast<uint64_t>(std::max(s->N_max, 0)));
    uint64_t target = per ? (need + per - 1) / per : s->S;
    if (s->memory_max_S && target > s->memory_max_S) target = s->memory_max_S;
    if (target < s->memory_min_S) target = s->memory_min_S;
    if (target > s->segtab_max) target = s->segtab_max;
    if (target > s->S) target = s->S;
    return static_cast<int>(target);
}

void free_segments_down_to(DsaStore *s, uint32_t target) {
    while (s->S > target) {
        s->S--;
        dsa_seg_bytes -= s->segment_size;
    }
}

// The strL cells of row 0 may refer to references just released: row 0 is
// scratch, so they are simply emptied.
void clear_row0_strl(DsaStore *s) {
    if (s->No == 0 || s->K_strL == 0) return;
    for (uint32_t v = 1; v <= s->K; v++)
        if (vartype_is_strl(s->typ[v - 1])) dsa_set_strl_ref(s, static_cast<int>(v), 0, nullptr);
}

void strl_clear_all(DsaStore *s) {
    strl_list_clear(s->blobs);
    clear_row0_strl(s);
}

// The sort list ends at its first entry for which drop(v) holds.
template <typename Pred>
void sortlist_end_at(DsaStore *s, Pred drop) {
    if (!s->srt) return;
    for (int16_t *p = s->srt; *p; p++)
        if (drop(*p)) {
            *p = 0;
            return;
        }
}

uint32_t release_cols(DsaStore *s, int first_col, int last_col, int first_row, int last_row,
                      const unsigned char *mask) {
    if (s->K_strL == 0 || s->K == 0) return s->K_strL;
    int K = static_cast<int>(s->K), N = dsa_N(s);
    first_col = std::max(first_col, 0);
    last_col = std::min(last_col, K - 1);
    if (first_row < 1) first_row = 1;
    last_row = std::min(last_row, N);
    // No work array: a release must not fail half-way for lack of memory.
    uint32_t ncols = 0;
    for (int c = first_col; c <= last_col; c++) {
        if (s->typ[c] != ST_STRL || (mask && !mask[c])) continue;
        ncols++;
        for (int i = first_row; i <= last_row; i++) {
            Dsablob *b = dsa_get_strl_ref(s, c + 1, i);
            if (b) {
                blob_release(b);
                dsa_set_strl_ref(s, c + 1, i, nullptr);
            }
        }
    }
    bool whole = N == 0 || (first_row == 1 && last_row == N);
    return whole ? s->K_strL - ncols : s->K_strL;
}

// The variables of the row moved together: kept runs [first, past) of
// variable indexes (0-based).
struct Run {
    uint32_t first, past;
};

// Kept runs of the first K variables, and the bytes of the work block that
// drop_marked needs for them (the runs, then K + 1 new numbers).
uint32_t kept_runs(uint32_t K, const unsigned char *mask) {
    uint32_t nruns = 0;
    for (uint32_t v = 0; v < K; v++)
        if (!mask[v] && (v == 0 || mask[v - 1])) nruns++;
    return nruns;
}
size_t drop_work_bytes(uint32_t K, const unsigned char *mask) {
    return (kept_runs(K, mask) + 1) * sizeof(Run) + (K + 1) * sizeof(int16_t);
}

// The work block of drop_marked for the first K variables, or null after the
// memory message. Taken before anything changes, so a refusal changes nothing
// and no step after the first strL release can fail.
void *drop_work_alloc(DsaStore *s, uint32_t K, const unsigned char *mask) {
    size_t bytes = drop_work_bytes(K, mask);
    void *work = mem_alloc(bytes);
    if (!work && s->noisy) dsa_nomem_paragraph(s, static_cast<uint32_t>(bytes));
    return work;
}

// Removes the marked variables among the first K (no trailing marked run),
// using (and freeing) the work block of drop_work_alloc.
void drop_marked(DsaStore *s, const unsigned char *mask, bool drop_chars, void *work) {
    uint32_t K = s->K, marked = 0;
    for (uint32_t v = 0; v < K; v++) marked += mask[v] != 0;
    if (marked == 0) {
        std::free(work);
        return;
    }
    uint32_t nruns = kept_runs(K, mask);
    size_t run_bytes = (nruns + 1) * sizeof(Run), renumber_bytes = (K + 1) * sizeof(int16_t);
    Run *runs = static_cast<Run *>(work);
    int16_t *renumber = reinterpret_cast<int16_t *>(static_cast<unsigned char *>(work) + run_bytes);
    std::memset(renumber, 0, renumber_bytes);
    uint32_t r = 0;
    for (uint32_t v = 0; v < K; v++) {
        if (mask[v]) continue;
        if (v == 0 || mask[v - 1]) runs[r++] = Run{v, v + 1};
        else runs[r - 1].past = v + 1;
    }
    s->K_strL = release_cols(s, 0, static_cast<int>(K) - 1, 1, dsa_N(s), mask);
    if (drop_chars)
        for (uint32_t v = 0; v < K; v++)
            if (mask[v]) dsa_attrs_drop(dsa_var_name(s, static_cast<int>(v + 1)));
    auto run_end = [s, K](uint32_t past) { return past < K ? s->off[past] : s->lrec; };
    for (uint32_t i = 1; i < s->No; i++) {
        unsigned char *row = dsa_row_ptr(s, i);
        uint32_t dest = 0;
        for (uint32_t k = 0; k < nruns; k++) {
            uint32_t from = s->off[runs[k].first], len = run_end(runs[k].past) - from;
            if (dest != from) std::memmove(row + dest, row + from, len);
            dest += len;
        }
    }
    uint32_t dest = 0;
    for (uint32_t k = 0; k < nruns; k++)
        for (uint32_t v = runs[k].first; v < runs[k].past; v++, dest++) {
            renumber[v + 1] = static_cast<int16_t>(dest + 1);
            if (dest == v) continue;
            s->typ[dest] = s->typ[v];
            std::memcpy(dsa_var_name(s, static_cast<int>(dest + 1)), dsa_var_name(s, static_cast<int>(v + 1)), DSA_NAME_SIZE);
            std::memcpy(dsa_var_format(s, static_cast<int>(dest + 1)), dsa_var_format(s, static_cast<int>(v + 1)), DSA_FMT_SIZE);
            std::memcpy(dsa_var_vlabel(s, static_cast<int>(dest + 1)), dsa_var_vlabel(s, static_cast<int>(v + 1)), DSA_LBL_SIZE);
        }
    if (s->srt)
        for (int16_t *p = s->srt; *p; p++) {
            int16_t n = (*p > 0 && static_cast<uint32_t>(*p) <= K) ? renumber[*p] : 0;
            *p = n;
            if (!n) break;
        }
    std::free(runs);
    s->K -= marked;
    dsa_fix_offsets(s);
    // Row 0 was not re-laid out: its strL cells must not be read as references.
    clear_row0_strl(s);
}

}  // namespace

int dsa_downsize_now(DsaStore *s) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (s->S <= 1 || s->S == s->memory_min_S) return 0;
    bool noisy = dsa_set_noisy(s, false);
    int rc = 0;
    uint32_t target = static_cast<uint32_t>(shrink_target(s));
    if (target < std::max(s->memory_min_S, s->S)) {
        uint32_t rows = std::max<uint32_t>(s->No, 1);
        bool ok = true;
        if (static_cast<uint64_t>(target) * s->ln_per_S < rows) {
            uint32_t lrec1 = std::max<uint32_t>(s->lrec, 1);
            if (static_cast<uint64_t>(target) * (s->segment_size / lrec1) < rows) {
                dsa_set_noisy(s, noisy);
                return error(9627);
            }
            uint32_t width = lrec1;
            if (s->lrec <= s->width_max) {
                double room = std::trunc(static_cast<double>(s->segment_size) * target / rows);
                auto cand = static_cast<uint32_t>(std::min<double>(
                    {static_cast<double>(s->lrec) + s->width_free_big, static_cast<double>(s->width_max), room}));
                if (cand >= s->lrec && cand > 0) {
                    for (uint32_t v = cand; v >= 1; v--)
                        if (static_cast<uint64_t>(s->segment_size / v) * target >= rows) {
                            width = std::max<uint32_t>((s->lrec + v) / 2, 1);
                            break;
                        }
                }
            }
            // When the re-layout fails the rows still occupy the old
            // segments, which therefore stay.
            rc = dsa_set_width(s, width);
            ok = rc == 0;
        }
        if (ok) {
            dsa_hist_log(s, DSA_EV_TRUNCATE_S, static_cast<int>(target));
            if (target < s->S) {
                s->n_adjS_decr_s++;
                free_segments_down_to(s, target);
                dsa_resize_segtab(s, 0);
                dsa_rows_release(s);
            }
        }
    }
    dsa_resize_off(s, 0) || dsa_resize_typ(s, 0) || dsa_resize_vartab(s, &s->nam, 0) ||
        dsa_resize_vartab(s, &s->fmt, 0) || dsa_resize_vartab(s, &s->lbl, 0) || dsa_resize_srt(s, 0);
    dsa_set_noisy(s, noisy);
    return rc;
}

int dsa_downsize(DsaStore *s) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    s->downsize_pending = 0;
    int rc = dsa_downsize_now(s);
    if (fsa_update(s) != 0) return dsa_lost_track(s, 4);
    return rc;
}

int dsa_shrink_check(DsaStore *s) {
    if (s->state != DSA_RUNNING) return 0;
    dsa_rows_trim(s);
    if (static_cast<uint32_t>(shrink_target(s)) == s->S) {
        s->downsize_pending = 0;
        return 0;
    }
    if (s->waitsecs != 0) {
        TimeStamp now;
        if (!s->downsize_pending) {
            s->downsize_pending = 1;
            timestamp_take(&s->downsize_since, false);
            return 0;
        }
        timestamp_take(&now, false);
        if (timestamp_elapsed(s->downsize_since, now) < s->waitsecs) return 0;
    }
    int rc = dsa_downsize_now(s);
    if (fsa_update(s) != 0) rc = dsa_lost_track(s, 5);
    s->downsize_pending = 0;
    return rc;
}

uint32_t dsa_release_strl_cols(DsaStore *s, int first_col, int last_col, int first_row,
                               int last_row) {
    return release_cols(s, first_col, last_col, first_row, last_row, nullptr);
}

void dsa_release_strl_marked(DsaStore *s, int first_col, int last_col, int marker_col,
                             bool store_empty) {
    if (s->K_strL == 0 || s->K == 0) return;
    int K = static_cast<int>(s->K), N = dsa_N(s);
    first_col = std::max(first_col, 0);
    last_col = std::min(last_col, K - 1);
    for (int i = 1; i <= N; i++) {
        if (!dsa_get_byte(s, marker_col + 1, i)) continue;
        for (int c = first_col; c <= last_col; c++) {
            if (s->typ[c] != ST_STRL) continue;
            Dsablob *b = dsa_get_strl_ref(s, c + 1, i);
            if (!b) continue;
            blob_release(b);
            if (store_empty) dsa_set_strl_ref(s, c + 1, i, nullptr);
        }
    }
}

uint32_t dsa_release_strl_cols_masked(DsaStore *s, const unsigned char *mask, int first_row,
                                      int last_row) {
    return release_cols(s, 0, static_cast<int>(s->K) - 1, first_row, last_row, mask);
}

void dsa_truncate_vars(DsaStore *s, int k) {
    if (dsa_is_lost(s)) return;
    if (k < 0) k = 0;
    if (k == 0) {
        strl_clear_all(s);
        s->K_strL = 0;
    }
    if (static_cast<uint32_t>(k) >= s->K) return;
    if (k > 0) s->K_strL = dsa_release_strl_cols(s, k, static_cast<int>(s->K) - 1, 1, dsa_N(s));
    s->K = static_cast<uint32_t>(k);
    s->lrec = k ? s->off[k - 1] + static_cast<uint32_t>(vartype_width(s->typ[k - 1])) : 0;
    dsa_publish(s);
}

void dsa_keep_vars(DsaStore *s, int k, bool drop_chars) {
    if (dsa_is_lost(s)) return;
    if (k < 0) k = 0;
    if (drop_chars) {
        if (k > 0) {
            for (uint32_t v = static_cast<uint32_t>(k) + 1; v <= s->K; v++)
                dsa_attrs_drop(dsa_var_name(s, static_cast<int>(v)));
            sortlist_end_at(s, [k](int16_t v) { return v > k; });
        } else {
            dsa_attrs_drop(nullptr);
            if (s->srt) s->srt[0] = 0;
        }
    }
    dsa_truncate_vars(s, k);
    dsa_shrink_check(s);
}

int dsa_drop_vars_masked(DsaStore *s, const unsigned char *mask, bool drop_chars) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    dsa_hist_log(s, DSA_EV_DROP, 0);
    uint32_t K0 = s->K;
    int last_kept = static_cast<int>(K0) - 1;
    while (last_kept >= 0 && mask[last_kept]) last_kept--;
    // The work block comes first: a refusal leaves every variable in place.
    auto K1 = static_cast<uint32_t>(last_kept + 1);
    void *work = nullptr;
    bool inner = false;
    for (uint32_t v = 0; v < K1 && !inner; v++) inner = mask[v] != 0;
    if (inner) {
        work = drop_work_alloc(s, K1, mask);
        if (!work) return 909;
    }
    // keep_vars runs its own shrink check.
    if (K1 < K0) dsa_keep_vars(s, static_cast<int>(K1), drop_chars);
    drop_marked(s, mask, drop_chars, work);
    if (s->K != K1) {
        dsa_publish(s);
        dsa_shrink_check(s);
    }
    return 0;
}

int dsa_drop_var(DsaStore *s, int v, bool drop_chars) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    // A variable already gone (a scratch variable cut with the command's
    // floor) is nothing to drop.
    if (v < 1 || v > static_cast<int>(s->K)) return 0;
    if (v == static_cast<int>(s->K)) {
        dsa_keep_vars(s, v - 1, drop_chars);
        return 0;
    }
    dsa_hist_log(s, DSA_EV_DROP_OPEN, 0);
    unsigned char *mask = static_cast<unsigned char *>(mem_alloc(std::max<uint32_t>(s->K, 1)));
    if (!mask) {
        if (s->noisy) dsa_nomem_paragraph(s, std::max<uint32_t>(s->K, 1));
        return 909;
    }
    std::memset(mask, 0, std::max<uint32_t>(s->K, 1));
    mask[v - 1] = 1;
    void *work = drop_work_alloc(s, s->K, mask);
    if (!work) {
        std::free(mask);
        return 909;
    }
    dsa_hist_log(s, DSA_EV_DROP, 0);
    uint32_t K1 = s->K;
    drop_marked(s, mask, drop_chars, work);
    if (s->K != K1) {
        dsa_publish(s);
        dsa_shrink_check(s);
    }
    dsa_hist_log(s, DSA_EV_DROP_CLOSE, 0);
    std::free(mask);
    return 0;
}

unsigned char *dsa_drop_mask_open(DsaStore *s, unsigned char fill) {
    dsa_hist_log(s, DSA_EV_DROP_OPEN, 0);
    uint32_t n = std::max<uint32_t>(s->K, 1);
    unsigned char *mask = static_cast<unsigned char *>(mem_alloc(n));
    if (!mask) {
        if (s->noisy) dsa_nomem_paragraph(s, n);
        return nullptr;
    }
    std::memset(mask, fill, s->K);
    return mask;
}

void dsa_drop_mask_close(DsaStore *s, unsigned char *mask) {
    dsa_hist_log(s, DSA_EV_DROP_CLOSE, 0);
    std::free(mask);
}

void dsa_truncate_obs(DsaStore *s, int n) {
    if (dsa_is_lost(s)) return;
    if (n < 0) n = 0;
    if (n == 0) strl_clear_all(s);
    uint32_t kept = n ? static_cast<uint32_t>(n) + 1 : 0;
    if (kept >= s->No) return;
    if (n > 0) s->K_strL = dsa_release_strl_cols(s, 0, static_cast<int>(s->K) - 1, n + 1, dsa_N(s));
    s->No = kept;
    dsa_publish(s);
}

void dsa_keep_obs(DsaStore *s, int n) {
    if (dsa_is_lost(s)) return;
    dsa_truncate_obs(s, n);
    dsa_shrink_check(s);
}

void dsa_drop_all_obs(DsaStore *s) {
    if (dsa_is_lost(s)) return;
    strl_clear_all(s);
    if (s->No < 2) return;
    s->No = 1;
    fsa_update_to(s, 1, 0);
    dsa_publish(s);
    dsa_shrink_check(s);
}

void dsa_drop_obs_marked(DsaStore *s, int marker_var) {
    if (dsa_is_lost(s)) return;
    if (s->No < 2) return;
    int N = dsa_N(s);
    dsa_release_strl_marked(s, 0, static_cast<int>(s->K) - 1, marker_var - 1, true);
    int first = 1;
    while (first <= N && !dsa_get_byte(s, marker_var, first)) first++;
    if (first > N) return;
    int dest = first;
    for (int i = first + 1; i <= N; i++)
        if (!dsa_get_byte(s, marker_var, i)) dsa_copy_obs(s, dest++, i);
    uint32_t old_No = s->No;
    int kept = dest - 1;
    s->No = kept ? static_cast<uint32_t>(kept) + 1 : 0;
    fsa_update(s);
    if (s->No < old_No) {
        dsa_publish(s);
        dsa_shrink_check(s);
    }
}

void dsa_move_var(DsaStore *s, int from, int to, ParseRecord *pr, bool renumber_pr) {
    if (dsa_is_lost(s)) return;
    if (from == to) return;
    auto renumber = [from, to](int x) {
        if (x == from) return to;
        if (from > to && x >= to && x < from) return x + 1;
        if (from < to && x > from && x <= to) return x - 1;
        return x;
    };
    uint32_t wf = static_cast<uint32_t>(vartype_width(s->typ[from - 1]));
    uint32_t off_from = s->off[from - 1];
    // Bytes of the block between the two places, and where from's bytes go.
    uint32_t block_start, block_len, block_dest, from_dest;
    if (from > to) {
        block_start = s->off[to - 1];
        block_len = off_from - block_start;
        block_dest = block_start + wf;
        from_dest = block_start;
    } else {
        block_start = off_from + wf;
        uint32_t block_end = static_cast<uint32_t>(to) < s->K ? s->off[to] : s->lrec;
        block_len = block_end - block_start;
        block_dest = off_from;
        from_dest = off_from + block_len;
    }
    if (s->No > 1) {
        unsigned char *work = dsa_row_ptr(s, 0);
        for (uint32_t i = 1; i < s->No; i++) {
            unsigned char *row = dsa_row_ptr(s, i);
            std::memcpy(work, row + off_from, wf);
            std::memmove(row + block_dest, row + block_start, block_len);
            std::memcpy(row + from_dest, work, wf);
        }
    }
    // Table entries rotate the same way.
    auto rotate_entries = [&](char *base, size_t elsize) {
        char *a = base + static_cast<size_t>(std::min(from, to) - 1) * elsize;
        char *b = base + static_cast<size_t>(std::max(from, to)) * elsize;
        if (from > to) std::rotate(a, b - elsize, b);
        else std::rotate(a, a + elsize, b);
    };
    rotate_entries(reinterpret_cast<char *>(s->typ), sizeof(StorageType));
    rotate_entries(s->nam.data, DSA_NAME_SIZE);
    rotate_entries(s->fmt.data, DSA_FMT_SIZE);
    rotate_entries(s->lbl.data, DSA_LBL_SIZE);
    dsa_fix_offsets(s);
    if (s->is_current) ds_refresh_vars = 1;
    if (s->srt)
        for (int16_t *p = s->srt; *p; p++) *p = static_cast<int16_t>(renumber(*p));
    if (pr && renumber_pr)
        for (int32_t k = 0; k < pr->nvars; k++) {
            if (pr->vl_vr) pr->vl_vr[k] = renumber(pr->vl_vr[k]);
            if (pr->vl_rcp) pr->vl_rcp[k].var = renumber(pr->vl_rcp[k].var);
        }
    dsa_publish(s);
}

ScratchVarTicket *dsa_add_scratch_var(DsaStore *s, bool retry) {
    if (dsa_is_lost(s)) return nullptr;
    auto *t = static_cast<ScratchVarTicket *>(mem_alloc(sizeof(ScratchVarTicket)));
    if (!t) return nullptr;
    t->saved_K_max = s->K_max;
    s->K_max++;
    dsa_publish(s);
    int v = var_add_scratch(ST_BYTE, retry ? 1 : 0);
    if (v <= 0) {
        s->K_max = t->saved_K_max;
        dsa_publish(s);
        std::free(t);
        return nullptr;
    }
    t->var = v;
    return t;
}

void dsa_drop_scratch_var(DsaStore *s, ScratchVarTicket *ticket) {
    if (!ticket) return;
    if (!dsa_is_lost(s)) {
        dsa_drop_var(s, ticket->var, false);
        s->K_max = ticket->saved_K_max;
        dsa_publish(s);
    }
    std::free(ticket);
}
