#include "engine/system/profiler.h"

#include "engine/classes/class_objects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Profiler : public ::testing::Test {
protected:
    void SetUp() override { cls_init(); }
    void TearDown() override { cls_free_all(); }
    static double member(const char *owner, const char *part, const char *which) {
        ClsNode *p = cls_member(cls_member(cls_find(PROFILE_OBJECT), owner), part);
        double v = -1;
        EXPECT_EQ(cls_double_value(cls_member(p, which), &v), 0);
        return v;
    }
};

TEST_F(Profiler, WithoutTheObjectEveryChargeFails) {
    EXPECT_EQ(profile_add("prog", "prog", 1.0, true), 4050);
    // Nothing to charge is not a failure, and the profiler never charges itself.
    EXPECT_EQ(profile_add("", "prog", 1.0, true), 0);
    EXPECT_EQ(profile_add("prog", "", 1.0, true), 0);
    EXPECT_EQ(profile_add("profiler", "profiler", 1.0, true), 0);
}

TEST_F(Profiler, AccumulatesTimeAndCountedRuns) {
    ASSERT_EQ(profiler_start(), 0);
    ASSERT_EQ(profile_add("ado", "sub", 0.25, false), 0);
    ASSERT_EQ(profile_add("ado", "sub", 0.5, true), 0);
    ASSERT_EQ(profile_add("ado", "main", 2.0, true), 0);
    ASSERT_EQ(profile_add("profiler", "profiler", 9.0, true), 0);
    EXPECT_DOUBLE_EQ(member("ado", "Psub", "t"), 0.75);
    EXPECT_DOUBLE_EQ(member("ado", "Psub", "n"), 1.0);
    EXPECT_DOUBLE_EQ(member("ado", "Pmain", "n"), 1.0);
    EXPECT_EQ(cls_member(cls_find(PROFILE_OBJECT), "profiler"), nullptr);
    // A second start keeps what was gathered.
    ASSERT_EQ(profiler_start(), 0);
    EXPECT_DOUBLE_EQ(member("ado", "Pmain", "t"), 2.0);
}

TEST_F(Profiler, LongKeysAreCut) {
    ASSERT_EQ(profiler_start(), 0);
    std::string key(200, 'k');
    ASSERT_EQ(profile_add("p", key.c_str(), 1.0, true), 0);
    ASSERT_EQ(profile_add("p", key.c_str(), 1.0, true), 0);
    std::string part = "P" + key.substr(0, PROFILE_KEY_MAX);
    EXPECT_DOUBLE_EQ(member("p", part.c_str(), "n"), 2.0);
}

TEST_F(Profiler, APartWithoutItsNumbersIsAFailure) {
    ASSERT_EQ(profiler_start(), 0);
    ClsNode *owner = nullptr;
    ASSERT_EQ(cls_add_member_of_class(cls_find(PROFILE_OBJECT), "p", "null", &owner), 0);
    ASSERT_EQ(cls_add_member_of_class(owner, "Pq", "null", nullptr), 0);
    EXPECT_EQ(profile_add("p", "q", 1.0, true), 4050);
}

TEST_F(Profiler, ReportListsOwnersWithTheirPrograms) {
    EXPECT_EQ(profiler_report_tagl(), "");
    ASSERT_EQ(profiler_start(), 0);
    ASSERT_EQ(profile_add("outer", "outer", 1.5, true), 0);
    ASSERT_EQ(profile_add("outer", "helper", 0.0625, true), 0);
    ASSERT_EQ(profile_add("outer", "helper", 0.0625, true), 0);
    const std::string rule = "{txt}{hline 58}\n";
    EXPECT_EQ(profiler_report_tagl(),
              rule + "{txt}Program{col 36}     Calls      Seconds\n" + rule +
                  "{txt}outer\n"
                  "{txt}  outer{col 36}{res}         1        1.500\n"
                  "{txt}  helper{col 36}{res}         2        0.125\n" +
                  rule);
}

TEST(ClassObjects, NamesClassesAndTypesAreChecked) {
    cls_init();
    ClsNode *obj = nullptr;
    EXPECT_EQ(cls_new_instance(&obj, "o", "nosuchclass", false), 4018);
    ASSERT_EQ(cls_new_instance(&obj, "o", "null", false), 0);
    EXPECT_EQ(cls_new_instance(nullptr, "o", "null", false), 4031);
    EXPECT_EQ(cls_new_instance(nullptr, std::string(CLS_NAME_MAX + 1, 'x').c_str(), "null", false), 4011);
    ClsNode *d = nullptr;
    ASSERT_EQ(cls_add_double_member(obj, "d", 3.0, &d), 0);
    EXPECT_EQ(cls_add_double_member(obj, "d", 4.0, nullptr), 4031);
    EXPECT_EQ(cls_add_double_member(d, "x", 1.0, nullptr), 4005);
    double v = 0;
    EXPECT_EQ(cls_double_value(obj, &v), 4005);
    EXPECT_EQ(cls_double_value(nullptr, &v), 4010);
    // Replacing an object starts it empty.
    ASSERT_EQ(cls_new_instance(&obj, "o", "null", true), 0);
    EXPECT_EQ(cls_member(obj, "d"), nullptr);
    EXPECT_EQ(cls_global_drop("o"), 0);
    EXPECT_EQ(cls_find("o"), nullptr);
    cls_free_all();
}

}  // namespace
