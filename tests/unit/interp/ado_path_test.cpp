// The system directory search, the standard directories derived from it,
// the start-up globals and the expansion of code words.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/interp/ado_path.h"
#include "engine/interp/macro_store.h"
#include "engine/system/settings.h"

namespace {

// Environment variables set for one test and put back afterwards.
class EnvGuard {
public:
    explicit EnvGuard(const char *name) : name_(name)
    {
        const char *v = std::getenv(name);
        had_ = v != nullptr;
        if (had_)
            value_ = v;
    }
    ~EnvGuard()
    {
        if (had_)
            setenv(name_.c_str(), value_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string value_;
    bool had_ = false;
};

class Sysdir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kelvo_sysdir_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        // The working directory is the last candidate; keep it marker-free.
        mkdir((root_ + "/cwd").c_str(), 0755);
        ASSERT_EQ(chdir((root_ + "/cwd").c_str()), 0);
        setenv("PATH", "/nonexistent-kelvo", 1);
        setenv("HOME", (root_ + "/home").c_str(), 1);
        unsetenv("SYSDIR_KELVO");
        unsetenv("S_ADO");
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(old_cwd_), 0);
        std::filesystem::remove_all(root_);
        adopath_dirs_reset();
    }
    // A directory holding the marker file; returns its path without "/".
    std::string install(const std::string &rel)
    {
        std::string dir = root_ + "/" + rel;
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/iskelvo.140") << "";
        return dir;
    }
    std::string root_;
    char old_cwd_[4096];
    EnvGuard path_{"PATH"}, home_{"HOME"}, sysdir_{"SYSDIR_KELVO"}, sado_{"S_ADO"};
};

TEST_F(Sysdir, EnvironmentVariableWithOrWithoutSlash)
{
    std::string dir = install("inst");
    setenv("SYSDIR_KELVO", dir.c_str(), 1);
    EXPECT_EQ(sysdir_find(), 0);
    EXPECT_EQ(std::string(sysdir_path), dir + "/");
    setenv("SYSDIR_KELVO", (dir + "/").c_str(), 1);
    EXPECT_EQ(sysdir_find(), 0);
    EXPECT_EQ(std::string(sysdir_path), dir + "/");
}

TEST_F(Sysdir, MarkerlessOrOverlongEnvironmentIsPassedOver)
{
    std::string onpath = install("viapath");
    mkdir((root_ + "/nomarker").c_str(), 0755);
    setenv("SYSDIR_KELVO", (root_ + "/nomarker").c_str(), 1);
    setenv("PATH", ("::  " + root_ + "/nosuch: " + onpath).c_str(), 1);
    EXPECT_EQ(sysdir_find(), 0);
    EXPECT_EQ(std::string(sysdir_path), onpath + "/");

    std::string huge(SYSDIR_PATH_MAX + 100, 'x');
    setenv("SYSDIR_KELVO", ("/" + huge).c_str(), 1);
    EXPECT_EQ(sysdir_find(), 0);
    EXPECT_EQ(std::string(sysdir_path), onpath + "/");
}

TEST_F(Sysdir, WorkingDirectoryIsTheLastCandidate)
{
    EXPECT_EQ(sysdir_find(), 1);
    EXPECT_EQ(std::string(sysdir_path), root_ + "/cwd/");
    std::ofstream(root_ + "/cwd/iskelvo.140") << "";
    EXPECT_EQ(sysdir_find(), 0);
}

TEST_F(Sysdir, StandardDirectories)
{
    std::string dir = install("usr/local/kelvo14");
    setenv("SYSDIR_KELVO", dir.c_str(), 1);
    ASSERT_EQ(adopath_dirs_init(), 0);
    EXPECT_EQ(std::string(sysdir_base), dir + "/ado/base/");
    EXPECT_EQ(std::string(sysdir_updates), dir + "/ado/updates/");
    EXPECT_EQ(std::string(sysdir_site), root_ + "/usr/local/ado/");
    EXPECT_STREQ(sysdir_plus, "~/ado/plus/");
    EXPECT_STREQ(sysdir_personal, "~/ado/personal/");
    EXPECT_STREQ(sysdir_oldplace, "~/ado/");
    EXPECT_STREQ(adopath_early, "BASE;SITE;.;PERSONAL;PLUS;OLDPLACE");

    // Done once: a later change of the environment is not seen.
    setenv("S_ADO", "elsewhere", 1);
    EXPECT_EQ(adopath_dirs_init(), 0);
    EXPECT_STREQ(adopath_early, "BASE;SITE;.;PERSONAL;PLUS;OLDPLACE");
    adopath_dirs_reset();
    ASSERT_EQ(adopath_dirs_init(), 0);
    EXPECT_STREQ(adopath_early, "elsewhere");
}

