// Named-object pool: lookup and move-to-front, replace, copy, iteration,
// renaming and retyping, freeing, and the saved form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/execute.h"
#include "engine/system/fd_io.h"

namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { pool_free_all(); }
    void TearDown() override {
        pool_test_refuse_allocs(0);
        pool_free_all();
    }
};

// n distinct names that share one hash chain.
std::vector<std::string> colliding_names(size_t n) {
    std::vector<std::string> names;
    int bucket = pool_hash("n0");
    for (int i = 0; names.size() < n; i++) {
        std::string name = "n" + std::to_string(i);
        if (pool_hash(name.c_str()) == bucket) names.push_back(name);
    }
    return names;
}

bool is_chain_head(const void *payload) { return pool_entry(payload)->hash_prev == nullptr; }

void *make(const char *name, PoolObjectType kind, const char *text, int32_t user = 0) {
    return pool_create_from(name, kind, user, text, static_cast<int32_t>(std::strlen(text)) + 1);
}

TEST_F(PoolTest, CreateFindLookupAndKinds) {
    EXPECT_EQ(pool_hash(""), 0);
    void *a = make("x", POOL_GLOBAL_MACRO, "macro", 7);
    void *b = make("x", POOL_SCALAR, "scalar");
    PoolObject *h = pool_entry(a);
    EXPECT_EQ(h->capacity, 6);
    EXPECT_EQ(h->used, 6);
    EXPECT_EQ(h->tag1, -1);
    EXPECT_EQ(h->tag2, -1);
    EXPECT_EQ(h->hits, 0);

    int32_t user = 0;
    EXPECT_EQ(pool_lookup("x", POOL_GLOBAL_MACRO, &user), a);
    EXPECT_EQ(user, 7);
    EXPECT_EQ(pool_find("x", POOL_SCALAR), b);
    EXPECT_EQ(pool_find("X", POOL_SCALAR), nullptr);  // case matters
    EXPECT_EQ(pool_find("x", POOL_MATRIX), nullptr);
    EXPECT_EQ(pool_find_any("x"), b);                 // nearer the head
    EXPECT_EQ(pool_next_same_name(b, -1), a);
    EXPECT_EQ(pool_next_same_name(b, POOL_SCALAR), nullptr);

    void *e = pool_create_ex("", POOL_VARLIST, 0, 3, 4, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pool_entry(e)->bucket, 0);
    EXPECT_EQ(pool_entry(e)->tag1, 3);
    EXPECT_EQ(pool_find("", POOL_VARLIST), e);
}

TEST_F(PoolTest, LongNamesAreCutConsistently) {
    std::string longname(200, 'q');
    void *p = make(longname.c_str(), POOL_GLOBAL_MACRO, "v");
    EXPECT_EQ(std::strlen(pool_entry(p)->name), static_cast<size_t>(POOL_NAME_MAX));
    EXPECT_EQ(pool_find(longname.c_str(), POOL_GLOBAL_MACRO), p);
    EXPECT_EQ(pool_find(longname.substr(0, POOL_NAME_MAX).c_str(), POOL_GLOBAL_MACRO), p);
}

TEST_F(PoolTest, EleventhLookupMovesEntryToFront) {
    std::vector<std::string> names = colliding_names(3);
    void *tail = make(names[0].c_str(), POOL_GLOBAL_MACRO, "a");
    make(names[1].c_str(), POOL_GLOBAL_MACRO, "b");
    make(names[2].c_str(), POOL_GLOBAL_MACRO, "c");
    ASSERT_FALSE(is_chain_head(tail));
    for (int i = 0; i < 10; i++) {
        pool_find(names[0].c_str(), POOL_GLOBAL_MACRO);   // never reorders
        pool_lookup(names[0].c_str(), POOL_GLOBAL_MACRO, nullptr);
    }
    EXPECT_FALSE(is_chain_head(tail));
    EXPECT_EQ(pool_entry(tail)->hits, 10);
    int32_t user = -5;
    char buf[4] = {};
    pool_fetch(names[0].c_str(), POOL_GLOBAL_MACRO, &user, buf, 2);
    EXPECT_TRUE(is_chain_head(tail));
    EXPECT_EQ(pool_entry(tail)->hits, 0);
    EXPECT_EQ(user, 0);
    EXPECT_STREQ(buf, "a");
}

