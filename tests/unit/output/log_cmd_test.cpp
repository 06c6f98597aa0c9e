#include "engine/output/log_cmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/interp/output_prims.h"

namespace {

// A command log on a temporary file for the duration of a test.
class CmdlogFile : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        cmdlog_fd = fileno(file_);
        cmdlog_on = 1;
        cmdlog_writable = 1;
        saved_ = out_state_save();
        out_class = OUT_INPUT;
        out_quiet_level = QUIET_NONE;
    }
    void TearDown() override {
        out_state_restore(saved_);
        cmdlog_fd = 0;
        cmdlog_on = 0;
        cmdlog_writable = 0;
        std::fclose(file_);
    }
    std::string contents() {
        std::string all;
        char buf[256];
        ssize_t n;
        off_t at = 0;
        while ((n = pread(cmdlog_fd, buf, sizeof buf, at)) > 0) {
            all.append(buf, static_cast<size_t>(n));
            at += n;
        }
        return all;
    }
    std::FILE *file_ = nullptr;
    OutputState saved_{};
};

TEST_F(CmdlogFile, WritesLinesAsGivenButNotItsOwnCommands) {
    cmdlog_write("  display 1");
    cmdlog_write("cmdlog off");
    cmdlog_write("   cmdlog");
    cmdlog_write("cmdlogx 2");
    cmdlog_write("");
    EXPECT_EQ(contents(), "  display 1\ncmdlogx 2\n\n");
}

TEST_F(CmdlogFile, WritesNothingWhilePausedOrQuiet) {
    cmdlog_on = 0;
    cmdlog_write("a");
    cmdlog_on = 1;
    out_class = OUT_TEXT;
    out_quiet_level = QUIET_QUIETLY;
    cmdlog_write("b");
    out_class = OUT_INPUT;
    cmdlog_write("c");
    EXPECT_EQ(contents(), "c\n");
}

TEST_F(CmdlogFile, AFailedWriteStopsTheLog) {
    int bad = dup(cmdlog_fd);
    ASSERT_GE(bad, 0);
    close(bad);
    int fd = cmdlog_fd;
    cmdlog_fd = bad;  // closed: every write fails
    cmdlog_write("lost");
    EXPECT_EQ(cmdlog_writable, 0);
    cmdlog_fd = fd;
    cmdlog_write("not written either");
    EXPECT_EQ(contents(), "");
}

}  // namespace
