// File-system services: lookups along the ado path (entries, quoting, the
// letter subdirectories, nth matches), file tests, directory scans and paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/interp/ado_path.h"
#include "engine/interp/macro_store.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

// A scratch folder that is the working directory while the test runs, with
// S_ADO set and start-up past its ado-path stage.
class AdoTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kelvo_fs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        saved_stage_ = startup_stage;
        startup_stage = 19;
        std::snprintf(saved_site_, sizeof saved_site_, "%s", sysdir_site);
        std::snprintf(saved_base_, sizeof saved_base_, "%s", sysdir_base);
        std::snprintf(saved_personal_, sizeof saved_personal_, "%s", sysdir_personal);
        std::snprintf(sysdir_site, sizeof sysdir_site, "%s/site/", root_.c_str());
        std::snprintf(sysdir_base, sizeof sysdir_base, "%s/base/", root_.c_str());
        std::snprintf(sysdir_personal, sizeof sysdir_personal, "%s/personal/", root_.c_str());
    }
    void TearDown() override
    {
        macro_set("S_ADO", "");
        startup_stage = saved_stage_;
        std::snprintf(sysdir_site, sizeof sysdir_site, "%s", saved_site_);
        std::snprintf(sysdir_base, sizeof sysdir_base, "%s", saved_base_);
        std::snprintf(sysdir_personal, sizeof sysdir_personal, "%s", saved_personal_);
        ASSERT_EQ(chdir(old_cwd_), 0);
        std::filesystem::remove_all(root_);
    }
    void touch(const std::string &rel)
    {
        std::string path = root_ + "/" + rel;
        for (size_t slash = path.find('/', root_.size() + 1); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0755);
        std::ofstream(path) << "x\n";
    }
    std::string root_;
    char old_cwd_[4096];
    int saved_stage_ = 0;
    char saved_site_[SYSDIR_BUF_SIZE];
    char saved_base_[SYSDIR_BUF_SIZE];
    char saved_personal_[SYSDIR_BUF_SIZE];
};

std::string find(const char *stem, const char *ext, int nth)
{
    char out[PATH_SERVICE_BUF];
    return adopath_find_file(stem, ext, nth, out) ? std::string(out) : std::string("-");
}

TEST_F(AdoTree, NthMatchWalksEntryThenLetterFolder)
{
    touch("site/foo.ado");
    touch("site/f/foo.ado");
    touch("foo.ado");
    macro_set("S_ADO", "BASE;SITE;.;PERSONAL");
    EXPECT_EQ(find("foo", "ado", 1), root_ + "/site/foo.ado");
    EXPECT_EQ(find("foo", "ado", 2), root_ + "/site/f/foo.ado");
    EXPECT_EQ(find("foo", "ado", 3), "./foo.ado");
    EXPECT_EQ(find("foo", "ado", 4), "-");
    EXPECT_EQ(find("bar", "ado", 1), "-");
}

TEST_F(AdoTree, SuffixFoldersForStyleJarResource)
{
    touch("d/style/a.style");
    touch("d/jar/b.jar");
    touch("d/resource/c.resource");
    touch("d/s/s.style");  // not where a .style file is looked for
    macro_set("S_ADO", "d");
    EXPECT_EQ(find("a", "style", 1), "d/style/a.style");
    EXPECT_EQ(find("b", "jar", 1), "d/jar/b.jar");
    EXPECT_EQ(find("c", "resource", 1), "d/resource/c.resource");
    EXPECT_EQ(find("s", "style", 1), "-");
}

TEST_F(AdoTree, EntriesQuotedAndPlain)
{
    touch("a b/x.ado");
    touch("c;d/y.ado");
    struct Case {
        const char *path;
        const char *stem;
        bool found;
    };
    const Case cases[] = {
        {"\"a b\"", "x", true},
        {"a b", "x", true},  // only ';' ends a plain entry
        {"  ;; a b ;", "x", false},  // a trailing blank belongs to the entry
        {"`\"c;d\"'", "y", true},
        {"c;d", "y", false},
        {"\"a b", "x", false},       // unterminated: the walk ends
        {"`\"`\"c;d\"'", "y", false}, // unbalanced compound quotes
        {"", "x", false},
    };
    for (const Case &c : cases) {
        macro_set("S_ADO", c.path);
        EXPECT_EQ(find(c.stem, "ado", 1) != "-", c.found) << c.path;
    }
}

