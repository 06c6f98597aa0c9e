#include "engine/system/memory_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/strl.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"

namespace {

// Counts saturate rather than wrap: the report is 32-bit by design.
uint32_t sat_add(uint32_t a, uint64_t b) {
    uint64_t s = a + b;
    return s > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(s);
}

struct Pair {
    uint32_t used = 0, alloc = 0;
};

struct MemoryReport {
    Pair data, strl, etc, overhead;
    uint32_t matrices = 0, ado = 0, results = 0, tolva_mat = 0, tolva_fn = 0, other = 0;
    Pair maxvar;
};

constexpr int VERSION_OLD_NAMES = 1200;
constexpr double NO_MEMORY_LIMIT = 2147483648.0;
constexpr uint32_t POINTER_BYTES = 8;
constexpr uint32_t OFFSET_BYTES = 4;

// The row a pool kind counts in: 0 matrices, 1 ado-files, 2 stored results,
// 3 Tolva matrices, 4 Tolva functions, 5 other, -1 counted with the data.
int pool_row(PoolObjectType k) {
    if (k == POOL_VALUE_LABEL || k == POOL_VAR_LABEL) return -1;
    if (k == POOL_MATRIX || k == POOL_MATRIX_ROWNAMES || k == POOL_MATRIX_COLNAMES) return 0;
    if (k == POOL_PROGRAM) return 1;
    if ((k >= POOL_E_SCALAR && k <= POOL_E_MATRIX_LAST) || (k >= 62 && k <= 5178)) return 2;
    if (k == POOL_TOLVA_LIBRARY) return 3;
    if (k == POOL_TOLVA_MEMBER) return 4;
    return 5;
}

uint32_t pool_alloc_bytes(PoolObject *e) {
    int32_t n = e->used < e->capacity ? e->used : e->capacity;
    return static_cast<uint32_t>(n < 0 ? 0 : n) + MEMORY_POOL_ALLOC_EXTRA;
}

Pair data_pair() {
    Pair p;
    const DsaStore *s = dsa_current;
    if (!s) return p;
    p.used = static_cast<uint32_t>(
        std::min<uint64_t>(UINT32_MAX, static_cast<uint64_t>(dsa_N(s)) * s->lrec));
    p.alloc = static_cast<uint32_t>(
        std::min<uint64_t>(UINT32_MAX, static_cast<uint64_t>(s->S) * s->segment_size));
    return p;
}

Pair strl_pair() {
    uint64_t total = static_cast<uint64_t>(STRL_BLOB_BYTES) * strl_n_blobs +
                     static_cast<uint64_t>(STRL_IGSO_BYTES) * strl_n_igso + strl_bytes;
    uint32_t v = total > MEMORY_STRL_FIXED
                     ? static_cast<uint32_t>(std::min<uint64_t>(UINT32_MAX, total - MEMORY_STRL_FIXED))
                     : 0;
    return Pair{v, v};
}

void fill(MemoryReport *r) {
    r->data = data_pair();
    r->strl = strl_pair();
    if (const DsaStore *s = dsa_current) {
        uint64_t per_var = static_cast<uint64_t>(s->nam.elsize + s->fmt.elsize + s->lbl.elsize) +
                           sizeof(StorageType) + OFFSET_BYTES;
        r->etc.used = sat_add(0, per_var * s->K);
        r->etc.alloc = sat_add(0, per_var * static_cast<uint64_t>(s->K_max));
        r->overhead.used = sat_add(0, static_cast<uint64_t>(POINTER_BYTES) * s->S +
                                          static_cast<uint64_t>(OFFSET_BYTES) * s->K);
        r->overhead.alloc = sat_add(0, static_cast<uint64_t>(POINTER_BYTES) * s->seg_alloc +
                                           static_cast<uint64_t>(OFFSET_BYTES) * s->off_alloc);
    }
    uint32_t *rows[] = {&r->matrices, &r->ado, &r->results, &r->tolva_mat, &r->tolva_fn, &r->other};
    for (PoolObjectType k = 1; k < POOL_KIND_COUNT; k++) {
        for (void *p = pool_next(nullptr, nullptr, k, nullptr); p; p = pool_next(p, nullptr, k, nullptr)) {
            PoolObject *e = pool_entry(p);
            uint32_t a = pool_alloc_bytes(e);
            int row = pool_row(k);
            if (row < 0) {
                int32_t n = e->used < e->capacity ? e->used : e->capacity;
                r->etc.used = sat_add(r->etc.used, static_cast<uint32_t>(n) + MEMORY_POOL_USED_EXTRA);
                r->etc.alloc = sat_add(r->etc.alloc, a);
            } else {
                *rows[row] = sat_add(*rows[row], a);
            }
        }
    }
    uint32_t fixed = static_cast<uint32_t>(std::min<size_t>(UINT32_MAX, mem_total_fixed));
    r->maxvar = Pair{fixed, fixed};
}

uint32_t grand(const MemoryReport &r, bool alloc) {
    auto pick = [&](const Pair &p) { return alloc ? p.alloc : p.used; };
    uint64_t t = static_cast<uint64_t>(pick(r.data)) + pick(r.strl) + pick(r.etc) + pick(r.overhead) +
                 r.matrices + r.ado + r.results + r.tolva_mat + r.tolva_fn + pick(r.maxvar) + r.other;
    return sat_add(0, t);
}

int row(const char *label, uint32_t used, uint32_t alloc, bool has_alloc = true) {
    char a[COUNT_TEXT_SIZE], b[COUNT_TEXT_SIZE];
    out_class = OUT_TEXT;
    out_apply_class();
    out_text("    ");
    out_tagl(label);
    out_tagl("{col 30}");
    out_class = OUT_RESULT;
    out_apply_class();
    out_text(format_count_commas(a, MEMORY_NUMBER_WIDTH, used));
    if (has_alloc) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_tagl("{col 55}");
        out_class = OUT_RESULT;
        out_apply_class();
        out_text(format_count_commas(b, MEMORY_NUMBER_WIDTH, alloc));
    }
    return out_newline();
}

