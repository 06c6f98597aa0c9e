#include "engine/system/file_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// HOME set for one test and put back afterwards.
class HomeGuard {
public:
    explicit HomeGuard(const char *value) {
        const char *old = std::getenv("HOME");
        had_ = old != nullptr;
        if (old) old_ = old;
        if (value) setenv("HOME", value, 1);
        else unsetenv("HOME");
    }
    ~HomeGuard() {
        if (had_) setenv("HOME", old_.c_str(), 1);
        else unsetenv("HOME");
    }

private:
    bool had_;
    std::string old_;
};

std::string root_home() {
    struct passwd *pw = getpwnam("root");
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

TEST(FileHelpers, TildeExpansion) {
    HomeGuard home("/home/u");
    const std::string rh = root_home();
    struct Row { const char *in; int keep; std::string out; int result; };
    const Row rows[] = {
        {"~/x", 1, "/home/u/x", 1},
        {"~", 1, "/home/u", 1},
        {"~root/d", 1, rh + "/d", 1},
        {"~no_such_user_kelvo/d", 1, "~no_such_user_kelvo/d", 1},
        {"/a/~/b", 1, "/a/~/b", 1},
        {"plain.", 1, "plain.", 1},
        // Without keep: one trailing '.' goes, the length before is returned.
        {"~/x.", 0, "/home/u/x", 10},
        {"dir/..", 0, "dir/.", 6},
        {"abc", 0, "abc", 3},
    };
    for (const Row &r : rows) {
        char buf[PATH_BUF_SIZE];
        std::snprintf(buf, sizeof buf, "%s", r.in);
        EXPECT_EQ(path_expand_tilde(buf, r.keep), r.result) << r.in;
        EXPECT_EQ(std::string(buf), r.out) << r.in;
    }
}

TEST(FileHelpers, TildeWithoutHomeAndOverlongHome) {
    {
        HomeGuard home(nullptr);
        char buf[PATH_BUF_SIZE] = "~/x";
        path_expand_tilde(buf, 1);
        EXPECT_STREQ(buf, "~/x");
    }
    // The expansion is cut at the buffer.
    HomeGuard home("/a/rather/long/home");
    char small[12] = "~/file";
    path_expand_tilde_sized(small, sizeof small, 1);
    EXPECT_STREQ(small, "/a/rather/l");
    // A home of more than 511 characters is not used.
    std::string huge(600, 'h');
    huge[0] = '/';
    HomeGuard big(huge.c_str());
    char buf[PATH_BUF_SIZE] = "~/y";
    path_expand_tilde(buf, 1);
    EXPECT_STREQ(buf, "~/y");
}

TEST(FileHelpers, AbsolutePathsAndCompletion) {
    char cwd[PATH_BUF_SIZE];
    ASSERT_NE(cwd_get(cwd), nullptr);
    std::string base = std::string(cwd) + (std::string(cwd) == "/" ? "" : "/");
    struct Row { const char *in; const char *ext; std::string out; };
    const Row rows[] = {
        {"data", "dta", base + "data.dta"},
        {"a.b/data", "dta", base + "a.b/data.dta"},
        {"my.data", "dta", base + "my.data"},
        {"/abs/x", "do", "/abs/x.do"},
        {"c:", "dta", base + "c:"},
        {"", "dta", ""},
    };
    for (const Row &r : rows) {
        char buf[PATH_BUF_SIZE];
        std::snprintf(buf, sizeof buf, "%s", r.in);
        path_complete_ext(buf, sizeof buf, r.ext);
        EXPECT_EQ(std::string(buf), r.out) << r.in;
    }
    // Completion never writes past the buffer it is given.
    char small[8] = "/ab/cd";
    path_complete_ext(small, sizeof small, "dta");
    EXPECT_STREQ(small, "/ab/cd.");
    // A long relative path is cut at the limit.
    std::string longname(PATH_TEXT_MAX, 'n');
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", longname.c_str());
    path_make_absolute(buf);
    EXPECT_EQ(std::strlen(buf), static_cast<size_t>(PATH_TEXT_MAX));
    EXPECT_EQ(std::string(buf).substr(0, base.size()), base);
}

TEST(FileHelpers, StickyWriteError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fd_write_sticky_reset(fds[1]);
    EXPECT_EQ(fd_write_sticky(fds[1], "ab", 2), 0);
    EXPECT_EQ(fd_write_sticky(-1, "x", 1), 1);  // fails and sticks
    EXPECT_EQ(fd_write_sticky_error(), 1);
    EXPECT_EQ(fd_write_sticky(fds[1], "cd", 2), 1);  // nothing written
    fd_write_sticky_reset(fds[1]);
    EXPECT_EQ(fd_write_sticky(fds[1], "ef", 2), 0);
    close(fds[1]);
    char got[8] = {};
    EXPECT_EQ(read(fds[0], got, sizeof got), 4);
    EXPECT_STREQ(got, "abef");
    close(fds[0]);
}

TEST(FileHelpers, TextReaderSkipsCarriageReturnsAndRestores) {
    char path[] = "/tmp/kelvo-tr-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string content;
    for (int i = 0; i < 300; i++) content += "ab\r\n";  // crosses the 512-byte buffer
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);

    TextReader r;
    ASSERT_EQ(text_reader_open(&r, path), 0);
    std::string got;
    for (int i = 0; i < 30; i++) got += static_cast<char>(text_reader_getc(&r));
    TextReader save;
    text_reader_save(&save, &r);
    std::string rest;
    for (int c; (c = text_reader_getc(&r)) >= 0;) rest += static_cast<char>(c);
    EXPECT_EQ(got.size() + rest.size(), 900u);
    EXPECT_EQ(rest.find('\r'), std::string::npos);
    text_reader_restore(&r, &save);
    std::string again;
    for (int c; (c = text_reader_getc(&r)) >= 0;) again += static_cast<char>(c);
    EXPECT_EQ(again, rest);
    text_reader_ungetc('z', &r);
    EXPECT_EQ(text_reader_getc(&r), 'z');
    EXPECT_EQ(text_reader_getc(&r), -1);
    text_reader_finish(&r);
    text_reader_release(&r);
    unlink(path);
    EXPECT_EQ(text_reader_open(&r, "/nonexistent/kelvo/file"), 1);
}

TEST(FileHelpers, ByteReverseAndDates) {
    unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    byte_reverse(b, 4);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[3], 1);
    byte_reverse(b, 1);
    EXPECT_EQ(b[0], 4);

    struct Row { int m, d, y, rc; const char *text; };
    const Row rows[] = {
        {1, 5, 2015, 0, " 5 Jan 2015"}, {12, 31, -999, 0, "31 Dec -999"},
        {13, 5, 2015, 1, " invld date"}, {1, 0, 2015, 1, " invld date"},
        {1, 32, 2015, 1, " invld date"}, {1, 1, 10000, 1, " invld date"},
        {1, 1, -1000, 1, " invld date"},
    };
    for (const Row &r : rows) {
        char out[DATE_TEXT_SIZE];
        EXPECT_EQ(date_text_dmy(out, r.m, r.d, r.y), r.rc) << r.m << "/" << r.d << "/" << r.y;
        EXPECT_STREQ(out, r.text);
    }
}

}  // namespace
