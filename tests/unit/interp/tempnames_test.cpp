// cwd_text: the working directory as the pwd macro function shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/interp/tempnames.h"

namespace {

TEST(CwdText, WorkingDirectoryWithoutTrailingSlash)
{
    char expected[CWD_TEXT_SIZE];
    ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
    char buf[CWD_TEXT_SIZE];
    std::string want = expected;
    // The root directory itself shows as the empty text.
    if (want == "/")
        want.clear();
    EXPECT_EQ(std::string(cwd_text(buf)), want);
}

}  // namespace
