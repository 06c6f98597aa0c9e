// The groups of one sorted variable (the legacy graphs' by() option): group
// bounds, the missing-value cut of the range, and the refusals.
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/sort_cmd.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/by_prefix.h"
#include "engine/system/numeric_limits.h"
#include "tests/unit/syntax/syntax_fixture.h"

namespace {

class ByGroups : public syntax_test::SyntaxTest {
protected:
    int starts[8] = {}, ends[8] = {};

    void values(const std::vector<double> &v) {
        dataset_clear(true);
        make_data({"g"}, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i)
            dsa_set_num(dsa_current, 1, static_cast<int>(i) + 1, v[i]);
        cmd_parse.has_if = 0;
        cmd_parse.in_first = 1;
        cmd_parse.in_last = static_cast<int>(v.size());
    }
};

TEST_F(ByGroups, GroupsOfASortedVariableAndTheMissingCut) {
    values({1, 1, 2, 3, 3, system_missing, system_missing});
    ASSERT_EQ(by_sorted_groups(1, 1, 7, starts, ends, 8), 3);
    EXPECT_EQ(starts[0], 1);
    EXPECT_EQ(ends[0], 2);
    EXPECT_EQ(starts[1], 3);
    EXPECT_EQ(ends[1], 3);
    EXPECT_EQ(starts[2], 4);
    EXPECT_EQ(ends[2], 5);
    EXPECT_EQ(cmd_parse.in_last, 5);
}

TEST_F(ByGroups, LeadingMissingIsSkippedAndAllMissingHasNoGroup) {
    values({system_missing, system_missing});
    EXPECT_EQ(by_sorted_groups(1, 1, 2, starts, ends, 8), 0);
}

TEST_F(ByGroups, RefusesUnsortedDataAndTooManyGroups) {
    values({1, 2, 1});
    EXPECT_EQ(by_sorted_groups(1, 1, 3, starts, ends, 8), -5);
    EXPECT_NE(output().find("not sorted"), std::string::npos);
    values({1, 2, 3});
    EXPECT_EQ(by_sorted_groups(1, 1, 3, starts, ends, 2), -134);
}

TEST_F(ByGroups, MissingThenANumberIsNotSorted) {
    values({1, system_missing, 2});
    EXPECT_EQ(by_sorted_groups(1, 1, 3, starts, ends, 8), -5);
}

TEST_F(ByGroups, NoVariableIsOneGroup) {
    EXPECT_EQ(by_sorted_groups(0, 3, 9, starts, ends, 8), 1);
    EXPECT_EQ(starts[0], 3);
    EXPECT_EQ(ends[0], 9);
}

}  // namespace

namespace {

class SortPreserve : public syntax_test::SyntaxTest {
protected:
    // x = 3 1 2 and y = 1 2 3, sorted by x.
    void data() {
        make_data({"x", "y"}, 3);
        const double x[] = {3, 1, 2};
        for (int i = 1; i <= 3; ++i) {
            dsa_set_num(dsa_current, 1, i, x[i - 1]);
            dsa_set_num(dsa_current, 2, i, i);
        }
        sort_by(1);
    }
    void sort_by(int var) {
        cmd_parse.vl_vr[0] = var;
        cmd_parse.nvars = 1;
        cmd_parse.in_first = 1;
        cmd_parse.in_last = cur_N;
        ASSERT_EQ(sort_keys_entry(0, SORT_KERNEL_AUTO), 0);
    }
    double x(int i) { return dsa_get_num(dsa_current, 1, i); }
};

TEST_F(SortPreserve, TheOrderAndTheSortListComeBack) {
    data();
    const int k = cur_K;
    ASSERT_EQ(sortpreserve_save(), 0);
    EXPECT_EQ(cur_K, k + 1);
    EXPECT_NE(macro_value("_sortindex"), nullptr);
    sort_by(2);
    ASSERT_EQ(sortpreserve_restore(true), 0);
    EXPECT_EQ(x(1), 1);
    EXPECT_EQ(x(2), 2);
    EXPECT_EQ(x(3), 3);
    EXPECT_EQ(cur_K, k);
    EXPECT_EQ(dsa_current->srt[0], 1);
    EXPECT_EQ(dsa_current->srt[1], 0);
    EXPECT_EQ(sortpreserve_depth, 0);
}

TEST_F(SortPreserve, ADroppedSortVariableIsReported) {
    data();
    ASSERT_EQ(sortpreserve_save(), 0);
    dsa_drop_var(dsa_current, 1, true);
    EXPECT_EQ(sortpreserve_restore(true), 196);
    EXPECT_NE(output().find("could not restore sort order because variables were dropped"),
              std::string::npos);
    EXPECT_EQ(cur_K, 1);  // the index variable is gone too
    EXPECT_EQ(sortpreserve_restore(true), 9196);
    sortpreserve_depth = 0;
}

}  // namespace
