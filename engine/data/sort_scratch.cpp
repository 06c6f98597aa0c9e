// Working memory of the sorts. See sort_scratch.h.
#include "engine/data/sort_scratch.h"

#include <sys/mman.h>


namespace {

// Blocks are whole multiples of this, so that a sort of a few more rows
// than the last does not map again.
constexpr size_t BLOCK_ROUND = size_t{2} << 20;

struct Block {
    void *p = nullptr;
    size_t size = 0;
};

Block blocks[SORT_SCRATCH_SLOTS];

void drop(Block &b) {
    if (b.p) munmap(b.p, b.size);
    b = Block{};
}

// Unmaps the blocks when the program ends, so leak checks see none.
struct ReleaseAtExit {
    ~ReleaseAtExit() { sort_scratch_release(); }
} release_at_exit;

}  // namespace

void *sort_scratch_get(SortScratchSlot slot, size_t bytes) {
    Block &b = blocks[slot];
    if (bytes == 0) bytes = 1;
    if (b.p && b.size >= bytes) return b.p;
    drop(b);
    const size_t size = (bytes + BLOCK_ROUND - 1) / BLOCK_ROUND * BLOCK_ROUND;
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Large pages: a sort's scattered writes touch many pages at once, and a
    // fresh block faults in once per large page instead of per small one.
    // Only advice: where refused, the block works the same.
    madvise(p, size, MADV_HUGEPAGE);
    b.p = p;
    b.size = size;
    return p;
}

void sort_scratch_release() {
    for (Block &b : blocks) drop(b);
}
