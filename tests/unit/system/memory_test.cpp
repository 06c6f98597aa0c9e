#include "engine/system/memory.h"

#include "engine/system/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A refused allocation must come back as NULL, also under the sanitizers.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

TEST(Memory, ZeroSizeGivesADistinctBlock) {
    void *a = mem_alloc(0);
    void *b = mem_alloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    std::free(a);
    std::free(b);
}

TEST(Memory, TableRecordsTwentyBlocks) {
    mem_table_reset();
    EXPECT_EQ(mem_table_report_text(), "mtr.n = 0\n");
    std::vector<void *> blocks;
    for (int i = 0; i < 21; i++) blocks.push_back(mem_alloc_tagged(16, i == 20 ? "late" : "tag_long_name"));
    EXPECT_EQ(mem_table_count, 20);
    EXPECT_STREQ(mem_table[0].tag, "tag_lon");  // cut to 7 characters
    std::string report = mem_table_report_text();
    EXPECT_NE(report.find("mtr.n = 20\n"), std::string::npos);
    EXPECT_EQ(report.find("(late)"), std::string::npos);
    EXPECT_NE(report.find("NTRACKS too small\n"), std::string::npos);
    EXPECT_NE(report.find("total fixed = 140 (320)\n"), std::string::npos);
    EXPECT_EQ(report.compare(report.find('\n') + 1, 15, " 0.            "), 0);
    for (void *p : blocks) std::free(p);
    mem_table_reset();
}

TEST(Memory, RefusedAllocationIsRecordedWithSizeZero) {
    mem_table_reset();
    void *p = mem_alloc_tagged(static_cast<size_t>(-1) / 2, "huge");
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(mem_table_count, 1);
    EXPECT_EQ(mem_table[0].size, 0u);
    mem_table_reset();
}

}  // namespace

namespace {

// The layout resets the named-object pool, so it runs in a fresh process
// (thread-safe death test) and reports on standard error.
void run_layout(int32_t matrix_size) {
    matsize = matrix_size;
    int rc = memory_init();
    std::fprintf(stderr, "rc=%d cmdlen=%d macrolen=%d tags:", rc, cmdlen, macrolen);
    for (int i = 0; i < mem_table_count; i++) std::fprintf(stderr, "<%s>", mem_table[i].tag);
    size_t total = 0;
    for (int i = 0; i < mem_table_count; i++) total += mem_table[i].size;
    std::fprintf(stderr, " fixed=%s probe=%zu", total == mem_total_fixed ? "sum" : "other", mem_matrix_probe);
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(MemoryLayout, AllocatesTheDimensionedBlocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_layout(100), testing::ExitedWithCode(0),
                "rc=0 cmdlen=51816 macrolen=51800 tags:<vl_vr><vl_rcp><console><revbuf><achar> "
                "fixed=sum probe=88800");
}

TEST(MemoryLayout, RefusedMatrixProbeFailsWithSix) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_layout(2000000000), testing::ExitedWithCode(0), "rc=6 ");
}

}  // namespace