TEST_F(Sysdir, KtbplusWhenItExists)
{
    std::string dir = install("inst");
    setenv("SYSDIR_KELVO", dir.c_str(), 1);
    std::filesystem::create_directories(root_ + "/home/ado/ktbplus");
    ASSERT_EQ(adopath_dirs_init(), 0);
    EXPECT_STREQ(sysdir_plus, "~/ado/ktbplus/");
    char entry[64] = "KTBPLUS";
    EXPECT_STREQ(sysdir_expand(entry, sizeof entry), "~/ado/ktbplus/");
}

TEST_F(Sysdir, SetupDefinesTheStartupGlobals)
{
    std::string dir = install("inst");
    setenv("SYSDIR_KELVO", dir.c_str(), 1);
    ASSERT_EQ(sysdir_find(), 0);
    int saved_batch = batch_mode;
    batch_mode = 1;
    ASSERT_EQ(adopath_setup(), 0);
    batch_mode = saved_batch;
    char v[128];
    EXPECT_STREQ(macro_get_n("S_ADO", v, sizeof v), "BASE;SITE;.;PERSONAL;PLUS;OLDPLACE");
    EXPECT_STREQ(macro_get_n("S_MODE", v, sizeof v), "batch");
    EXPECT_STREQ(macro_get_n("S_OS", v, sizeof v), "Unix");
    EXPECT_STREQ(macro_get_n("S_FLAVOR", v, sizeof v), "Bantam");
    EXPECT_STREQ(macro_get_n("S_CONSOLE", v, sizeof v), "console");
    EXPECT_STREQ(macro_get_n("F8", v, sizeof v), "use ");
    EXPECT_STREQ(adopath_early, "");

    setenv("S_ADO", "mine;.", 1);
    ASSERT_EQ(adopath_setup(), 0);
    EXPECT_STREQ(macro_get_n("S_ADO", v, sizeof v), "mine;.");
    for (const char *key : {"S_ADO", "S_MODE", "S_level", "S_MACH", "S_OS", "S_FLAVOR",
                            "S_CONSOLE", "F1", "F2", "F7", "F8"})
        macro_set(key, "");
}

TEST_F(Sysdir, TooLongInstallationLeavesDirectoriesUnset)
{
    std::string saved_base = sysdir_base;
    std::string longdir = "/" + std::string(SYSDIR_INSTALL_MAX, 'd') + "/";
    std::snprintf(sysdir_path, sizeof sysdir_path, "%s", longdir.c_str());
    EXPECT_EQ(adopath_setup(), 1);
    EXPECT_EQ(std::string(sysdir_base), saved_base);
}

TEST(SysdirExpand, CodeWordsAndPlainEntries)
{
    std::snprintf(sysdir_base, sizeof sysdir_base, "/k/ado/base/");
    std::snprintf(sysdir_personal, sizeof sysdir_personal, "~/ado/personal/");
    struct Case {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"BASE", "/k/ado/base/"},
        {"PERSONAL", "~/ado/personal/"},
        {"base", "base/"},    // capitals only
        {"BASE2", "BASE2/"},  // the whole entry
        {".", "./"},
        {"dir/", "dir/"},
        {"", ""},
    };
    for (const Case &c : cases) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_STREQ(sysdir_expand(buf, sizeof buf), c.out) << c.in;
    }
    char tight[5] = "abcd";  // no room for the "/"
    EXPECT_STREQ(sysdir_expand(tight, sizeof tight), "abcd");
}

}  // namespace
