#include "engine/system/temp_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private temporary directory for the file tests, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvo-tf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const char *old = std::getenv("KELVOTMP");
        had_old_ = old != nullptr;
        if (old) old_ = old;
        setenv("KELVOTMP", dir_.c_str(), 1);
        temp_dir_init();
        tmpfile_counter = 0;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        if (had_old_) setenv("KELVOTMP", old_.c_str(), 1);
        else unsetenv("KELVOTMP");
    }
    std::string name_of(char kind, int n) {
        char buf[TMPNAME_SIZE];
        return tmpname_make(buf, kind, n);
    }
    std::string prefix(char kind) {
        char pid[32];
        std::snprintf(pid, sizeof pid, "%05d", tmpfile_pid);
        return dir_ + "/S" + kind + pid + ".";
    }
    static bool exists(const std::string &path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    std::string dir_;
    std::string old_;
    bool had_old_ = false;
};

TEST_F(TempDirTest, FileNamesAreBase34) {
    struct Row { char kind; int n; const char *digits; };
    const Row rows[] = {
        {'Q', 1, "000001"}, {'Q', 35, "000011"}, {'t', 33, "00000x"},
        {'t', 34, "000010"}, {'t', TMPFILE_COUNTER_MAX, "xxdi4o"},
    };
    for (const Row &r : rows) EXPECT_EQ(name_of(r.kind, r.n), prefix(r.kind) + r.digits) << r.n;
    EXPECT_EQ(std::string(estimates_file_name), prefix('B') + "000001");
    EXPECT_STREQ(tmpdir_name(), dir_.c_str());
    // A process id of more than five digits is written in full.
    int pid = tmpfile_pid;
    tmpfile_pid = 1234567;
    EXPECT_EQ(name_of('t', 1), dir_ + "/St1234567.000001");
    tmpfile_pid = 42;
    EXPECT_EQ(name_of('t', 1), dir_ + "/St00042.000001");
    tmpfile_pid = pid;
}

TEST(TempDir, OverlongDirectoryIsPassedOver) {
    std::string huge = "/" + std::string(TMPNAME_SIZE, 'd');
    const char *old = std::getenv("KELVOTMP");
    std::string saved = old ? old : "";
    setenv("KELVOTMP", huge.c_str(), 1);
    setenv("TMPDIR", "/var/tmp", 1);
    temp_dir_init();
    EXPECT_STREQ(tmpdir_name(), "/var/tmp");
    char buf[TMPNAME_SIZE];
    EXPECT_EQ(std::string(tmpname_make(buf, 'i', 7)).rfind("/var/tmp/Si", 0), 0u);
    if (old) setenv("KELVOTMP", saved.c_str(), 1);
    else unsetenv("KELVOTMP");
    unsetenv("TMPDIR");
    temp_dir_init();
}

TEST_F(TempDirTest, GeneralCounterWrapsToOne) {
    char buf[TMPNAME_SIZE];
    tmpfile_counter = TMPFILE_COUNTER_MAX - 1;
    EXPECT_EQ(std::string(tmpname_next(buf)), prefix('t') + "xxdi4o");
    EXPECT_EQ(std::string(tmpname_next(buf)), prefix('t') + "000001");
    EXPECT_EQ(tmpfile_counter, 1);
    EXPECT_EQ(std::string(tmpname_for(buf, TMPFILE_COUNTER_MAX)), prefix('t') + "000001");
    EXPECT_EQ(std::string(tmpname_for(buf, 4)), prefix('t') + "000005");
    EXPECT_EQ(tmpfile_counter, 1);
}

TEST_F(TempDirTest, CreatedFilesAreExclusiveAndPrivate) {
    char buf[TMPNAME_SIZE];
    int fd = tmpfile_create(buf);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::string(buf), prefix('t') + "000001");
    close(fd);
    // The same name cannot be created twice.
    EXPECT_LT(tmpfile_create_kind(buf, 't', 1), 0);
}

TEST_F(TempDirTest, PlantedSymlinkIsNotFollowed) {
    std::string target = dir_ + "/target";
    std::string planted = prefix('t') + "000001";
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    char buf[TMPNAME_SIZE];
    int fd = tmpfile_create(buf);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_FALSE(exists(target)) << "the link's target was created";
    EXPECT_EQ(std::string(buf), prefix('t') + "000002");
    EXPECT_LT(tmpfile_create_kind(buf, 't', 1), 0);
    EXPECT_FALSE(exists(target));
}

TEST_F(TempDirTest, UnwindDeletesFilesAfterTheMark) {
    char buf[TMPNAME_SIZE];
    for (int i = 0; i < 4; i++) {
        int fd = tmpfile_create(buf);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    tmpfiles_unwind(4);  // counter equal to the mark: nothing
    EXPECT_EQ(tmpfile_counter, 4);
    EXPECT_TRUE(exists(name_of('t', 4)));
    tmpfiles_unwind(6);  // counter below the mark: nothing
    EXPECT_EQ(tmpfile_counter, 4);
    tmpfiles_unwind(2);
    EXPECT_EQ(tmpfile_counter, 2);
    EXPECT_TRUE(exists(name_of('t', 2)));
    EXPECT_FALSE(exists(name_of('t', 3)));
    EXPECT_FALSE(exists(name_of('t', 4)));
    tmpfiles_unwind(0);
    EXPECT_FALSE(exists(name_of('t', 1)));
    EXPECT_EQ(tmpfile_counter, 0);
}

TEST(TempNames, Base36SequenceAndWrap) {
    struct Row { int counter; const char *name; };
    const Row rows[] = {
        {0, "__000000"}, {35, "__00000Z"}, {36, "__000010"},
        {60466176, "__100000"}, {TEMPNAME_COUNTER_MAX, "__ZHYLDQ"},
    };
    for (const Row &r : rows) {
        char buf[TEMPNAME_SIZE];
        tempname_counter = r.counter;
        EXPECT_STREQ(tempname_next(buf), r.name) << r.counter;
    }
    EXPECT_EQ(tempname_counter, 0);  // after the highest, back to 0
    char buf[TEMPNAME_SIZE];
    EXPECT_STREQ(tempname_next(buf), "__000000");
    EXPECT_EQ(tempname_counter, 1);
}

TEST(TempNames, SinceAMarkAllowingForTheWrap) {
    struct Row { const char *name; int mark; int counter; bool since; };
    const Row rows[] = {
        {"__00000A", 5, 11, true},
        {"__00000A", 5, 10, false},
        {"__00000A", 5, 9, false},
        {"__000004", 5, 11, false},
        {"__000005", 5, 11, true},
        {"__00000A", 0, 11, true},
        {"x_00000A", 0, 11, false},
        {"_00000A", 0, 11, false},
        {"__00000", 0, 11, false},
        {"__00000a", 0, 11, false},  // lower case is no digit
        // Wrapped: counter below the mark.
        {"__000001", 100, 3, true},
        {"__000003", 100, 3, false},
        {"__00002R", 100, 3, false},  // 99
        {"__00002S", 100, 3, true},   // 100
        {"__ZHYLDQ", 100, 3, true},
        {"__0000A0", 100, 3, true},  // 360
    };
    for (const Row &r : rows) {
        tempname_counter = r.counter;
        EXPECT_EQ(tempname_since(r.name, r.mark), r.since)
            << r.name << " mark " << r.mark << " counter " << r.counter;
    }
}

}  // namespace
