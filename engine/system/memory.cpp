#include "engine/system/memory.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cstdint>

#include "engine/data/pool.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/review.h"
#include "engine/system/settings.h"

MemTableEntry mem_table[MEM_TABLE_SLOTS];
int mem_table_count = 0;
size_t mem_total_fixed = 0;
size_t mem_matrix_probe = 0;

void *mem_alloc(size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

void *mem_alloc_tagged(size_t size, const char *tag) {
    void *p = mem_alloc(size);
    if (mem_table_count < MEM_TABLE_SLOTS) {
        MemTableEntry &e = mem_table[mem_table_count++];
        e.address = p;
        e.size = p ? size : 0;
        std::snprintf(e.tag, sizeof e.tag, "%s", tag ? tag : "");
    }
    return p;
}

void mem_table_reset() {
    mem_table_count = 0;
    std::memset(mem_table, 0, sizeof mem_table);
}

namespace {

void append_format(std::string &out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void append_format(std::string &out, const char *fmt, ...) {
    char line[160];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    out += line;
}

uintptr_t addr(const void *p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

std::string mem_table_report_text() {
    std::string out;
    append_format(out, "mtr.n = %d\n", mem_table_count);
    if (mem_table_count == 0) return out;
    size_t total = 0;
    uintptr_t prev_end = 0;
    for (int i = 0; i < mem_table_count; i++) {
        const MemTableEntry &e = mem_table[i];
        uintptr_t a = addr(e.address);
        uintptr_t end = a + e.size;
        if (i == 0 || a < prev_end) {
            append_format(out, "%2d.            %08" PRIxPTR " + %8zx = %08" PRIxPTR "  (%s)\n",
                          i, a, e.size, end, e.tag);
        } else {
            append_format(out, "%2d. %8" PRIxPTR " + %08" PRIxPTR " + %8zx = %08" PRIxPTR "  (%s)\n",
                          i, a - prev_end, a, e.size, end, e.tag);
        }
        prev_end = end;
        total += e.size;
    }
    if (mem_table_count == MEM_TABLE_SLOTS) out += "NTRACKS too small\n";
    append_format(out, "total fixed = %zx (%zu)\n", total, total);
    return out;
}

void mem_table_report() {
    std::string text = mem_table_report_text();
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_text(text.c_str());
}

void dim_defaults() {
    matsize = MATSIZE_DEFAULT;
    maxvar = MAXVAR_DEFAULT;
}

namespace {

constexpr size_t MATRIX_PROBE_EXTRA_COLS = 11;

// The layout's result codes.
constexpr int LAYOUT_NO_MEMORY = 5;
constexpr int LAYOUT_NO_MATRIX = 6;

}  // namespace

void memory_release() {
    scratch_free_all();
    review_free();
}

int memory_init() {
    // The class system and the evaluator's string work area join the layout
    // when they are built; the macro-expansion buffer is allocated on first
    // use by the interpreter.
    pool_reset();
    mem_table_reset();
    line_len_max = LINE_LEN_MAX_DEFAULT;
    line_max = LINE_MAX_DEFAULT;

    bool ok = cmd_parse_size_varlists(maxvar) == 0;
    ok = ok && review_init(nullptr) == 0;
    ok = ok && scratch_init(nullptr) == 0;
    if (!ok) {
        memory_release();
        return LAYOUT_NO_MEMORY;
    }
    size_t total = 0;
    for (int i = 0; i < mem_table_count; i++) total += mem_table[i].size;
    mem_total_fixed = total;

    const size_t m = static_cast<size_t>(std::max(matsize, 1));
    const size_t row = m * sizeof(double);
    // A size that does not fit in size_t is as refused as one the system
    // will not give.
    const bool fits = m + MATRIX_PROBE_EXTRA_COLS <= SIZE_MAX / row;
    const size_t probe = fits ? row * (m + MATRIX_PROBE_EXTRA_COLS) : 0;
    void *block = fits ? mem_alloc(probe) : nullptr;
    if (!block) {
        memory_release();
        return LAYOUT_NO_MATRIX;
    }
    std::free(block);
    mem_matrix_probe = probe;
    return 0;
}

int mem_startup() {
    const int32_t old_maxvar = maxvar;
    const int32_t old_matsize = matsize;
    int rc = memory_init();
    if (rc == 0) return 0;
    dim_defaults();
    if (old_maxvar == MAXVAR_DEFAULT && old_matsize == MATSIZE_DEFAULT) return rc;
    // The windowed program says here, in a message box, that it tries again
    // with the defaults.
    return memory_init();
}
