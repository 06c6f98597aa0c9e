// Recorded set preferences: what the start-up applies, and two runs of the
// built console program against one preferences folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/storage_type.h"
#include "engine/system/prefs_store.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

namespace {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class ScratchHome : public testing::Test {
protected:
    std::string home;
    std::string saved_home;
    bool had_home = false;
    void SetUp() override {
        temp_dir_init();
        char tmpl[] = "/tmp/set_prefs_XXXXXX";
        home = mkdtemp(tmpl);
        if (const char *h = std::getenv("HOME")) {
            had_home = true;
            saved_home = h;
        }
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        pref_close_current();
        if (had_home) setenv("HOME", saved_home.c_str(), 1);
        std::string cmd = "rm -rf '" + home + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(ScratchHome, StartUpAppliesRecordedSettings) {
    pref_file_open();
    ASSERT_NE(pref_current, nullptr);
    const uint8_t old_varabbrev = varabbrev;
    const uint16_t old_type = default_storage_type;
    const int old_logtype = logtype;
    pref_set_int(SET_PREF_SECTION, "varabbrev", 0);
    pref_set_int(SET_PREF_SECTION, "logtype", LOGTYPE_TEXT);
    pref_set(pref_current, SET_PREF_SECTION, "cformat", "%9.2f");
    // An int storage type recorded by hand starts the program with float.
    pref_set_int(SET_PREF_SECTION, "type", ST_INT);
    default_storage_type = ST_DOUBLE;
    pref_apply_early();
    EXPECT_EQ(varabbrev, 0);
    EXPECT_EQ(logtype, LOGTYPE_TEXT);
    EXPECT_STREQ(cformat, "%9.2f");
    EXPECT_EQ(default_storage_type, ST_FLOAT);
    pref_set_int(SET_PREF_SECTION, "type", ST_DOUBLE);
    pref_apply_early();
    EXPECT_EQ(default_storage_type, ST_DOUBLE);
    varabbrev = old_varabbrev;
    default_storage_type = old_type;
    logtype = old_logtype;
    cformat[0] = '\0';
}

TEST(SetLineMask, PasswordsNeverShow) {
    struct Case {
        const char *line;
        const char *masked;  // nullptr: unchanged
    };
    const Case cases[] = {
        {"set httpproxypw secret", "set httpproxypw ********"},
        {"se httpproxypw s", "se httpproxypw ********"},
        {"  set  httpproxypw \"a b c\"", "  set  httpproxypw \"********\""},
        {"set httpproxypw secret, permanently", "set httpproxypw ********, permanently"},
        {"set httpproxyuser bob", nullptr},
        {"set httpproxypw", nullptr},
        {"display \"set httpproxypw x\"", nullptr},
    };
    for (const Case &c : cases) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s", c.line);
        const bool masked = set_line_mask_secret(buf, sizeof buf);
        EXPECT_EQ(masked, c.masked != nullptr) << c.line;
        EXPECT_STREQ(buf, c.masked ? c.masked : c.line);
    }
    // No room for the mask: the value is hidden over its own bytes, never
    // written past the buffer.
    char small[] = "set httpproxypw ab, perm";
    EXPECT_TRUE(set_line_mask_secret(small, sizeof small));
    EXPECT_STREQ(small, "set httpproxypw **, perm");
}

std::string kelvo_program() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    std::string dir = self;
    dir = dir.substr(0, dir.rfind('/'));
    std::string prog = dir + "/../kelvo-bt";
    return access(prog.c_str(), X_OK) == 0 ? prog : "";
}

TEST_F(ScratchHome, PermanentSettingsHoldAtTheNextStart) {
    const std::string prog = kelvo_program();
    if (prog.empty()) GTEST_SKIP() << "kelvo-bt is not built";
    const std::string work = home + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    write_file(work + "/first.do",
               "set varabbrev off, permanently\n"
               "set type double, perm\n"
               "set level 90, permanently\n"
               "set more off, permanently\n"
               "set rmsg on, nopermanently\n"
               "set linesize 100\n");
    const std::string env = "cd '" + work + "' && HOME='" + home + "' ";
    ASSERT_EQ(std::system((env + "'" + prog + "' -b do first.do > /dev/null 2>&1").c_str()), 0);
    const std::string rc = home + "/.kelvo14/console/kelvo14.rc";
    EXPECT_EQ(read_file(rc), "set_c cilevel 90\nset_c more 1\nset_c type 65526\nset_c varabbrev 0\n");
    struct stat st;
    ASSERT_EQ(stat(rc.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A batch run starts with a command: the early settings hold, the level
    // (a late setting) keeps its compiled-in value.
    write_file(work + "/second.do",
               "display c(varabbrev) \" \" c(type) \" \" c(level) \" \" c(linesize)\n"
               "display c(rmsg)\n");
    ASSERT_EQ(std::system((env + "'" + prog + "' -b do second.do > /dev/null 2>&1").c_str()), 0);
    const std::string log = read_file(work + "/second.log");
    EXPECT_NE(log.find("\noff double 95 79\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\noff\n"), std::string::npos) << log;

    // Without a first command the late settings apply too.
    const std::string out = work + "/third.out";
    ASSERT_EQ(std::system((env + "echo 'display c(level) \" $S_level \" c(more)' | '" + prog + "' -q > third.out 2>&1").c_str()), 0);
    EXPECT_NE(read_file(out).find("90 90 off"), std::string::npos) << read_file(out);
}

}  // namespace
