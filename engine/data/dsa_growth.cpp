// Growth of a dataset store and the row layout. See dsa_growth.h.
#include "engine/data/dsa_growth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_rows.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/fsa_map.h"
#include "engine/interp/errors.h"
#include "engine/interp/str_copy.h"
#include "engine/system/memory.h"
#include "engine/system/numeric_limits.h"

namespace {

struct TablePolicy {
    uint32_t min, init, max, incr, decr;
    int max_code;
};

TablePolicy vartab_policy(const DsaStore *s) {
    return {s->vartab_min, s->vartab_init, s->vartab_max, s->vartab_incr_amt,
            s->vartab_decr_threshold, 900};
}

// The sort list holds one entry more than the variables (its terminator), so
// its ceiling is one above the variable tables'.
TablePolicy srt_policy(const DsaStore *s) {
    TablePolicy p = vartab_policy(s);
    p.min++;
    p.init++;
    p.max++;
    return p;
}

TablePolicy segtab_policy(const DsaStore *s) {
    return {s->segtab_min, s->segtab_init, s->segtab_max, s->segtab_incr_amt,
            s->segtab_decr_threshold, 9203};
}

// One rule for every growable table. c: entries in use; copy: entries kept
// on a move; n >= 1 asks for n more, n < 1 for a shrink.
int resize_table(DsaStore *s, void **data, uint32_t *alloc, size_t elsize, uint32_t c,
                 uint32_t copy, int n, const TablePolicy &pol) {
    uint32_t need, want;
    if (*alloc == 0) {
        need = pol.min;
        want = pol.init;
    } else if (n >= 1) {
        uint64_t need64 = static_cast<uint64_t>(c) + static_cast<uint32_t>(n);
        if (need64 > pol.max) return s->noisy ? error(pol.max_code) : pol.max_code;
        need = static_cast<uint32_t>(need64);
        if (need <= *alloc) return 0;
        want = std::min<uint64_t>(need64 + pol.incr, pol.max);
    } else {
        if (*alloc - c < pol.decr) return 0;
        need = c;
        want = std::min<uint64_t>(static_cast<uint64_t>(c) + pol.incr, pol.max);
    }
    if (want < need) want = need;
    if (want == *alloc) return 0;
    uint32_t extra = want - need;
    bool retried = false;
    void *p = nullptr;
    for (;;) {
        size_t count = static_cast<size_t>(need) + extra;
        p = mem_alloc(count * elsize);
        if (p) {
            std::memset(p, 0, count * elsize);
            break;
        }
        if (extra > 1) {
            extra /= 2;
        } else if (!retried) {
            retried = true;
        } else {
            if (s->noisy) dsa_nomem_paragraph(s, static_cast<uint32_t>(count * elsize));
            return 909;
        }
    }
    if (*data && copy) std::memcpy(p, *data, std::min(copy, need + extra) * elsize);
    std::free(*data);
    *data = p;
    *alloc = need + extra;
    dsa_publish(s);
    return 0;
}

template <typename T>
int resize(DsaStore *s, T *&data, uint32_t &alloc, uint32_t c, uint32_t copy, int n,
           const TablePolicy &pol, size_t elsize = sizeof(T)) {
    void *p = data;
    int rc = resize_table(s, &p, &alloc, elsize, c, copy, n, pol);
    data = static_cast<T *>(p);
    return rc;
}

// Releases segments back to count S.
void release_segments_to(DsaStore *s, uint32_t S) {
    while (s->S > S) {
        s->S--;
        dsa_seg_bytes -= s->segment_size;
    }
}

// Adds one segment silently; false when the table cannot grow, the limit
// would be passed or memory is refused.
bool add_one_segment_quietly(DsaStore *s) {
    if (dsa_max_memory && static_cast<uint64_t>(dsa_seg_bytes) + s->segment_size > dsa_max_memory)
        return false;
    if (s->S + 1 > s->seg_alloc && dsa_resize_segtab(s, 1) != 0) return false;
    s->S++;
    dsa_seg_bytes += s->segment_size;
    return true;
}

bool layout_fits(const DsaStore *s, uint32_t w, uint32_t rows) {
    return w <= s->lrec && rows <= static_cast<uint64_t>(s->ln_per_S) * s->S;
}

// The widest row not above cand at which rows fit in S segments, averaged
// with w.
uint32_t choose_width(const DsaStore *s, uint32_t w, uint32_t rows, uint32_t S) {
    if (w > s->width_max) return w;
    double room = std::trunc(static_cast<double>(static_cast<uint32_t>(S * s->segment_size)) / rows);
    auto cand = static_cast<uint32_t>(std::min<double>({static_cast<double>(w) + s->width_free_big,
                                      static_cast<double>(s->width_max), room}));
    if (cand < w) return w;
    for (uint32_t v = cand; v >= 1; v--)
        if (static_cast<uint64_t>(s->segment_size / v) * S >= rows) return (w + v) / 2;
    return w;
}

}  // namespace

