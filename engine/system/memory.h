// The engine's allocator and its memory table.
//
// All engine code takes heap memory through `mem_alloc` and gives it back
// with plain free(). Blocks allocated with `mem_alloc_tagged` are recorded,
// while fewer than MEM_TABLE_SLOTS are, in the memory table that the memory
// report prints (address, size, tag). Neither allocator prints anything on
// failure: callers report 909 (a few 950).
//
// Needs: the output primitives (the report), the settings (maxvar, matsize).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int MEM_TABLE_SLOTS = 20;
// A tag holds at most this many characters.
constexpr int MEM_TAG_MAX = 7;

struct MemTableEntry {
    const void *address;
    size_t size;  // 0 when the allocation failed
    char tag[MEM_TAG_MAX + 1];
};

// The table since the last reset, in allocation order.
extern MemTableEntry mem_table[MEM_TABLE_SLOTS];
extern int mem_table_count;
// Sum of the recorded sizes, stored after start-up's allocations.
extern size_t mem_total_fixed;
// Size of the last successful matrix probe.
extern size_t mem_matrix_probe;

// size 0 is taken as 1; NULL when memory is refused.
void *mem_alloc(size_t size);
// As mem_alloc, and records (address, size or 0, tag) while the table has
// room; a tag longer than MEM_TAG_MAX characters is cut.
void *mem_alloc_tagged(size_t size, const char *tag);
void mem_table_reset();

// The memory report as text, and written to the results in the text class.
std::string mem_table_report_text();
void mem_table_report();
// The console program's name for the same report.
inline void mem_track_report() { mem_table_report(); }

// Sets matsize to 100 and maxvar to 120.
void dim_defaults();

// The memory layout: empties the memory table, sets cmdlen and macrolen, and
// allocates the blocks sized by the dimension settings (variable lists, the
// command line and review buffers, the scratch stack), then probes for one
// matsize matrix. 0, 5 (a block refused; everything released) or 6 (the
// probe failed).
int memory_init();
// The windowed program's memory start-up: the layout, and once more with the
// default dimensions when it failed with others. 0 or the layout's code.
int mem_startup();
// Releases what memory_init allocated.
void memory_release();