TEST_F(PoolTest, FetchMinusOneCopiesUserWordBytes) {
    void *p = pool_create_from("m", POOL_GLOBAL_MACRO, 3, "abcdef", 7);
    ASSERT_NE(p, nullptr);
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(pool_fetch("m", POOL_GLOBAL_MACRO, nullptr, buf, -1), p);
    EXPECT_EQ(std::string(buf, 4), "abc#");
    // A user word beyond the block never reads past it.
    pool_entry(p)->user = 1000;
    char big[1000];
    pool_fetch("m", POOL_GLOBAL_MACRO, nullptr, big, -1);
    EXPECT_STREQ(big, "abcdef");
}

TEST_F(PoolTest, ReplaceReusesCloseCapacities) {
    struct Case {
        int32_t capacity, len;
        bool reused;
    };
    const Case cases[] = {
        {1000, 900, true},  {1000, 400, false}, {1000, 1001, false}, {200, 80, true},
        {200, 71, false},   {5000, 3976, true}, {5000, 3975, false}, {0, 0, true},
    };
    for (const Case &c : cases) {
        void *p = pool_create("r", POOL_MATRIX, 1, c.capacity);
        ASSERT_NE(p, nullptr);
        void *q = pool_replace("r", POOL_MATRIX, 9, 5, 6, c.len);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q == p, c.reused) << c.capacity << " " << c.len;
        PoolObject *h = pool_entry(q);
        EXPECT_EQ(h->used, c.len);
        EXPECT_EQ(h->capacity, c.reused ? c.capacity : c.len);
        EXPECT_EQ(h->user, 9);
        EXPECT_EQ(h->tag1, 5);
        EXPECT_EQ(h->tag2, 6);
        EXPECT_EQ(pool_find("r", POOL_MATRIX), q);
        EXPECT_EQ(pool_next_same_name(q, POOL_MATRIX), nullptr);  // the old one is gone
        pool_free(q);
    }
}

TEST_F(PoolTest, ReplaceKeepsOldEntryWhenMemoryIsRefused) {
    void *old = make("keep", POOL_GLOBAL_MACRO, "old value", 4);
    pool_test_refuse_allocs(1);
    EXPECT_EQ(pool_replace("keep", POOL_GLOBAL_MACRO, 1, -1, -1, 100000), nullptr);
    EXPECT_EQ(pool_find("keep", POOL_GLOBAL_MACRO), old);
    EXPECT_STREQ(static_cast<char *>(old), "old value");
    EXPECT_EQ(pool_entry(old)->user, 4);
    uint32_t cap = 0;
    pool_totals(&cap, nullptr);
    EXPECT_EQ(cap, 10u);
    // Creators fail the same way without linking anything.
    pool_test_refuse_allocs(1);
    EXPECT_EQ(pool_create("new", POOL_GLOBAL_MACRO, 0, 5), nullptr);
    EXPECT_EQ(pool_find("new", POOL_GLOBAL_MACRO), nullptr);
}

TEST_F(PoolTest, CopyEntries) {
    void *src = pool_create_from_ex("s", POOL_MATRIX, 42, 7, 8, "payload", 8);
    void *dst = pool_copy("d", POOL_R_MATRIX_FIRST, "s", POOL_MATRIX, false);
    ASSERT_NE(dst, nullptr);
    EXPECT_NE(dst, src);
    EXPECT_STREQ(static_cast<char *>(dst), "payload");
    PoolObject *h = pool_entry(dst);
    EXPECT_EQ(h->user, 42);
    EXPECT_EQ(h->tag1, 7);
    EXPECT_EQ(h->tag2, 8);
    EXPECT_EQ(h->used, 8);

    // Onto itself: unchanged.
    EXPECT_EQ(pool_copy("s", POOL_MATRIX, "s", POOL_MATRIX, false), src);
    EXPECT_STREQ(static_cast<char *>(src), "payload");

    // Missing source: the destination stays unless drop_missing.
    EXPECT_EQ(pool_copy("d", POOL_R_MATRIX_FIRST, "none", POOL_MATRIX, false), nullptr);
    EXPECT_EQ(pool_find("d", POOL_R_MATRIX_FIRST), dst);
    EXPECT_EQ(pool_copy("d", POOL_R_MATRIX_FIRST, "none", POOL_MATRIX, true), nullptr);
    EXPECT_EQ(pool_find("d", POOL_R_MATRIX_FIRST), nullptr);
}

