// The terminal description: which variable names the terminal type, and the
// size, editing flag and keys that termcap gives for a known type.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/system/startup.h"

namespace {

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        plain_output = 0;
        unsetenv("KELVOTERM");
    }
    void TearDown() override {
        plain_output = 1;
        unsetenv("KELVOTERM");
        term_init_from_env();
    }
};

TEST_F(TerminalTest, TypeFromTheEnvironment) {
    setenv("TERM", "xterm", 1);
    term_init_from_env();
    ASSERT_NE(term.type, nullptr);
    EXPECT_STREQ(term.type, "xterm");
    EXPECT_EQ(term.columns, 80);
    EXPECT_EQ(term.lines, 25);
    EXPECT_EQ(term.bc[0], 8);
    setenv("KELVOTERM", "vt100", 1);
    term_init_from_env();
    EXPECT_STREQ(term.type, "vt100");
    setenv("KELVOTERM", std::string(600, 'a').c_str(), 1);
    term_init_from_env();
    EXPECT_EQ(std::strlen(term.type), static_cast<size_t>(TERM_TYPE_MAX));
    plain_output = 1;
    term_init_from_env();
    EXPECT_EQ(term.type, nullptr);
    EXPECT_EQ(init_termcap(), 0);
}

TEST_F(TerminalTest, UnknownTypeMeansNoEditing) {
    setenv("KELVOTERM", "no-such-terminal-type", 1);
    term_init_from_env();
    EXPECT_EQ(init_termcap(), 0);
    EXPECT_EQ(term.nkeys, 0);
}

TEST_F(TerminalTest, Vt100Keys) {
    setenv("KELVOTERM", "vt100", 1);
    term_init_from_env();
    EXPECT_EQ(init_termcap(), 1);
    bool up = false;
    for (int i = 0; i < term.nkeys; ++i) {
        const size_t n = std::strlen(term.keys[i].seq);
        EXPECT_TRUE(n == 1 || term.keys[i].seq[0] == 27) << term.keys[i].code;
        EXPECT_LE(n, static_cast<size_t>(TERM_KEY_SEQ_MAX));
        if (term.keys[i].code == TKEY_UP) up = std::strcmp(term.keys[i].seq, "\033OA") == 0;
    }
    EXPECT_TRUE(up);
    // vt100's capabilities carry delays such as $<2>; none is left.
    EXPECT_EQ(std::strchr(term.ce, '$'), nullptr);
    EXPECT_STREQ(term.ce, "\033[K");
    EXPECT_STREQ(term.up, "\033[A");
}

}  // namespace
