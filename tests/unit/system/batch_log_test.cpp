#include "engine/system/batch_log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/output/ostream.h"

namespace {

struct NameCase {
    const char *first_command;
    bool tagl;
    int rc;
    const char *name;
};

// The batch log is named after the do-file that "do" or "run" names; any
// other first command logs to kelvo.log (kelvo.tagl).
constexpr NameCase kNameCases[] = {
    {"do /home/u/job.final.do", false, 0, "job.log"},
    {"run job.do", false, 0, "job.log"},
    {"  do   job.do  ", false, 0, "job.log"},
    {"do job", false, 0, "job.log"},
    {"do job.do", true, 0, "job.tagl"},
    {"do \"job.do\" ", false, 0, "job.log"},
    {"do \"dir/my job.do\" ", false, 0, "my job.log"},
    {"display 2", false, 0, "kelvo.log"},
    {"display 2", true, 0, "kelvo.tagl"},
    {"doedit job.do", false, 0, "kelvo.log"},
    {"do", false, 0, "kelvo.log"},
    {"do /some/dir/", false, 0, "kelvo.log"},
    {"do .hidden.do", false, 0, "kelvo.log"},
    {"", false, 1, "kelvo.log"},
    {"    ", true, 1, "kelvo.tagl"},
};

TEST(BatchLogName, FollowsTheFirstCommand) {
    for (const NameCase &c : kNameCases) {
        char out[BATCH_LOG_NAME_MAX + 2];
        EXPECT_EQ(batch_log_name(c.first_command, c.tagl, out, sizeof out), c.rc) << c.first_command;
        EXPECT_STREQ(out, c.name) << c.first_command;
    }
}

TEST(BatchLogName, OverlongDoFileKeepsTheDefault) {
    std::string cmd = "do " + std::string(BATCH_LOG_NAME_MAX + 1, 'x') + ".do";
    char out[64];
    EXPECT_EQ(batch_log_name(cmd.c_str(), false, out, sizeof out), 0);
    EXPECT_STREQ(out, "kelvo.log");
    cmd = "do " + std::string(BATCH_LOG_NAME_MAX - 3, 'x') + ".do";
    char big[BATCH_LOG_NAME_MAX + 8];
    batch_log_name(cmd.c_str(), false, big, sizeof big);
    EXPECT_EQ(std::string(big), std::string(BATCH_LOG_NAME_MAX - 3, 'x') + ".log");
}

TEST(BatchLogName, CutsToTheBuffer) {
    char out[6];
    batch_log_name("do abcdefgh.do", false, out, sizeof out);
    EXPECT_STREQ(out, "abcde");
}

// Opens the batch log in a scratch working directory with a stream of its
// own; the previous directory and stream come back afterwards.
class BatchLogOpen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        char tmpl[] = "/tmp/kelvo-batchlog-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        saved_stream_ = main_results_stream;
        main_results_stream = ostream_new(0);
        saved_fd_ = batch_log_fd;
    }
    void TearDown() override {
        if (batch_log_fd != saved_fd_) {
            ostream_text_log(main_results_stream, batch_log_fd, OSTREAM_LOG_DETACH_NOWRITE);
            ostream_tagl_log(main_results_stream, batch_log_fd, OSTREAM_LOG_DETACH_NOWRITE);
            close(batch_log_fd);
        }
        batch_log_fd = saved_fd_;
        ostream_close(main_results_stream);
        main_results_stream = saved_stream_;
        EXPECT_EQ(chdir(old_cwd_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    bool exists(const std::string &name) {
        struct stat st;
        return lstat((dir_ + "/" + name).c_str(), &st) == 0;
    }
    char old_cwd_[PATH_MAX];
    std::string dir_;
    OutputStream *saved_stream_ = nullptr;
    int saved_fd_ = -1;
};

TEST_F(BatchLogOpen, CreatesTheLogInTheWorkingDirectory) {
    EXPECT_EQ(batch_log_open("do job.do", false), 0);
    EXPECT_TRUE(exists("job.log"));
    EXPECT_EQ(ostream_log_writing(main_results_stream, batch_log_fd, 0), 1);
}

TEST_F(BatchLogOpen, RefusesASymbolicLink) {
    ASSERT_EQ(symlink((dir_ + "/target.log").c_str(), (dir_ + "/job.log").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(batch_log_open("do job.do", false), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unable to open `" + dir_ + "/job.log'\n");
    EXPECT_FALSE(exists("target.log"));
}

TEST_F(BatchLogOpen, NoCommandIsRefused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(batch_log_open("  ", true), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-b specified with no command\n");
    EXPECT_FALSE(exists("kelvo.tagl"));
}

}  // namespace