TEST_F(PoolTest, NextWalksKindsInOrderNewestFirst) {
    void *m1 = make("m1", POOL_MATRIX, "a", 11);
    void *g1 = make("g1", POOL_GLOBAL_MACRO, "b", 21);
    void *m2 = make("m2", POOL_MATRIX, "c", 12);
    void *l = make("_l", POOL_LOCAL_MACRO_FIRST, "d", 31);

    char name[POOL_NAME_SIZE];
    int32_t out = 0;
    std::vector<void *> seen;
    std::vector<int32_t> kinds;
    for (void *p = pool_next(nullptr, name, -1, &out); p; p = pool_next(p, name, -1, &out)) {
        seen.push_back(p);
        kinds.push_back(out);
    }
    EXPECT_EQ(seen, (std::vector<void *>{g1, m2, m1, l}));
    EXPECT_EQ(kinds, (std::vector<int32_t>{POOL_GLOBAL_MACRO, POOL_MATRIX, POOL_MATRIX,
                                           POOL_LOCAL_MACRO_FIRST}));
    EXPECT_STREQ(name, "_l");

    void *p = pool_next(nullptr, name, POOL_MATRIX, &out);
    EXPECT_EQ(p, m2);
    EXPECT_EQ(out, 12);  // the user word for a given kind
    EXPECT_STREQ(name, "m2");
    EXPECT_EQ(pool_next(p, name, POOL_MATRIX, &out), m1);
    EXPECT_EQ(pool_next(m1, name, POOL_MATRIX, &out), nullptr);
    EXPECT_EQ(pool_next(nullptr, name, POOL_SCALAR, &out), nullptr);
}

TEST_F(PoolTest, RenameMovesEntryToNewNameChain) {
    void *p = make("old", POOL_PROGRAM, "body");
    pool_entry(p)->hits = 4;
    pool_rename(p, "new");
    EXPECT_EQ(pool_find("old", POOL_PROGRAM), nullptr);
    EXPECT_EQ(pool_find("new", POOL_PROGRAM), p);
    EXPECT_EQ(pool_entry(p)->bucket, pool_hash("new"));
    EXPECT_TRUE(is_chain_head(p));
    EXPECT_EQ(pool_entry(p)->hits, 4);
    EXPECT_STREQ(static_cast<char *>(p), "body");
}

TEST_F(PoolTest, SetTypeAndRetypeAll) {
    void *a = make("a", POOL_RETURN_SCALAR_FIRST, "1");
    void *b = make("b", POOL_RETURN_SCALAR_FIRST, "2");
    void *c = make("c", POOL_R_SCALAR, "3");
    EXPECT_EQ(pool_retype_all(POOL_SCALAR, POOL_R_SCALAR), nullptr);  // empty chain
    EXPECT_EQ(pool_retype_all(POOL_RETURN_SCALAR_FIRST, POOL_R_SCALAR), b);
    EXPECT_EQ(pool_next(nullptr, nullptr, POOL_RETURN_SCALAR_FIRST, nullptr), nullptr);
    std::vector<void *> order;
    for (void *p = pool_next(nullptr, nullptr, POOL_R_SCALAR, nullptr); p;
         p = pool_next(p, nullptr, POOL_R_SCALAR, nullptr))
        order.push_back(p);
    EXPECT_EQ(order, (std::vector<void *>{b, a, c}));
    EXPECT_EQ(pool_find("a", POOL_R_SCALAR), a);

    pool_set_type(c, POOL_SCALAR);
    EXPECT_EQ(pool_find("c", POOL_SCALAR), c);
    EXPECT_EQ(pool_find("c", POOL_R_SCALAR), nullptr);
    EXPECT_EQ(pool_next(a, nullptr, POOL_R_SCALAR, nullptr), nullptr);
}