TEST_F(AdoTree, OverLongEntryEndsTheWalk)
{
    touch("z.ado");
    std::string longdir(ADOPATH_ENTRY_LIMIT, 'q');
    macro_set("S_ADO", (".;" + longdir).c_str());
    EXPECT_NE(find("z", "ado", 1), "-");
    macro_set("S_ADO", (longdir + ";.").c_str());
    EXPECT_EQ(find("z", "ado", 1), "-");
}

TEST_F(AdoTree, StemEndingInDotIsTriedWithoutIt)
{
    touch("plain");
    macro_set("S_ADO", ".");
    EXPECT_EQ(find("plain.", nullptr, 1), "./plain");
}

TEST_F(AdoTree, EitherPrefersFirstExtensionOncePerPlace)
{
    touch("h1/topic.kvhlp");
    touch("h1/topic.hlp");
    touch("h2/topic.hlp");
    macro_set("S_ADO", "h1;h2");
    char out[PATH_SERVICE_BUF];
    ASSERT_EQ(adopath_find_either("topic", "kvhlp", "hlp", 1, out), 1);
    EXPECT_STREQ(out, "h1/topic.kvhlp");
    ASSERT_EQ(adopath_find_either("topic", "kvhlp", "hlp", 2, out), 1);
    EXPECT_STREQ(out, "h2/topic.hlp");
    EXPECT_EQ(adopath_find_either("topic", "kvhlp", "hlp", 3, out), 0);
}

TEST_F(AdoTree, UsingAndFirstAndResolve)
{
    touch("lit/p/plug.plugin");
    touch("first/profile.do");
    macro_set("S_ADO", "lit;first");
    ASSERT_EQ(adopath_find_using("plug", "plugin"), 1);
    EXPECT_STREQ(cmd_parse.using_name, "lit/p/plug.plugin");

    char name[PATH_SERVICE_BUF] = "profile.do";
    ASSERT_TRUE(adopath_first(name));
    EXPECT_STREQ(name, "first/profile.do");

    char res[PATH_SERVICE_BUF] = "plug.plugin";
    ASSERT_EQ(adopath_resolve(res), 1);
    EXPECT_STREQ(res, "lit/p/plug.plugin");
}

TEST_F(AdoTree, ListFilesMergesAndSorts)
{
    touch("l1/zeta.kvbcal");
    touch("l1/alpha.kvbcal");
    touch("l1/other.txt");
    touch("l2/b/beta.kvbcal");
    touch("l2/alpha.kvbcal");
    macro_set("S_ADO", "l1;l2;nosuchdir");
    std::vector<std::vector<char>> slots(10, std::vector<char>(32));
    std::vector<char *> names;
    for (auto &s : slots)
        names.push_back(s.data());
    int n = adopath_list_files(names.data(), 32, 10, "kvbcal");
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(names[0], "alpha");
    EXPECT_STREQ(names[1], "beta");
    EXPECT_STREQ(names[2], "zeta");
    EXPECT_EQ(adopath_list_files(names.data(), 32, 1, ".kvbcal"), 0);
}

TEST(NameListMerge, SortsBytewiseAndDropsDuplicates)
{
    char a[4][8] = {"b", "\xc3\xa9", "", ""};
    char n1[8] = "a";
    char n2[8] = "b";
    char *names[4] = {a[0], a[1], a[2], a[3]};
    char *newer[2] = {n1, n2};
    EXPECT_EQ(name_list_merge(names, 2, 4, newer, 2, 8), 3);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "b");
    EXPECT_STREQ(names[2], "\xc3\xa9");  // unsigned bytes: after ASCII
    EXPECT_EQ(name_list_merge(names, 3, 3, newer, 2, 8), 3);  // full
    EXPECT_EQ(name_list_merge(names, 3, 4, newer, 0, 8), 3);
}

