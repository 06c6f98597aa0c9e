#include "engine/data/strl_varinfo.h"

#include <gtest/gtest.h>

#include "engine/data/dsa_store.h"
#include "engine/syntax/parse_record.h"

namespace {

TEST(StrlVarInfo, StrlVariables)
{
    // Variables 1..6: strL, double, strL, str10, strL being loaded, strL.
    StorageType types[6] = {ST_STRL, ST_DOUBLE, ST_STRL, 10, ST_STRL_LOADING, ST_STRL};
    DsaStore store{};
    store.K = 6;
    store.K_strL = 3;
    store.typ = types;
    DsaStore *saved_store = dsa_current;
    dsa_current = &store;

    StrlVarInfo *all = strl_varinfo_range(ST_STRL, 1, 6, true, true);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->count, 3);
    EXPECT_EQ(all->vars[0], 1);
    EXPECT_EQ(all->vars[1], 3);
    EXPECT_EQ(all->vars[2], 6);
    EXPECT_EQ(all->stores[2], &store);
    EXPECT_EQ(all->handles[0], 0u);
    strl_varinfo_free(all);

    StrlVarInfo *part = strl_varinfo_range(ST_STRL, 2, 99, false, false);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->count, 2);
    EXPECT_EQ(part->handles, nullptr);
    EXPECT_EQ(part->stores, nullptr);
    strl_varinfo_free(part);

    StrlVarInfo *loading = strl_varinfo_range(ST_STRL_LOADING, 1, 6, false, false);
    ASSERT_NE(loading, nullptr);
    ASSERT_EQ(loading->count, 1);
    EXPECT_EQ(loading->vars[0], 5);
    strl_varinfo_free(loading);

    // The strL variables of the current variable list, in list order.
    int32_t listed[4] = {6, 2, 1, 4};
    int32_t *saved_vr = cmd_parse.vl_vr;
    const int32_t saved_n = cmd_parse.nvars;
    cmd_parse.vl_vr = listed;
    cmd_parse.nvars = 4;
    StrlVarInfo *from_list = strl_varinfo_new(true, false);
    cmd_parse.vl_vr = saved_vr;
    cmd_parse.nvars = saved_n;
    ASSERT_NE(from_list, nullptr);
    ASSERT_EQ(from_list->count, 2);
    EXPECT_EQ(from_list->vars[0], 6);
    EXPECT_EQ(from_list->vars[1], 1);
    strl_varinfo_free(from_list);
    strl_varinfo_free(nullptr);

    dsa_current = saved_store;
}

}  // namespace
