#include "engine/system/system_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

TEST(ShellRun, EmptyCommandIsRefusedSilently) {
    EXPECT_EQ(shell_run(""), 704);
    EXPECT_EQ(shell_run(nullptr), 704);
}

TEST(ShellRun, RunsTheCommandThroughTheShell) {
    char path[] = "/tmp/kelvo-sh-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string cmd = std::string("printf 'a b' > ") + path + "; echo to-results";
    EXPECT_EQ(shell_run(cmd.c_str()), 0);
    std::ifstream in(path);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "a b");
    unlink(path);
}

}  // namespace
