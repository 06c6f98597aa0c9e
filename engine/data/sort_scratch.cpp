// Working memory of the sorts. See sort_scratch.h.
#include "engine/data/sort_scratch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <thread>

namespace {

// Blocks are whole multiples of this, so that a sort of a few more rows
// than the last does not map again.
constexpr size_t BLOCK_ROUND = size_t{2} << 20;
// Smaller fresh blocks fault in faster than a thread starts.
constexpr size_t FAULT_AHEAD_MIN = size_t{32} << 20;
// The helper asks for this much at a time, so that a stop waits for at most
// one step.
constexpr size_t FAULT_AHEAD_STEP = size_t{4} << 20;
#ifdef MADV_POPULATE_WRITE
constexpr int POPULATE_ADVICE = MADV_POPULATE_WRITE;
#else
constexpr int POPULATE_ADVICE = 23;   // Linux 5.14; older kernels refuse it, harmlessly
#endif

struct Block {
    void *p = nullptr;
    size_t size = 0;
    bool fresh = false;  // mapped, not yet handed to the helper
};

Block blocks[SORT_SCRATCH_SLOTS];

std::thread helper;
std::atomic<bool> helper_stop{false};
const void *helper_block = nullptr;  // the block the helper faults in

void drop(Block &b) {
    if (b.p && b.p == helper_block) sort_scratch_settle();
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
    b.fresh = true;
    return p;
}

void sort_scratch_fault_ahead(SortScratchSlot slot) {
    Block &b = blocks[slot];
    if (!b.fresh) return;
    b.fresh = false;
    if (b.size < FAULT_AHEAD_MIN || helper.joinable()) return;
    helper_stop.store(false, std::memory_order_relaxed);
    auto *start = static_cast<unsigned char *>(b.p);
    const size_t size = b.size;
    // The helper starts with every signal blocked, so that Break and the
    // rest still reach the engine's own thread.
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    // A thread that cannot be had leaves the faults to the sort itself.
    try {
        helper = std::thread([start, size] {
            for (size_t at = 0; at < size && !helper_stop.load(std::memory_order_relaxed);
                 at += FAULT_AHEAD_STEP) {
                const size_t len = size - at < FAULT_AHEAD_STEP ? size - at : FAULT_AHEAD_STEP;
                if (madvise(start + at, len, POPULATE_ADVICE) != 0) return;
            }
        });
        helper_block = b.p;
    } catch (...) {
    }
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

void sort_scratch_settle() {
    if (!helper.joinable()) return;
    helper_stop.store(true, std::memory_order_relaxed);
    helper.join();
    helper_block = nullptr;
}

void sort_scratch_release() {
    for (Block &b : blocks) drop(b);
}
