#include "engine/data/str_list.h"

#include <gtest/gtest.h>

#include "engine/data/pool.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

TEST(StrList, StringLists)
{
    StrList *list = str_list_new("tlist");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 16);
    EXPECT_EQ(str_list_add(list, nullptr), 0);
    EXPECT_EQ(str_list_count(list), 0);
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(str_list_add(list, std::to_string(i).c_str()), 0);
    EXPECT_EQ(list->capacity, 32);
    EXPECT_EQ(str_list_count(list), 17);
    EXPECT_STREQ(str_list_get(list, 0), "0");
    EXPECT_STREQ(str_list_get(list, 16), "16");
    EXPECT_EQ(str_list_get(list, 17), nullptr);
    EXPECT_EQ(str_list_get(list, -1), nullptr);
    EXPECT_EQ(str_list_get(nullptr, 0), nullptr);
    EXPECT_EQ(str_list_count(nullptr), 0);
    EXPECT_EQ(str_list_add(nullptr, "x"), 950);

    // The copies are the list's own.
    char text[] = "mine";
    str_list_add(list, text);
    text[0] = 'X';
    EXPECT_STREQ(str_list_get(list, 17), "mine");

    str_list_free(list);
    str_list_free(nullptr);
    EXPECT_EQ(pool_find("tlist", POOL_STRING_LIST), nullptr);

    StrList *a = str_list_new("la");
    StrList *b = str_list_new("lb");
    str_list_add(a, "1");
    str_list_add(b, "2");
    str_list_free_all();
    EXPECT_EQ(pool_find("la", POOL_STRING_LIST), nullptr);
    EXPECT_EQ(pool_find("lb", POOL_STRING_LIST), nullptr);

    pool_test_refuse_allocs(1);
    Capture cap;   // the pool reports its refusal
    EXPECT_EQ(str_list_new("lc"), nullptr);
    pool_test_refuse_allocs(0);
}

}  // namespace