int dsa_resize_off(DsaStore *s, int n) {
    return resize(s, s->off, s->off_alloc, s->K, s->K, n, vartab_policy(s));
}

int dsa_resize_typ(DsaStore *s, int n) {
    return resize(s, s->typ, s->typ_alloc, s->K, s->K, n, vartab_policy(s));
}

int dsa_resize_vartab(DsaStore *s, NameTable *t, int n) {
    return resize(s, t->data, t->alloc, s->K, s->K, n, vartab_policy(s),
                  static_cast<size_t>(t->elsize));
}

int dsa_resize_srt(DsaStore *s, int n) {
    return resize(s, s->srt, s->srt_alloc, s->K + 1, s->K + 1, n, srt_policy(s));
}

int dsa_resize_segtab(DsaStore *s, int n) {
    return resize(s, s->lseg, s->seg_alloc, s->S, s->S, n, segtab_policy(s));
}

int dsa_tables_first_alloc(DsaStore *s) {
    int rc;
    if ((rc = dsa_resize_off(s, 1)) || (rc = dsa_resize_typ(s, 1)) ||
        (rc = dsa_resize_vartab(s, &s->nam, 1)) || (rc = dsa_resize_vartab(s, &s->fmt, 1)) ||
        (rc = dsa_resize_vartab(s, &s->lbl, 1)) || (rc = dsa_resize_srt(s, 1)) ||
        (rc = dsa_resize_segtab(s, 1)))
        return rc;
    s->srt[0] = 0;
    return 0;
}

void dsa_fix_offsets(DsaStore *s) {
    uint32_t off = 0;
    for (uint32_t v = 0; v < s->K; v++) {
        s->off[v] = off;
        off += static_cast<uint32_t>(vartype_width(s->typ[v]));
    }
    s->lrec = off;
}

int dsa_reserve(DsaStore *s, int n_vars, int width_add, int n_obs) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (n_vars < 1 || width_add < 1) n_vars = width_add = 0;
    if (n_obs < 1) n_obs = 0;
    if (n_vars == 0 && width_add == 0 && n_obs == 0) return dsa_shrink_check(s);
    if (n_vars > 0) {
        uint64_t need = static_cast<uint64_t>(s->K) + static_cast<uint32_t>(n_vars);
        if (need > static_cast<uint64_t>(s->K_max)) return s->noisy ? error(900) : 900;
        int rc = 0;
        if (s->off_alloc < need && (rc = dsa_resize_off(s, n_vars))) return rc;
        if (s->typ_alloc < need && (rc = dsa_resize_typ(s, n_vars))) return rc;
        if (s->nam.alloc < need && (rc = dsa_resize_vartab(s, &s->nam, n_vars))) return rc;
        if (s->fmt.alloc < need && (rc = dsa_resize_vartab(s, &s->fmt, n_vars))) return rc;
        if (s->lbl.alloc < need && (rc = dsa_resize_vartab(s, &s->lbl, n_vars))) return rc;
        if (s->srt_alloc < need + 1 && (rc = dsa_resize_srt(s, n_vars))) return rc;
        if (width_add == 0 && n_obs == 0) return 0;
    }
    uint64_t new_lrec = static_cast<uint64_t>(s->lrec) + static_cast<uint32_t>(width_add);
    if (new_lrec > s->width_max) return error(902);
    uint64_t rows = static_cast<uint64_t>(s->No) + static_cast<uint32_t>(n_obs);
    if (rows > 0xFFFFFFFFu || rows > static_cast<uint64_t>(s->N_max))
        return s->noisy ? error(901) : 901;
    int rc = fsa_reserve(s, static_cast<uint32_t>(rows));
    if (rc) return rc;
    if (rows > static_cast<uint64_t>(s->ln_per_S) * s->S || new_lrec > s->lwidth) {
        rc = dsa_grow(s, static_cast<uint32_t>(new_lrec), static_cast<uint32_t>(rows),
                      s->K + static_cast<uint32_t>(n_vars));
        if (fsa_update_to(s, static_cast<uint32_t>(rows), 0) != 0) return dsa_lost_track(s, 3);
        if (rc) return rc;
    }
    return dsa_rows_fit(s, static_cast<uint32_t>(new_lrec), static_cast<uint32_t>(rows));
}

