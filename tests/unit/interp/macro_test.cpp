// The macro store, the substitution pass over line_buf and the scratch stack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/macro_subst.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

// Runs the pass over text; returns its code, the line goes to *after.
int expand(const std::string &text, std::string *after)
{
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", text.c_str());
    int rc = macro_expand_cmdline();
    *after = line_buf;
    return rc;
}

class MacroTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Nothing one test defines may leak into the next.
        char name[129];
        while (const void *m = macro_next(nullptr, name)) {
            (void)m;
            macro_drop(name);
        }
        version_in_force = KELVO_VERSION;
        EXPECT_EQ(scratch_in_use(), 0u);
    }
    output_capture::Capture out;
};

TEST_F(MacroTest, StoreSetGetDrop)
{
    EXPECT_EQ(macro_set("g", "global text"), 0);
    EXPECT_EQ(macro_set("_l", "local text"), 0);
    int len = 0;
    EXPECT_STREQ(macro_get("g", &len), "global text");
    EXPECT_EQ(len, 12);
    EXPECT_STREQ(macro_value("_l"), "local text");
    EXPECT_EQ(macro_value("l"), nullptr);  // the local is not a global

    EXPECT_EQ(macro_set("g", ""), 0);  // empty drops
    EXPECT_EQ(macro_get("g", &len), nullptr);
    EXPECT_EQ(len, 0);

    // A new value that lives in the old one's storage.
    macro_set("_l", "abcdef");
    macro_set("_l", macro_value("_l") + 2);
    EXPECT_STREQ(macro_value("_l"), "cdef");

    char small[4];
    EXPECT_STREQ(macro_get_n("_l", small, sizeof small), "cde");
    EXPECT_STREQ(macro_get_n("nothere", small, sizeof small), "");
}

TEST_F(MacroTest, PutHidesAndEmptyIsPresent)
{
    macro_set("_a", "first");
    macro_put("_a", "second");
    EXPECT_STREQ(macro_value("_a"), "second");
    macro_drop("_a");
    EXPECT_STREQ(macro_value("_a"), "first");
    macro_drop("_a");

    macro_set_empty("_1");
    int len = -1;
    EXPECT_STREQ(macro_get("_1", &len), "");
    EXPECT_EQ(len, 1);
}

TEST_F(MacroTest, CallerLocalsAndQuoted)
{
    EXPECT_EQ(macro_set_caller("_y", "v"), 198);
    EXPECT_NE(out.text().find("invalid syntax"), std::string::npos);
    ++local_macro_level;
    EXPECT_EQ(macro_set_caller("_y", "v"), 0);
    EXPECT_EQ(macro_value("_y"), nullptr);
    --local_macro_level;
    EXPECT_STREQ(macro_value("_y"), "v");

    macro_set_quoted("q", "a b");
    EXPECT_STREQ(macro_value("q"), "`\"a b\"'");
}

TEST_F(MacroTest, IterationGlobalsThenLocals)
{
    macro_set("g1", "x");
    macro_set("_l1", "y");
    macro_set("g2", "z");
    std::string seen;
    char name[129];
    for (const void *m = macro_next(nullptr, name); m; m = macro_next(m, name))
        seen += std::string(name) + " ";
    // Globals first (in pool order), then the locals of this level.
    EXPECT_EQ(seen.find("_l1"), seen.size() - 4) << seen;
    EXPECT_NE(seen.find("g1"), std::string::npos);
    EXPECT_NE(seen.find("g2"), std::string::npos);
}

TEST_F(MacroTest, Increment)
{
    char buf[MACRO_INCR_OUT_SIZE];
    macro_set("_i", "9");
    EXPECT_EQ(macro_incr("_i", '+', buf, 1), 0);
    EXPECT_STREQ(buf, "10");
    EXPECT_STREQ(macro_value("_i"), "10");
    EXPECT_EQ(macro_incr("_i", '-', buf, -1), 0);
    EXPECT_STREQ(buf, "10");
    EXPECT_STREQ(macro_value("_i"), "9");
    macro_set("_f", " 1.5 ");
    macro_incr("_f", '+', nullptr, 0);
    EXPECT_STREQ(macro_value("_f"), "2.5");

    EXPECT_EQ(macro_incr("_nope", '+', buf, 1), 111);
    EXPECT_NE(out.text().find("local macro `nope' not found"), std::string::npos) << out.text();
    macro_set("_s", "abc");
    EXPECT_EQ(macro_incr("_s", '+', buf, 1), 109);
    EXPECT_STREQ(buf, "");
}