TEST_F(AdoTree, JarClassPathStopsAtCompleteElements)
{
    touch("j/one.jar");
    touch("j/jar/two.jar");
    macro_set("S_ADO", "j");
    char buf[4096];
    ASSERT_EQ(adopath_jar_classpath(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "j/:j/one.jar:j/jar/:j/jar/two.jar:");
    char small[12];
    EXPECT_EQ(adopath_jar_classpath(small, sizeof small), 5001);
    EXPECT_STREQ(small, "j/:");
}

TEST_F(AdoTree, EarlyLookupsUseTheDefaultPath)
{
    touch("early.ado");
    macro_set("S_ADO", "");
    EXPECT_EQ(find("early", "ado", 1), "-");  // an empty S_ADO finds nothing
    startup_stage = 5;
    adopath_dirs_reset();
    setenv("SYSDIR_KELVO", root_.c_str(), 1);
    touch("iskelvo.140");
    EXPECT_EQ(find("early", "ado", 1), "./early.ado");  // "." of the default
    unsetenv("SYSDIR_KELVO");
    adopath_dirs_reset();
}

TEST_F(AdoTree, FileExistsAndErase)
{
    touch("f.txt");
    EXPECT_EQ(file_exists("f.txt"), 1);
    EXPECT_EQ(file_exists("."), 1);  // a directory opens too
    EXPECT_EQ(file_exists("~"), 0);  // no tilde expansion
    EXPECT_EQ(file_exists("nosuch"), 0);
    output_capture::Capture cap;
    EXPECT_EQ(file_erase("f.txt", true), 0);
    EXPECT_EQ(file_exists("f.txt"), 0);
    EXPECT_EQ(file_erase("f.txt", false), 608);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(file_erase("f.txt", true), 608);
    EXPECT_NE(cap.text(), "");
}

TEST_F(AdoTree, DirectoryScanKindsAndLinks)
{
    touch("s/file");
    touch("s/sub/inner");
    ASSERT_EQ(symlink("nowhere", (root_ + "/s/dangling").c_str()), 0);
    ASSERT_EQ(symlink("file", (root_ + "/s/link").c_str()), 0);
    DirScan scan;
    ASSERT_EQ(dir_open(&scan, "s"), 0);
    std::vector<std::string> files;
    DirEntry e;
    while (dir_next(&scan, DIRENT_FILE, &e) == 0)
        files.push_back(e.name);
    dir_close(&scan);
    dir_close(&scan);  // harmless twice
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"file", "link"}));

    ASSERT_EQ(dir_open(&scan, "s"), 0);
    std::vector<std::string> dirs;
    while (dir_next(&scan, DIRENT_DIR, &e) == 0)
        dirs.push_back(e.name);
    dir_close(&scan);
    EXPECT_EQ(dirs, (std::vector<std::string>{"sub"}));
    EXPECT_EQ(dir_next(&scan, -1, &e), 1);  // closed
    EXPECT_EQ(e.kind, DIRENT_END);

    EXPECT_EQ(dir_exists("s"), 1);
    EXPECT_EQ(dir_exists(""), 1);
    EXPECT_EQ(dir_exists("s/file"), 0);
    EXPECT_EQ(dir_probe("nosuch"), 0);
    std::string too_long(FILE_PATH_MAX + 1, 'a');
    EXPECT_EQ(dir_open(&scan, too_long.c_str()), 1);
}

TEST_F(AdoTree, AbsolutePaths)
{
    char cwd[CWD_SLASH_BUF];
    getcwd_slash(cwd);
    EXPECT_EQ(std::string(cwd), root_ + "/");
    struct Case {
        const char *in;
        std::string out;
    };
    const Case cases[] = {
        {"./a/b/.", root_ + "/a/b"},
        {"a/../b", root_ + "/a/../b"},
        {"/.", "/"},
        {"/x/y/.", "/x/y"},
        {"~/z", "~/z"},
    };
    for (const Case &c : cases) {
        char buf[PATH_SERVICE_BUF];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        path_abs_from_cwd(buf);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
}

TEST(PathHelpers, SuffixesAndSubfolders)
{
    char out[ADO_SUBDIR_SIZE];
    EXPECT_STREQ(ado_subdir_of("foo.ado", out), "f");
    EXPECT_STREQ(ado_subdir_of("Foo.ado", out), "F");
    EXPECT_STREQ(ado_subdir_of("x.style", out), "style");
    EXPECT_STREQ(ado_subdir_of("x.STYLE", out), "x");
    char suf[32];
    EXPECT_STREQ(path_get_suffix(suf, "/a.b/c.kvbcal", sizeof suf), ".kvbcal");
    EXPECT_STREQ(path_get_suffix(suf, "/a.b/c", sizeof suf), "");
    EXPECT_STREQ(path_get_suffix(suf, "averyveryverylongname.x", sizeof suf), ".x");
    char p[32] = "dir.d/name.ext";
    path_strip_suffix(p);
    EXPECT_STREQ(p, "dir.d/name");
    char j[8];
    EXPECT_EQ(path_join(j, sizeof j, "ab", "cd"), j);
    EXPECT_STREQ(j, "ab/cd");
    EXPECT_EQ(path_join(j, sizeof j, "abc/", "defg"), nullptr);
}

}  // namespace
