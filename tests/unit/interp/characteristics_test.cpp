// Characteristics: the store in the pool, its bounds, iteration, removal with
// a variable, macro references and the staging of combined datasets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

class CharTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    void SetUp() override
    {
        pool_free_all();
        s = dsa_create(true, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "price"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "mpg"), 0);
    }
    void TearDown() override
    {
        dsa_destroy(s);
        pool_free_all();
    }
    static std::string get(const char *owner, const char *name)
    {
        const char *c = char_get(owner, name);
        return c ? c : "<none>";
    }
    output_capture::Capture out;
};

TEST_F(CharTest, StoreReplaceDeleteAndBound)
{
    EXPECT_EQ(char_set("_dta", "x", "one"), 0);
    EXPECT_EQ(char_set("_dta", "x", "two"), 0);
    EXPECT_EQ(get("_dta", "x"), "two");
    int32_t len = -1;
    EXPECT_NE(char_find("_dta", "x", &len), nullptr);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(get("_dta", "X"), "<none>");  // names compare exactly

    const int bound = char_bound();
    EXPECT_EQ(bound, std::min<int>(line_max, CHAR_CONTENTS_LIMIT));
    std::string at_limit(static_cast<size_t>(bound - 1), 'a');
    EXPECT_EQ(char_set("_dta", "x", at_limit.c_str()), 0);
    EXPECT_EQ(get("_dta", "x").size(), at_limit.size());
    // One more is refused with its message, and the old contents stay.
    EXPECT_EQ(char_set("_dta", "x", (at_limit + "b").c_str()), 1004);
    EXPECT_NE(out.text().find("characteristic contents too long"), std::string::npos);
    EXPECT_NE(out.text().find("The maximum value of the contents is 51,800."), std::string::npos);
    EXPECT_EQ(get("_dta", "x").size(), at_limit.size());

    EXPECT_EQ(char_set("_dta", "x", ""), 0);
    EXPECT_EQ(char_find("_dta", "x", &len), nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(char_set("_dta", "x", nullptr), 0);  // deleting nothing is fine
}

TEST_F(CharTest, BoundedCopies)
{
    ASSERT_EQ(char_set("price", "unit", "dollars"), 0);
    char small[4] = "zzz";
    EXPECT_STREQ(char_get_n("price", "unit", small, sizeof small), "dol");
    EXPECT_STREQ(char_get_n("price", "none", small, sizeof small), "");
    std::vector<char> whole(static_cast<size_t>(char_bound()));
    EXPECT_STREQ(char_get_copy("price", "unit", whole.data()), "dollars");
    EXPECT_STREQ(char_get_copy("mpg", "unit", whole.data()), "");
}

TEST_F(CharTest, IterateOneOwnerAndAll)
{
    ASSERT_EQ(char_set("_dta", "a", "1"), 0);
    ASSERT_EQ(char_set("price", "b", "2"), 0);
    ASSERT_EQ(char_set("price", "c", "3"), 0);

    char owner[POOL_NAME_SIZE], name[CHAR_NAME_SIZE];
    std::vector<std::string> seen;
    const char *contents = nullptr;
    for (void *p = char_iterate(nullptr, "price", owner, name, &contents); p;
         p = char_iterate(p, "price", owner, name, &contents))
        seen.push_back(std::string(name) + "=" + contents);
    EXPECT_EQ(seen.size(), 2u);

    seen.clear();
    for (void *p = char_iterate(nullptr, nullptr, owner, name, nullptr); p;
         p = char_iterate(p, nullptr, owner, name, nullptr))
        seen.push_back(std::string(owner) + "[" + name + "]");
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"_dta[a]", "price[b]", "price[c]"}));

    int n = 0;
    for (const char *c = char_iterate_contents(nullptr, "price", owner, name); c;
         c = char_iterate_contents(c, "price", owner, name))
        ++n;
    EXPECT_EQ(n, 2);
}

TEST_F(CharTest, DroppedWithTheirOwner)
{
    EXPECT_EQ(var_attrs_drop_hook, &var_attrs_drop);
    ASSERT_EQ(char_set("price", "a", "1"), 0);
    ASSERT_EQ(char_set("price", "b", "2"), 0);
    ASSERT_EQ(char_set("mpg", "a", "3"), 0);
    ASSERT_EQ(char_set("_dta", "a", "4"), 0);
    ASSERT_NE(pool_create_from("price", POOL_VAR_LABEL, 0, "lbl", 4), nullptr);

    var_attrs_drop("price");
    EXPECT_EQ(get("price", "a"), "<none>");
    EXPECT_EQ(get("price", "b"), "<none>");
    EXPECT_EQ(pool_find("price", POOL_VAR_LABEL), nullptr);
    EXPECT_EQ(get("mpg", "a"), "3");

    var_attrs_drop(nullptr);
    EXPECT_EQ(get("mpg", "a"), "<none>");
    EXPECT_EQ(get("_dta", "a"), "<none>");
}

TEST_F(CharTest, MacroReferenceText)
{
    ASSERT_EQ(char_set("_dta", "x", "data"), 0);
    ASSERT_EQ(char_set("price", "unit", "dollars"), 0);
    struct Case {
        const char *ref;
        const char *want;
    } cases[] = {
        {"_dta[x]", "data"},     {"_dta[ x ]", "data"},    {"price[unit]", "dollars"},
        {"price[none]", ""},     {"_dta[x", ""},           {"nosuch[unit]", ""},
        {"_dta[x]tail", "data"}, {"pri[unit]", ""},
    };
    for (const Case &c : cases) {
        char buf[64] = "junk";
        char_ref_text(c.ref, static_cast<int>(std::strlen(c.ref)), buf, sizeof buf);
        EXPECT_STREQ(buf, c.want) << c.ref;
    }
    char tiny[3];
    char_ref_text("price[unit]", 11, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "do");
}