TEST_F(PoolTest, FreeEntriesAndKinds) {
    void *prog = make("p", POOL_PROGRAM, "x");
    make("q", POOL_PROGRAM, "y");
    void *mac = make("m", POOL_GLOBAL_MACRO, "z");
    cur_program_entry = prog;
    pool_free(prog);
    EXPECT_EQ(cur_program_entry, nullptr);
    EXPECT_EQ(pool_find("p", POOL_PROGRAM), nullptr);
    pool_free(nullptr);

    pool_free_type(POOL_PROGRAM);
    EXPECT_EQ(pool_next(nullptr, nullptr, POOL_PROGRAM, nullptr), nullptr);
    EXPECT_EQ(pool_find("m", POOL_GLOBAL_MACRO), mac);
    uint32_t cap = 0, used = 0;
    pool_totals(&cap, &used);
    EXPECT_EQ(cap, 2u);
    EXPECT_EQ(used, 2u);
    pool_free_all();
    pool_totals(&cap, &used);
    EXPECT_EQ(cap, 0u);
}

TEST_F(PoolTest, SaveAndLoadKeepEntriesAndReverseKindChains) {
    pool_create_from_ex("a", POOL_GLOBAL_MACRO, 2, 5, 6, "A", 2);
    pool_create_from_ex("b", POOL_GLOBAL_MACRO, 3, 5, 6, "BB", 3);
    std::string big(30000, 'z');
    pool_create_from("big", POOL_MATRIX, 77, big.data(), static_cast<int32_t>(big.size()));
    pool_create("empty", POOL_SCALAR, 0, 0);

    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    int fd = fileno(f);
    fd_write_sticky_reset(fd);
    ASSERT_EQ(pool_save(fd), 0);
    pool_free_all();
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    ASSERT_EQ(pool_load(fd), 0);

    int32_t user = 0;
    void *a = pool_lookup("a", POOL_GLOBAL_MACRO, &user);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(user, 2);
    EXPECT_STREQ(static_cast<char *>(a), "A");
    EXPECT_EQ(pool_entry(a)->tag1, -1);
    EXPECT_EQ(pool_entry(a)->tag2, -1);
    void *m = pool_lookup("big", POOL_MATRIX, &user);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(user, 77);
    EXPECT_EQ(std::string(static_cast<char *>(m), big.size()), big);
    EXPECT_NE(pool_find("empty", POOL_SCALAR), nullptr);
    // Newest first before the save, oldest first after.
    char name[POOL_NAME_SIZE];
    pool_next(nullptr, name, POOL_GLOBAL_MACRO, nullptr);
    EXPECT_STREQ(name, "a");

    // A cut-short file reads as 1.
    pool_free_all();
    ASSERT_EQ(ftruncate(fd, 100), 0);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(pool_load(fd), 1);
    std::fclose(f);
}

TEST_F(PoolTest, LoadReportsEntriesThatCannotBeMade) {
    pool_create_from("a", POOL_GLOBAL_MACRO, 0, "A", 2);
    pool_create_from("b", POOL_GLOBAL_MACRO, 0, "B", 2);
    FILE *f = std::tmpfile();
    int fd = fileno(f);
    fd_write_sticky_reset(fd);
    ASSERT_EQ(pool_save(fd), 0);
    pool_free_all();
    lseek(fd, 0, SEEK_SET);
    pool_test_refuse_allocs(1);
    EXPECT_EQ(pool_load(fd), 2);
    // The entry after the refused one still comes back.
    EXPECT_EQ(pool_find("b", POOL_GLOBAL_MACRO), nullptr);
    EXPECT_NE(pool_find("a", POOL_GLOBAL_MACRO), nullptr);
    std::fclose(f);
}

}  // namespace
