// sort and the sorting services: observations in ascending order of key
// variables (missing after numbers, . < .a < ... < .z; strings by bytes),
// detection of sorted and reverse-sorted ranges in one pass, and three
// kernels (index vector with the permutation applied by cycles, index
// variable, row swaps). Ties are shuffled by the sort tie-break generator
// before each quicksort, so their order is reproducible for a sortseed.
//
// Needs: the parse record (keys and range), the dataset store, the sort
// tie-break generator, the poll counter and out_break.
#pragma once
#include <cstdint>
struct ParseRecord;

// Kernels: 0 automatic, 1 index vector, 2 index variable, 3 row swapping.
constexpr int SORT_KERNEL_AUTO = 0;
constexpr int SORT_KERNEL_IVEC = 1;
constexpr int SORT_KERNEL_IVAR = 2;
constexpr int SORT_KERNEL_SWAP = 3;
// Rows at most this long are swapped in place by the automatic choice.
constexpr uint32_t SORT_SWAP_LREC_MAX = 160;

int sort_cmd(int mode);
// Sorts observations in_first..in_last of cmd_parse by its keys.
int sort_range(int stable, int kernel);
int sort_keys_entry(int stable, int kernel);
int order_index_create(char *name_out);
int sort_by_order_index(const char *name, bool keep_break);
int obs_sort_by_var(ParseRecord *pr, int var, int idxvar, int first, int last);
int obs_sort_by_keys(const int *keys, int idxvar, int first, int last, bool check_sorted);
void int_sort(int *v, int n);
int int_sort_unique(int *v, int n);