int dsa_grow(DsaStore *s, uint32_t new_lrec, uint32_t rows, uint32_t K_new) {
    if (static_cast<int64_t>(rows) > s->N_max) return error(901);
    if (new_lrec > s->width_max) return error(902);
    uint32_t w = std::max<uint32_t>({new_lrec, K_new, 1});
    if (rows < 1) rows = 1;
    if (layout_fits(s, w, rows)) return 0;
    if (static_cast<uint64_t>(w) * rows > 0xFFFFFFFFu) {
        if (s->noisy) {
            error(909);
            dsa_beyond_32bit_paragraph();
        }
        return 909;
    }
    dsa_hist_log(s, DSA_EV_ADD_S_NECS, 0);
    uint32_t per = s->segment_size / w;
    if (rows > static_cast<uint64_t>(per) * s->S) {
        uint32_t S_need = (rows + per - 1) / per;
        dsa_hist_log(s, DSA_EV_ADJ_S, static_cast<int>(S_need));
        s->downsize_pending = 0;
        uint32_t old_S = s->S;
        int rc = dsa_add_segments(s, S_need);
        if (rc) {
            release_segments_to(s, old_S);
            s->n_adjS_incr_f++;
            return rc;
        }
        s->n_adjS_incr_s++;
    }
    if (layout_fits(s, w, rows)) return 0;

    dsa_hist_log(s, DSA_EV_ADD_S_DES, 0);
    double headroom = rows + std::trunc(static_cast<double>(rows) * (100 - s->pfull_up_trigger) / 100);
    if (static_cast<double>(per) * s->S < headroom) {
        double S_want = std::ceil(static_cast<double>(rows) * w /
                                  (static_cast<double>(s->segment_size) * s->pfull_up_target / 100));
        if (s->memory_max_S && S_want > s->memory_max_S) S_want = s->memory_max_S;
        if (S_want > s->segtab_max) S_want = s->segtab_max;
        if (S_want * s->segment_size > 2147483647.0) S_want = std::trunc(2147483647.0 / s->segment_size);
        if (S_want > s->S) {
            dsa_hist_log(s, DSA_EV_ADD_S_UPTO, static_cast<int>(S_want));
            bool noisy = dsa_set_noisy(s, false);
            uint32_t old_S = s->S;
            uint32_t limit = std::min<uint32_t>(s->segtab_max, static_cast<uint32_t>(S_want));
            while (s->S < limit && add_one_segment_quietly(s)) {}
            dsa_set_noisy(s, noisy);
            if (s->S > old_S && layout_fits(s, w, rows)) return 0;
        }
    }
    per = s->segment_size / w;
    if (rows > static_cast<uint64_t>(per) * s->S) {
        if (!s->noisy) return 909;
        dsa_system_error_paragraph();
        return 9255;
    }
    return dsa_set_width(s, choose_width(s, w, rows, s->S));
}

int dsa_add_segments(DsaStore *s, uint32_t n) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (n > s->segtab_max) {
        if (s->noisy) dsa_too_many_segments_paragraph(s);
        return 909;
    }
    while (s->S < n) {
        if (s->S + 1 > s->seg_alloc) {
            int rc = dsa_resize_segtab(s, 1);
            if (rc) return rc;
        }
        if (s->state == DSA_RUNNING && dsa_check_max_memory(s, s->segment_size) != 0) return 909;
        s->S++;
        dsa_seg_bytes += s->segment_size;
    }
    return 0;
}

int dsa_set_S(DsaStore *s, int n) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    dsa_hist_log(s, DSA_EV_ADJ_S, n);
    if (n == static_cast<int>(s->S)) return 0;
    if (n > static_cast<int>(s->S)) {
        s->downsize_pending = 0;
        uint32_t old_S = s->S;
        int rc = dsa_add_segments(s, static_cast<uint32_t>(n));
        if (rc) {
            release_segments_to(s, old_S);
            s->n_adjS_incr_f++;
            return rc;
        }
        s->n_adjS_incr_s++;
        return 0;
    }
    if (n <= 0) return error(9613);
    if (static_cast<uint64_t>(n) * s->ln_per_S < s->No) return error(9614);
    dsa_hist_log(s, DSA_EV_TRUNCATE_S, n);
    s->n_adjS_decr_s++;
    release_segments_to(s, static_cast<uint32_t>(n));
    bool noisy = dsa_set_noisy(s, false);
    dsa_resize_segtab(s, 0);
    dsa_set_noisy(s, noisy);
    return 0;
}

uint32_t dsa_probe_S(DsaStore *s) {
    dsa_hist_log(s, DSA_EV_ADD_S_UPTO, -1);
    bool noisy = dsa_set_noisy(s, false);
    uint32_t old_S = s->S;
    while (s->S < s->segtab_max && add_one_segment_quietly(s)) {}
    dsa_set_noisy(s, noisy);
    uint32_t added = s->S - old_S;
    dsa_hist_log(s, DSA_EV_TRUNCATE_S, static_cast<int>(old_S));
    release_segments_to(s, old_S);
    if (added) s->n_adjS_decr_s++;
    noisy = dsa_set_noisy(s, false);
    dsa_resize_segtab(s, 0);
    dsa_set_noisy(s, noisy);
    return old_S + added;
}

