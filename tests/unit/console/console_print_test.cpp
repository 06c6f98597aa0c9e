#include "console/console_print.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(PrintCommandText, FileNameIsOneQuotedShellWord) {
    struct Case {
        const char *command, *path, *want;
    } cases[] = {
        {nullptr, "/tmp/a.ps", "lpr < '/tmp/a.ps'"},
        {"lpr -P x < @", "/tmp/a b.ps", "lpr -P x < '/tmp/a b.ps'"},
        {"lpr < @", "/tmp/x;rm -rf ~ $(id) `id` \"q\".ps", "lpr < '/tmp/x;rm -rf ~ $(id) `id` \"q\".ps'"},
        {"lpr < @", "/tmp/it's.ps", "lpr < '/tmp/it'\\''s.ps'"},
        // Only the first "@" is the file's place.
        {"mail -s a@b < @ x@y", "/f", "mail -s a'/f'b < @ x@y"},
        // No "@": the name is the last word, never glued to the command.
        {"lpr", "/tmp/a.ps", "lpr '/tmp/a.ps'"},
        {"", "/tmp/a.ps", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(console_print_command_text(c.command, c.path), c.want) << c.path;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class PrintFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelvo-print-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        // An injected command would run here.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old_cwd_), 0);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string dir_;
    char old_cwd_[4096];
};

// A hostile file name reaches the command as data, and the printed file is
// removed afterwards.
TEST_F(PrintFile, RunsTheCommandOnTheNamedFileAndRemovesIt) {
    const std::string src = dir_ + "/x';touch pwned;'.ps";
    std::ofstream(src) << "%!PS\n";
    const std::string dest = dir_ + "/printed";
    const std::string command = "cat @ > '" + dest + "'";
    EXPECT_EQ(console_print_file(command.c_str(), src.c_str()), 0);
    EXPECT_EQ(slurp(dest), "%!PS\n");
    EXPECT_FALSE(exists(dir_ + "/pwned"));
    EXPECT_FALSE(exists(src));
}

TEST_F(PrintFile, RemovesTheFileWhenTheCommandFails) {
    const std::string src = dir_ + "/job.ps";
    std::ofstream(src) << "%!PS\n";
    console_print_file("exit 3 @", src.c_str());
    EXPECT_FALSE(exists(src));
    std::ofstream(src) << "%!PS\n";
    EXPECT_EQ(console_print_file("", src.c_str()), 704);
    EXPECT_FALSE(exists(src));
}

}  // namespace