TEST_F(CharTest, MacroFunctionValueAndNames)
{
    ASSERT_EQ(char_set("price", "first", "1"), 0);
    ASSERT_EQ(char_set("price", "second", "2"), 0);
    std::vector<char> out(static_cast<size_t>(line_max));
    char text1[] = "price[]";
    Tokenizer t;
    tok_init(&t, text1);
    EXPECT_EQ(char_macro_value(&t, out.data()), 0);
    EXPECT_STREQ(out.data(), "first second");
    char text2[] = "pri[second]";
    tok_init(&t, text2);
    EXPECT_EQ(char_macro_value(&t, out.data()), 0);
    EXPECT_STREQ(out.data(), "2");
    char text3[] = "nosuch[x]";
    tok_init(&t, text3);
    EXPECT_EQ(char_macro_value(&t, out.data()), 111);
    char text4[] = "price x";
    tok_init(&t, text4);
    EXPECT_EQ(char_macro_value(&t, out.data()), 198);
}

TEST_F(CharTest, ParseRefShapes)
{
    char owner[POOL_NAME_SIZE], name[CHAR_NAME_SIZE];
    Tokenizer t;
    char empty[] = "";
    tok_init(&t, empty);
    EXPECT_EQ(char_parse_ref(&t, owner, name, true, false), 0);
    tok_init(&t, empty);
    EXPECT_EQ(char_parse_ref(&t, owner, name, false, false), 198);
    char brackets[] = "mpg[]";
    tok_init(&t, brackets);
    EXPECT_EQ(char_parse_ref(&t, owner, name, false, true), 0);
    EXPECT_STREQ(owner, "mpg");
    EXPECT_STREQ(name, "");
    tok_init(&t, brackets);
    EXPECT_EQ(char_parse_ref(&t, owner, name, false, false), 198);
    char full[] = "_dta[note1]";
    tok_init(&t, full);
    EXPECT_EQ(char_parse_ref(&t, owner, name, false, false), 0);
    EXPECT_STREQ(owner, "_dta");
    EXPECT_STREQ(name, "note1");
}

TEST_F(CharTest, StagedNotesMergeWithoutRepeats)
{
    ASSERT_EQ(char_set("_dta", "note0", "1"), 0);
    ASSERT_EQ(char_set("_dta", "note1", "b"), 0);
    EXPECT_EQ(char_stage("_dta", "note0", "2", true), 0);
    EXPECT_EQ(char_stage("_dta", "note1", "a", true), 0);
    EXPECT_EQ(char_stage("_dta", "note2", "b", true), 0);
    EXPECT_EQ(char_stage_commit(false, true), 0);
    EXPECT_EQ(get("_dta", "note1"), "b");
    EXPECT_EQ(get("_dta", "note2"), "a");
    EXPECT_EQ(get("_dta", "note0"), "2");
    EXPECT_EQ(pool_next(nullptr, nullptr, CHAR_KIND_STAGED_NOTE, nullptr), nullptr);
}

TEST_F(CharTest, StagedCharacteristicsYieldToMemory)
{
    ASSERT_EQ(char_set("price", "unit", "dollars"), 0);
    EXPECT_EQ(char_stage("price", "unit", "euros", true), 0);     // memory wins
    EXPECT_EQ(char_stage("price", "src", "file", true), 0);
    EXPECT_EQ(char_stage("price", "src", "file2", true), 0);      // replaces
    EXPECT_EQ(char_stage("nosuch", "src", "x", true), 0);         // ignored
    EXPECT_EQ(char_stage("mpg", "note1", "n", false), 0);         // notes refused
    std::string long_text(static_cast<size_t>(char_bound()) + 10, 'q');
    EXPECT_EQ(char_stage("_dta", "big", long_text.c_str(), true), 0);
    EXPECT_EQ(char_stage_commit(false, false), 0);
    EXPECT_EQ(get("price", "unit"), "dollars");
    EXPECT_EQ(get("price", "src"), "file2");
    EXPECT_EQ(get("nosuch", "src"), "<none>");
    EXPECT_EQ(get("mpg", "note1"), "<none>");
    EXPECT_EQ(get("_dta", "big").size(), static_cast<size_t>(char_bound() - 1));

    EXPECT_EQ(char_stage("mpg", "later", "x", true), 0);
    EXPECT_EQ(char_stage_commit(true, true), 0);
    EXPECT_EQ(get("mpg", "later"), "<none>");
}

TEST_F(CharTest, BadNoteCountsDropTheStagedNotes)
{
    ASSERT_EQ(char_set("_dta", "note0", "many"), 0);
    EXPECT_EQ(char_stage("_dta", "note0", "1", true), 0);
    EXPECT_EQ(char_stage("_dta", "note1", "x", true), 0);
    EXPECT_EQ(char_stage("mpg", "note0", "0", true), 0);
    EXPECT_EQ(char_stage("mpg", "note1", "y", true), 0);
    EXPECT_EQ(char_stage_commit(false, true), 0);
    EXPECT_EQ(get("_dta", "note1"), "<none>");
    EXPECT_EQ(get("mpg", "note1"), "<none>");
    EXPECT_EQ(pool_next(nullptr, nullptr, CHAR_KIND_STAGED_NOTE, nullptr), nullptr);
}

}  // namespace