struct SubstCase {
    const char *line;
    const char *expected;
};

void expect_cases(const SubstCase *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        std::string after;
        EXPECT_EQ(expand(cases[i].line, &after), 0) << cases[i].line;
        EXPECT_EQ(after, cases[i].expected) << cases[i].line;
    }
}

TEST_F(MacroTest, SubstitutionForms)
{
    macro_set("_x", "X");
    macro_set("_b", "c");
    macro_set("_ac", "nested");
    macro_set("g", "G");
    macro_set("_gname", "g");
    macro_set("_ref", "`x'");
    macro_set("_1", "one");
    macro_set("_2", "two");
    macro_set("ab", "AB");
    const SubstCase cases[] = {
        {"display 1 + 2", "display 1 + 2"},
        {"a `x' b", "a X b"},
        {"a `undefined' b", "a  b"},
        {"$g and $undefined.", "G and ."},
        {"${g}x ${undefined}y", "Gx y"},
        {"${}", ""},
        {"`a`b''", "nested"},
        {"$`gname'", "G"},
        {"${`gname'}", "G"},
        {"`ref'", "X"},             // values are scanned again
        {"`x junk'", "X"},
        {"`'", ""},
        {"`*'", "one two"},
        {"$1 $ x and $", "$1 $ x and $"},
        {"`\"quoted\"'", "`\"quoted\"'"},
        {"\\$g and \\`x'", "$g and `x'"},
        {"\\\\$g", "\\G"},
        {"\\\\a", "\\\\a"},
        {"\\x", "\\x"},
        {"`x", "`x"},               // no closing apostrophe
        {"`c(nosuchvalue)'", ""},
        {"`e(b)' `r(N)'", " "},
        {"`ferest()'", ""},
        {"`no(paren'", ""},
        {"`x[note]'", ""},
    };
    expect_cases(cases, sizeof cases / sizeof cases[0]);
    EXPECT_EQ(out.text(), "");
}

