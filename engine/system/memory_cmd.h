// The memory command: how much memory the dataset and the engine's other
// objects use and hold, as a table and as r() results; the two totals the
// windowed front end shows.
//
// Needs: the dataset store, the strL counters, the pool, the memory table,
// r() results, the output primitives.
#pragma once
#include <cstdint>

// Columns a number of the table is right-aligned in.
constexpr int MEMORY_NUMBER_WIDTH = 19;
// A pool object counts its payload plus these bytes as used and allocated.
constexpr uint32_t MEMORY_POOL_USED_EXTRA = 4;
constexpr uint32_t MEMORY_POOL_ALLOC_EXTRA = 172;
// The strL store's fixed records that hold no value.
constexpr uint32_t MEMORY_STRL_FIXED = 40;
uint32_t mem_used_data_strl();
uint32_t mem_alloc_data_strl();

int memory_cmd(int mode);
