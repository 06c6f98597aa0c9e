// Working memory of the sorts, kept from one sort to the next.
//
// A sort of N observations needs a few arrays of N entries. Mapping them
// afresh each time costs a page fault per page and an unmapping afterwards;
// the blocks here stay mapped between commands and are reused, grown only
// when a larger sort asks for more.
//
// A freshly mapped block can be faulted in ahead of its first use by a
// helper thread, so that the kernel's filling of its pages overlaps the
// sort's reading of the keys. The helper only asks the kernel for pages; it
// never reads or writes the block, so the caller may write it at once. It is
// stopped and waited for before the block is unmapped and by
// sort_scratch_settle, which every sort that starts one calls before it
// returns: no helper outlives the sort.
//
// A block's contents are undefined when handed out. Only one user of a slot
// at a time: the sorts do not nest.
#pragma once
#include <cstddef>

enum SortScratchSlot {
    SORT_SCRATCH_PAIRS,   // key and observation pairs
    SORT_SCRATCH_TEMP,    // the radix sort's second buffer
    SORT_SCRATCH_RANKED,  // rank and observation words
    SORT_SCRATCH_INDEX,   // the permutation
    SORT_SCRATCH_SLOTS
};

// At least bytes of the slot's block; nullptr when memory is refused (the
// slot is then empty).
void *sort_scratch_get(SortScratchSlot slot, size_t bytes);
// Starts faulting in the slot's block on the helper when the block was
// mapped since it was last used and is large; otherwise nothing.
void sort_scratch_fault_ahead(SortScratchSlot slot);
// Stops the helper, if one runs, and waits for it.
void sort_scratch_settle();
// Unmaps every block.
void sort_scratch_release();
