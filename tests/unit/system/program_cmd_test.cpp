// The stored form of programs: squeezed lines with their indentation, the
// limits, duplicate definitions and the by-ability lookup.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/ado_autoload.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/system/program_cmd.h"
#include "tests/unit/interp/output_capture.h"

namespace {

class ProgramStore : public ::testing::Test {
protected:
    void TearDown() override { pool_free_type(POOL_PROGRAM); }
};

const ProgramEntry *entry(const char *name)
{
    return static_cast<const ProgramEntry *>(program_find(name, "", 1));
}

TEST_F(ProgramStore, LinesAreSqueezedOutsideQuotes)
{
    struct Case {
        const char *body;
        int indent;
        const char *text;
    };
    const Case cases[] = {
        {"   display   \"a  b\"   x", 3, "display \"a  b\" x"},
        {"display x   ", 0, "display x"},
        {"display \"x   ", 0, "display \"x   "},  // open quote keeps its blanks
        {"a  \"b\"  \"c  d\"  e", 0, "a \"b\" \"c  d\" e"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(program_store("p", 1, BY_ONECALL, 1, "prop", c.body), 0) << c.body;
        const ProgramEntry *p = entry("p");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(program_line_count(p), 1);
        const char *line = program_line_at(p, 0);
        EXPECT_EQ(static_cast<unsigned char>(line[0]), c.indent) << c.body;
        EXPECT_STREQ(line + 1, c.text) << c.body;
        EXPECT_EQ(p->results_class, 1);
        EXPECT_EQ(p->sortpreserve, 1);
        EXPECT_STREQ(p->properties, "prop");
        EXPECT_EQ(program_byable("p"), BY_ONECALL);
        EXPECT_EQ(program_line_at(p, 1), nullptr);
        program_drop("p");
    }
}

TEST_F(ProgramStore, DuplicateDefinitionKeepsTheFirst)
{
    output_capture::Capture cap;
    ASSERT_EQ(program_store("dup", 0, 0, 0, "", "first"), 0);
    EXPECT_EQ(program_store("dup", 0, 0, 0, "", "second"), 110);
    EXPECT_EQ(cap.text(), "program dup already defined");
    EXPECT_STREQ(program_line_at(entry("dup"), 0) + 1, "first");
}

TEST_F(ProgramStore, LoadStampAndHeadLayout)
{
    ado_load_stamp = 42;
    ASSERT_EQ(program_store("stamped", 0, 0, 0, "", "x"), 0);
    ado_load_stamp = 0;
    const ProgramEntry *p = entry("stamped");
    // discard reads the head as words: the load stamp first, the running
    // byte and the owner's first byte at the third and fifth words.
    const int32_t *words = reinterpret_cast<const int32_t *>(p);
    EXPECT_EQ(words[0], 42);
    EXPECT_EQ(reinterpret_cast<const char *>(p) + 8, reinterpret_cast<const char *>(&p->running));
    EXPECT_EQ(reinterpret_cast<const char *>(p) + 16, p->owner);
    EXPECT_EQ(pool_entry(p)->user, 1);
}

TEST_F(ProgramStore, TooLongLineIsRefused)
{
    output_capture::Capture cap;
    std::string body(PROGRAM_BYTES_MAX, 'x');
    EXPECT_EQ(program_store("huge", 0, 0, 0, "", body.c_str()), 1000);
    EXPECT_EQ(entry("huge"), nullptr);
}

TEST_F(ProgramStore, ByabilityOfMissingProgram)
{
    EXPECT_EQ(program_byable("nosuch"), BY_NO_PROGRAM);
    EXPECT_EQ(program_by_kind("nosuch"), 9);
}

}  // namespace
