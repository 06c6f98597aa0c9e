// The end-of-command check that query provides for commands without a
// variable list.
#include "engine/system/query_cmd.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

namespace {

int check(const char *text, int flag) {
    static std::string line;
    line = text;
    Tokenizer tok;
    tok_init(&tok, line.c_str());
    parse_record_reset_specs(&cmd_parse);
    return parse_options_only(&tok, flag);
}

TEST(ParseOptionsOnly, PlainFormOnlyLooksForALeftoverToken) {
    ASSERT_EQ(cmd_parse_startup(), 0);
    EXPECT_EQ(check("", 0), 0);
    EXPECT_EQ(check("   ", 0), 0);
    EXPECT_EQ(check("extra", 0), 101);
    EXPECT_EQ(check(", opt", 0), 101);
}

TEST(ParseOptionsOnly, ParsedFormRefusesTheClauses) {
    ASSERT_EQ(cmd_parse_startup(), 0);
    EXPECT_EQ(check("", 1), 0);
    for (const char *text : {"in 1/2", "if 1", "x y", ", opt"})
        EXPECT_NE(check(text, 1), 0) << text;
}

}  // namespace