TEST_F(MacroTest, MacvalOnlyAtTheTop)
{
    macro_set("_x", "`y'");
    macro_set("_y", "Y");
    macro_set("_a", "A");
    const SubstCase cases[] = {
        {"`macval(x)'", "`y'"},
        {"`macval( x )'!", "`y'!"},
        {"`a`macval(x)''", "A"},  // empty inside another reference
    };
    expect_cases(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(MacroTest, IncrementForms)
{
    macro_set("_i", "9");
    std::string after;
    expand("`++i'", &after);
    EXPECT_EQ(after, "10");
    EXPECT_STREQ(macro_value("_i"), "10");
    expand("`i++' `i--'", &after);
    EXPECT_EQ(after, "10 11");
    EXPECT_STREQ(macro_value("_i"), "10");
    expand("`--i'", &after);
    EXPECT_EQ(after, "9");

    // An undefined macro: the message, the empty text, the line goes on.
    EXPECT_EQ(expand("a `++nope' b", &after), 0);
    EXPECT_EQ(after, "a  b");
    EXPECT_NE(out.text().find("local macro `nope' not found"), std::string::npos);
    expand("`++'", &after);
    EXPECT_EQ(after, "`++'");
}

TEST_F(MacroTest, DollarDateWinsOverGlobal)
{
    macro_set("S_DATE", "not a date");
    std::string after;
    expand("$S_DATE", &after);
    EXPECT_NE(after, "not a date");
    EXPECT_EQ(after.size(), 11u) << after;  // "dd Mon yyyy"
    expand("$S_TIME", &after);
    EXPECT_EQ(after.size(), 8u) << after;
    EXPECT_EQ(after[2], ':');
}

TEST_F(MacroTest, NameLengths)
{
    std::string name128(128, 'n');
    macro_set(name128.c_str(), "V");
    std::string after;
    expand("$" + name128 + "n", &after);
    EXPECT_EQ(after, "Vn");  // the 129th letter stays after the value

    macro_set("_abcdefg", "short");
    macro_set("_abcdefghij", "long");
    expand("`abcdefghij'", &after);
    EXPECT_EQ(after, "long");
    version_in_force = 600;
    expand("`abcdefghij'", &after);
    EXPECT_EQ(after, "short");
}

TEST_F(MacroTest, UnicodeNames)
{
    macro_set("_\xc3\xa9t\xc3\xa9", "summer");
    std::string after;
    expand("`\xc3\xa9t\xc3\xa9'", &after);
    EXPECT_EQ(after, "summer");
}

TEST_F(MacroTest, BackslashesBeforeVersionNine)
{
    macro_set("g", "G");
    version_in_force = 800;
    std::string after;
    expand("\\\\a \\\\$g", &after);
    EXPECT_EQ(after, "\\a \\G");
}

TEST_F(MacroTest, OldPercentPass)
{
    macro_set("x", "value");
    macro_set("_l", "loc");
    version_in_force = 300;
    std::string after;
    expand("a %x b %_l c `", &after);
    EXPECT_EQ(after, "a value b loc c ");
    // A modern substitution suppresses the old pass.
    expand("`l' %x", &after);
    EXPECT_EQ(after, "loc %x");
}

TEST_F(MacroTest, SelfReferenceFailsWith920)
{
    macro_set("_x", "`x'");
    std::string after;
    EXPECT_EQ(expand("`x'", &after), 920);
    std::string text = out.text();
    EXPECT_NE(text.find("macro substitution results in line that is too long"), std::string::npos);
    EXPECT_NE(text.find("The maximum allowed length is"), std::string::npos);
    EXPECT_NE(text.find("51,816"), std::string::npos) << text;
}

TEST_F(MacroTest, LineLimit)
{
    // A line may hold line_len_max - 1 characters after substitution.
    std::string fits(static_cast<size_t>(line_len_max - 1 - 3), 'v');
    macro_set("_v", fits.c_str());
    std::string after;
    EXPECT_EQ(expand("ab`v'c", &after), 0);
    EXPECT_EQ(after.size(), static_cast<size_t>(line_len_max - 1));

    std::string too_long = fits + "w";
    macro_set("_v", too_long.c_str());
    EXPECT_EQ(expand("ab`v'c", &after), 920);
    EXPECT_EQ(after, "ab`v'c");  // the failed splice left the line alone
    EXPECT_EQ(expand("`*'", &after), 0);

    // `*' joining past the limit.
    std::string half(static_cast<size_t>(line_len_max / 2), 'h');
    macro_set("_1", half.c_str());
    macro_set("_2", half.c_str());
    EXPECT_EQ(expand("`*'", &after), 920);
}

TEST_F(MacroTest, PassIsOffWhileNotExecuting)
{
    macro_set("_x", "X");
    cmd_execute = 0;
    std::string after;
    expand("`x'", &after);
    cmd_execute = 1;
    EXPECT_EQ(after, "`x'");
}

TEST_F(MacroTest, CmdTokPointsAtTheLine)
{
    macro_set("_x", "word");
    std::string after;
    expand("`x' rest", &after);
    EXPECT_STREQ(tok_get(&cmd_tok, tok_delims), "word");
    EXPECT_STREQ(tok_get(&cmd_tok, tok_delims), "rest");
}

TEST(ScratchStack, LastInFirstOut)
{
    ASSERT_EQ(scratch_in_use(), 0u);
    char *a = static_cast<char *>(scratch_alloc(10));
    ASSERT_NE(a, nullptr);
    void *b = scratch_alloc_aligned(16);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
    char *line = scratch_line_alloc();
    ASSERT_NE(line, nullptr);
    line[line_max - 1] = 'x';  // the whole line block is usable
    scratch_release(a);         // frees a and everything after it
    EXPECT_EQ(scratch_in_use(), 0u);
}

TEST(ScratchStack, ExhaustionReportsAndGivesNull)
{
    output_capture::Capture out;
    size_t size = 0;
    ASSERT_EQ(scratch_init(&size), 0);
    EXPECT_GE(size, 271200u);
    EXPECT_EQ(scratch_alloc(size + 1), nullptr);
    EXPECT_EQ(out.text(), "unexpectedly out of memory");
    void *all = scratch_alloc(size);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(scratch_alloc(1), nullptr);
    scratch_release(all);
    EXPECT_EQ(scratch_in_use(), 0u);
}

}  // namespace