int text(const char *t) {
    out_class = OUT_TEXT;
    out_apply_class();
    return out_tagl(t);
}

void post(const MemoryReport &r) {
    const DsaStore *s = dsa_current;
    if (version_in_force < VERSION_OLD_NAMES) {
        rresult_reset();
        rresult_set_scalar("N_cur", cur_N, 0);
        rresult_set_scalar("N_curmax", s ? s->N_max : 0, 0);
        rresult_set_scalar("k_cur", s ? s->K_max : 0, 0);
        rresult_set_scalar("w_cur", s ? s->width_max : 0, 0);
        rresult_set_scalar("M_data", dsa_max_memory ? dsa_max_memory : NO_MEMORY_LIMIT, 0);
        rresult_set_scalar("size_ptr", 4, 0);
        rresult_set_scalar("k", cur_K, 0);
        rresult_set_scalar("width", s ? s->lrec : 0, 0);
        rresult_set_scalar("adosize", adosize, 0);
        rresult_set_scalar("matsize", matsize, 0);
        rresult_set_scalar("M_oh", static_cast<double>(mem_total_fixed), 0);
        rresult_set_scalar("M_matsize", static_cast<double>(mem_matrix_probe), 0);
        rresult_set_scalar("M_dm", static_cast<double>(r.matrices) + r.ado + r.results + r.other +
                                       r.tolva_mat + r.tolva_fn, 0);
    }
    const std::pair<const char *, double> values[] = {
        {"data_data_u", r.data.used},       {"data_data_a", r.data.alloc},
        {"data_strl_u", r.strl.used},       {"data_strl_a", r.strl.alloc},
        {"data_etc_a", r.etc.alloc},        {"data_etc_u", r.etc.used},
        {"data_oh_a", r.overhead.alloc},    {"data_oh_u", r.overhead.used},
        {"kelvo_matrices_a", r.matrices},   {"kelvo_ado_a", r.ado},
        {"kelvo_sr_a", r.results},          {"tolva_matrices_a", r.tolva_mat},
        {"tolva_functions_a", r.tolva_fn},  {"maxvar_a", r.maxvar.alloc},
        {"other_a", r.other},
    };
    for (const auto &[name, v] : values) rresult_set_scalar(name, v, 0);
}

}  // namespace

uint32_t mem_used_data_strl() {
    if (!dsa_current) return 0;
    return sat_add(data_pair().used, strl_pair().used);
}

uint32_t mem_alloc_data_strl() { return sat_add(data_pair().alloc, strl_pair().alloc); }

int memory_cmd(int) {
    if (*tok_peek_nonblank(&cmd_tok) != '\0') return error(198);
    rresult_clear();
    MemoryReport r;
    fill(&r);
    if (out_break) return out_break;
    post(r);

    const OutputStateGuard saved;
    const char *hline = "    {hline 69}\n";
    out_newline();
    text("  {title:Memory usage}\n");
    text("{col 45}used{col 65}allocated\n");
    text(hline);
    row("data", r.data.used, r.data.alloc);
    row("strLs", r.strl.used, r.strl.alloc);
    text(hline);
    Pair ds{sat_add(r.data.used, r.strl.used), sat_add(r.data.alloc, r.strl.alloc)};
    row("data & strLs", ds.used, ds.alloc);
    if (dsa_max_memory) {
        char a[COUNT_TEXT_SIZE];
        text("    maximum allowed ({help set max_memory}){col 55}");
        out_class = OUT_RESULT;
        out_apply_class();
        out_text(format_count_commas(a, MEMORY_NUMBER_WIDTH, dsa_max_memory));
        out_newline();
    }
    out_newline();
    text(hline);
    row("data & strLs", ds.used, ds.alloc);
    row("var. names, %fmts, ...", r.etc.used, r.etc.alloc);
    if (int rc = row("overhead", r.overhead.used, r.overhead.alloc)) return rc;
    out_newline();
    row("Kelvo matrices", r.matrices, r.matrices);
    row("ado-files", r.ado, r.ado);
    if (int rc = row("stored results", r.results, r.results)) return rc;
    out_newline();
    row("Tolva matrices", r.tolva_mat, r.tolva_mat);
    if (int rc = row("Tolva functions", r.tolva_fn, r.tolva_fn)) return rc;
    out_newline();
    if (int rc = row("{cmd:set maxvar} usage", r.maxvar.used, r.maxvar.alloc)) return rc;
    out_newline();
    if (int rc = row("other", r.other, r.other)) return rc;
    text(hline);
    return row("grand total", grand(r, false), grand(r, true));
}