uint32_t dsa_obs_capacity(const DsaStore *s, bool by_segments_in_use) {
    uint32_t cap = s->N_max < 0 ? 2147483621u : static_cast<uint32_t>(s->N_max);
    uint64_t per_row = static_cast<uint64_t>(std::max<uint32_t>(s->lrec, 1)) + 1;
    uint64_t fit;
    if (by_segments_in_use) {
        fit = std::max<uint64_t>(s->segment_size / per_row, 1) * s->S;
    } else if (s->memory_max_S == 0) {
        fit = cap;
    } else {
        uint64_t bytes = static_cast<uint64_t>(s->memory_max_S) * s->segment_size;
        if (bytes > 0xFFFFFFFFu) bytes = 0xFFFFFFFFu;
        fit = bytes / per_row;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(fit, cap));
}

// The accounted layout only: the rows stay where dsa_rows keeps them, while
// the figures, counters and history follow as if they had been re-laid out.
int dsa_set_width(DsaStore *s, uint32_t a) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    dsa_hist_log(s, DSA_EV_ADJ_WIDTH, static_cast<int>(a));
    if (a == s->lwidth) return 0;
    if (a == 0) return error(9609);
    if (a < s->lrec || static_cast<uint64_t>(s->segment_size / a) * s->S < s->No) return error(9625);
    if (a > s->lwidth && a > s->width_max) return error(9611);
    if (a < s->lwidth) s->n_repart_longer_s++;
    else s->n_repart_wider_s++;
    s->lwidth = a;
    s->ln_per_S = s->segment_size / a;
    return 0;
}

int dsa_add_var(DsaStore *s, StorageType type, const char *name, const char *format) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (type == 0) type = 1;
    int width = vartype_width(type);
    int rc = dsa_reserve(s, 1, width, 0);
    if (rc) return rc;
    uint32_t v = s->K;
    s->typ[v] = type;
    s->off[v] = v ? s->off[v - 1] + static_cast<uint32_t>(vartype_width(s->typ[v - 1])) : 0;
    s->lrec += static_cast<uint32_t>(width);
    s->K++;
    str_copy_bounded(dsa_var_name(s, static_cast<int>(s->K)), name ? name : "", DSA_NAME_SIZE);
    str_copy_bounded(dsa_var_format(s, static_cast<int>(s->K)), format ? format : "", DSA_FMT_SIZE);
    dsa_var_vlabel(s, static_cast<int>(s->K))[0] = '\0';
    if (vartype_is_strl(type)) {
        s->K_strL++;
        for (uint32_t i = 1; i < s->No; i++)
            dsa_set_strl_ref(s, static_cast<int>(s->K), static_cast<int>(i), nullptr);
    }
    dsa_publish(s);
    return 0;
}

int dsa_add_obs(DsaStore *s, int n, bool init) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (n < 1) return 0;
    uint32_t add = static_cast<uint32_t>(n);
    if (s->No == 0) {
        if (add == 0xFFFFFFFFu || n == 2147483647) return s->noisy ? error(901) : 901;
        add++;
    }
    int rc = dsa_reserve(s, 0, 0, static_cast<int>(add));
    if (rc) return rc;
    uint32_t old_No = s->No;
    s->No += add;
    if (fsa_update(s) != 0) {
        s->No = old_No;
        return dsa_lost_track(s, 3);
    }
    if (init || (s->K_strL && add != 1)) {
        for (uint32_t v = 1; v <= s->K; v++) {
            StorageType t = s->typ[v - 1];
            if (vartype_is_strl(t)) dsa_set_strl_ref(s, static_cast<int>(v), 0, nullptr);
            else if (vartype_is_str(t)) dsa_set_str(s, static_cast<int>(v), 0, "");
            else dsa_set_num(s, static_cast<int>(v), 0, MissingValue::DOUBLE_DOT);
        }
        // Rows of no width need no copy; the others are walked segment by
        // segment.
        const unsigned char *row0 = dsa_row_ptr(s, 0);
        const int last = static_cast<int>(s->No - 1);
        for (int i = static_cast<int>(std::max<uint32_t>(old_No, 1)); s->lrec && i <= last;) {
            const int run = dsa_row_run(s, i, last);
            unsigned char *row = dsa_row_ptr(s, static_cast<uint32_t>(i));
            for (int m = 0; m < run; ++m, row += s->width) std::memcpy(row, row0, s->lrec);
            i += run;
        }
    } else if (s->K_strL) {
        for (uint32_t v = 1; v <= s->K; v++)
            if (vartype_is_strl(s->typ[v - 1]))
                dsa_set_strl_ref(s, static_cast<int>(v), static_cast<int>(s->No - 1), nullptr);
    }
    dsa_publish(s);
    return 0;
}
