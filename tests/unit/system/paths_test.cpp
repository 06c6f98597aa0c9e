#include "engine/system/paths.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

TEST(Paths, TildeExpansion) {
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

TEST(Paths, TildeWithoutHomeAndOverlongHome) {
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

TEST(Paths, AbsolutePathsAndCompletion) {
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

}  // namespace
