#include "engine/system/prefs_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

class PrefStore : public testing::Test {
protected:
    std::string dir;
    std::string file;
    PrefFile *store = nullptr;

    void SetUp() override {
        temp_dir_init();
        char tmpl[] = "/tmp/prefs_testXXXXXX";
        dir = mkdtemp(tmpl);
        file = dir + "/" + PREF_BASEFILE;
    }
    void TearDown() override {
        pref_close(store);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void open() {
        pref_close(store);
        store = pref_open_at(dir.c_str(), PREF_BASEFILE);
        ASSERT_NE(store, nullptr);
    }
    std::string get(const char *s, const char *k, const char *dflt = "<none>") {
        std::string out(PREF_VALUE_MAX + 1, '\0');
        if (!pref_get(store, s, k, dflt, out.data(), PREF_VALUE_MAX + 1)) return "<null>";
        return out.c_str();
    }
};

TEST_F(PrefStore, BlanksInNamesBecomeUnderscoresAndTheFileIsSorted) {
    open();
    EXPECT_EQ(pref_set(store, "graph window", "x pos", "12"), 0);
    EXPECT_EQ(pref_set(store, "a", "b", " lead"), 0);
    EXPECT_EQ(pref_set(store, "a", "empty", ""), 0);
    EXPECT_EQ(get("graph_window", "x_pos"), "12");
    EXPECT_EQ(pref_flush(store), 0);
    EXPECT_EQ(read_file(file), "a b  lead\na empty \ngraph_window x_pos 12\n");
    open();
    EXPECT_EQ(get("graph window", "x pos"), "12");
    EXPECT_EQ(get("a", "b"), " lead");
    EXPECT_EQ(get("a", "empty"), "");
    EXPECT_EQ(get("a", "zz"), "<none>");
    EXPECT_EQ(get("a", "zz", nullptr), "<null>");
}

TEST_F(PrefStore, LimitsOfValuesAndNames) {
    open();
    EXPECT_EQ(pref_set(store, "s", "k", "a\nb"), 1);
    EXPECT_EQ(pref_set(store, "s", "k\r", "x"), 1);
    EXPECT_EQ(pref_set(store, "", "k", "x"), 1);
    EXPECT_EQ(pref_set(nullptr, "s", "k", "x"), 1);
    EXPECT_EQ(pref_set(store, "s", "v", std::string(PREF_VALUE_MAX, 'v').c_str()), 0);
    EXPECT_EQ(pref_set(store, "s", "w", std::string(PREF_VALUE_MAX + 1, 'v').c_str()), 1);
    std::string sec(200, 's'), key383(183, 'k'), key384(184, 'k');
    EXPECT_EQ(pref_set(store, sec.c_str(), key383.c_str(), "ok"), 0);
    EXPECT_EQ(pref_set(store, sec.c_str(), key384.c_str(), "no"), 1);
    ASSERT_EQ(pref_flush(store), 0);
    open();
    EXPECT_EQ(get("s", "v"), std::string(PREF_VALUE_MAX, 'v'));
    EXPECT_EQ(get(sec.c_str(), key383.c_str()), "ok");
    // A short output buffer cuts the value.
    char small[4];
    EXPECT_STREQ(pref_get(store, "s", "v", "", small, sizeof small), "vvv");
}

TEST_F(PrefStore, CacheOverflowMergesAndKeepsEverything) {
    open();
    for (int i = 0; i < 450; i++) {
        char k[16], v[16];
        std::snprintf(k, sizeof k, "k%03d", (i * 7) % 450);
        std::snprintf(v, sizeof v, "%d", (i * 7) % 450);
        ASSERT_EQ(pref_set(store, "sec", k, v), 0);
    }
    for (int i = 0; i < 450; i += 37) {
        char k[16];
        std::snprintf(k, sizeof k, "k%03d", i);
        EXPECT_EQ(get("sec", k), std::to_string(i));
    }
    // The same key many times with a long value keeps only the last one.
    std::string longv(300, 'x');
    for (int i = 0; i < 2000; i++) ASSERT_EQ(pref_set(store, "sec", "k100", (longv + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(get("sec", "k100"), longv + "1999");
    ASSERT_EQ(pref_flush(store), 0);
    std::string text = read_file(file);
    std::istringstream lines(text);
    std::string line, prev;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_LT(prev, line);
        prev = line;
        count++;
    }
    EXPECT_EQ(count, 450);
    open();
    // Every entry is found by bisecting the scratch copy, and keys between
    // them are not.
    for (int i = 0; i < 450; i++) {
        char k[16];
        std::snprintf(k, sizeof k, "k%03d", i);
        EXPECT_EQ(get("sec", k), i == 100 ? longv + "1999" : std::to_string(i));
        std::snprintf(k, sizeof k, "k%03da", i);
        EXPECT_EQ(get("sec", k), "<none>");
    }
    EXPECT_EQ(get("a", "k"), "<none>");
    EXPECT_EQ(get("z", "k"), "<none>");
}

TEST_F(PrefStore, DeletingEntriesAndSections) {
    write_file(file, "a x 1\nb y 2\nb z 3\nc w 4\n");
    open();
    EXPECT_EQ(pref_delete(store, "a", "x"), 0);
    EXPECT_EQ(get("a", "x"), "<none>");
    EXPECT_EQ(pref_set(store, "b", "q", "new"), 0);
    EXPECT_EQ(pref_delete(store, "b", nullptr), 0);
    EXPECT_EQ(get("b", "y"), "<none>");
    EXPECT_EQ(get("b", "q"), "<none>");
    EXPECT_EQ(get("c", "w"), "4");
    ASSERT_EQ(pref_flush(store), 0);
    EXPECT_EQ(read_file(file), "c w 4\n");
    // The deleted mark never reaches the file, and reads as absent there.
    write_file(file, std::string("d k ") + PREF_DELETED + "\n");
    open();
    EXPECT_EQ(get("d", "k"), "<none>");
}

TEST_F(PrefStore, BadFilesMoveAsideAndTheStoreStartsEmpty) {
    const char *bad[] = {"b k 1\na k 2\n", "a k 1\nb k 2", "a k 1\n\nb k 2\n", "nokey\n",
                         "a k 1\na k 1\n"};
    for (const char *text : bad) {
        write_file(file, text);
        open();
        EXPECT_EQ(get("a", "k"), "<none>") << text;
        EXPECT_FALSE(exists(file)) << text;
        EXPECT_EQ(read_file(file + ".bad"), text);
    }
    write_file(file, "a k " + std::string(PREF_LINE_MAX, 'x') + "\n");
    open();
    EXPECT_FALSE(exists(file));
}

TEST_F(PrefStore, ShortRecordsAreFound) {
    write_file(file, "a b\nc d\ne f\n");
    open();
    EXPECT_EQ(get("a", "b"), "");
    EXPECT_EQ(get("c", "d"), "");
    EXPECT_EQ(get("e", "f"), "");
    EXPECT_EQ(get("b", "b"), "<none>");
}

TEST_F(PrefStore, CrLfLoadsAndSavesAsLf) {
    write_file(file, "a k 1\r\nb k 2\rc k 3\n");
    open();
    EXPECT_EQ(get("a", "k"), "1");
    EXPECT_EQ(get("b", "k"), "2");
    EXPECT_EQ(get("c", "k"), "3");
    ASSERT_EQ(pref_set(store, "d", "k", "4"), 0);
    ASSERT_EQ(pref_flush(store), 0);
    EXPECT_EQ(read_file(file), "a k 1\nb k 2\nc k 3\nd k 4\n");
}

TEST_F(PrefStore, EmptyFileIsRemovedAndAnIdleFlushWritesNothing) {
    write_file(file, "");
    open();
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(pref_flush(store), 0);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(pref_flush(nullptr), 1);
}

TEST_F(PrefStore, SavesReplaceTheFileWholeAndKeepThePreviousAsBak) {
    open();
    pref_set(store, "s", "k", "1");
    ASSERT_EQ(pref_flush(store), 0);
    pref_set(store, "s", "k", "2");
    ASSERT_EQ(pref_flush(store), 0);
    EXPECT_EQ(read_file(file + ".bak"), "s k 1\n");
    pref_set(store, "s", "k", "3");
    ASSERT_EQ(pref_flush(store), 0);
    EXPECT_EQ(read_file(file), "s k 3\n");
    EXPECT_EQ(read_file(file + ".bak"), "s k 2\n");
    EXPECT_FALSE(exists(file + ".new"));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PrefStore, AFailedSaveLeavesTheOldFileAndRetriesLater) {
    open();
    pref_set(store, "s", "k", "old");
    ASSERT_EQ(pref_flush(store), 0);
    pref_set(store, "s", "k", "new");
    // A directory in the way of the ".new" file makes the save fail.
    ASSERT_EQ(mkdir((file + ".new").c_str(), 0700), 0);
    EXPECT_EQ(pref_flush(store), 1);
    EXPECT_EQ(read_file(file), "s k old\n");
    ASSERT_EQ(rmdir((file + ".new").c_str()), 0);
    EXPECT_EQ(pref_flush(store), 0);
    EXPECT_EQ(read_file(file), "s k new\n");
}

TEST_F(PrefStore, AVanishedScratchCopyLosesNoEntries) {
    write_file(file, "a k 1\nb k 2\n");
    open();
    char name[TMPNAME_SIZE];
    ASSERT_EQ(unlink(tmpname_make(name, 'Q', store->tmpfino)), 0);
    EXPECT_EQ(get("b", "k"), "2");
    ASSERT_EQ(unlink(tmpname_make(name, 'Q', store->tmpfino)), 0);
    EXPECT_EQ(pref_set(store, "c", "k", "3"), 0);
    ASSERT_EQ(pref_flush(store), 0);
    EXPECT_EQ(read_file(file), "a k 1\nb k 2\nc k 3\n");
}

TEST(PrefFileOpen, ConsoleStoreIsPrivateUnderHome) {
    temp_dir_init();
    char tmpl[] = "/tmp/prefs_homeXXXXXX";
    std::string home = mkdtemp(tmpl);
    const char *old = std::getenv("HOME");
    std::string saved = old ? old : "";
    setenv("HOME", home.c_str(), 1);
    pref_file_open();
    ASSERT_NE(pref_current, nullptr);
    EXPECT_EQ(pref_set_int("set_c", "rmsg", 1), 0);
    EXPECT_EQ(pref_get_int("set_c", "rmsg", 7), 1);
    EXPECT_EQ(pref_get_int("set_c", "absent", 7), 7);
    EXPECT_EQ(pref_flush_current(5), 0);
    pref_close_current();
    EXPECT_EQ(pref_flush_current(5), 5);
    struct stat st;
    ASSERT_EQ(stat((home + "/.kelvo14").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((home + "/.kelvo14/console").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((home + "/.kelvo14/console/kelvo14.rc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(home + "/.kelvo14/console/kelvo14.rc"), "set_c rmsg 1\n");
    unsetenv("HOME");
    pref_file_open();
    EXPECT_EQ(pref_current, nullptr);
    EXPECT_EQ(pref_get_int("set_c", "rmsg", 7), 7);
    EXPECT_EQ(pref_set_int("set_c", "rmsg", 1), 1);
    if (old) setenv("HOME", saved.c_str(), 1);
    std::string cmd = "rm -rf '" + home + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
