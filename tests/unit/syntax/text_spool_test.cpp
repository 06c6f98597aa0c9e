#include "engine/syntax/text_spool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string fetch(TextSpool *s, int index)
{
    int n = -1;
    const char *p = textspool_get(s, index, &n);
    return p == nullptr ? std::string("<null>") : std::string(p, static_cast<size_t>(n));
}

TEST(TextSpool, RecordsComeBackFromEveryDirection)
{
    TextSpool *s = textspool_new(16);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(textspool_count(s), 1);
    EXPECT_EQ(fetch(s, 1), "<null>");
    ASSERT_EQ(textspool_put(s, "first", 5), 1);
    ASSERT_EQ(textspool_put(s, "", 0), 1);
    ASSERT_EQ(textspool_put(s, "seventh", 7), 1);
    EXPECT_EQ(textspool_put(s, "far too long for it", 19), 0) << "longer than the capacity";
    EXPECT_EQ(textspool_count(s), 4);
    // From the cache, the end, the start, and the same record twice.
    const struct {
        int index;
        const char *text;
    } order[] = {{2, ""}, {3, "seventh"}, {1, "first"}, {2, ""}, {2, ""}, {3, "seventh"}, {1, "first"}};
    for (const auto &o : order)
        EXPECT_EQ(fetch(s, o.index), o.text) << "record " << o.index;
    EXPECT_EQ(fetch(s, 0), "<null>");
    EXPECT_EQ(fetch(s, 4), "<null>");

    // Closing the descriptor keeps the records; the next access reopens.
    textspool_close_fd(s);
    EXPECT_EQ(fetch(s, 3), "seventh");

    ASSERT_EQ(textspool_replace_last(s, "last", 4), 1);
    EXPECT_EQ(textspool_count(s), 4);
    EXPECT_EQ(fetch(s, 3), "last");
    ASSERT_EQ(textspool_put(s, "more", 4), 1);
    EXPECT_EQ(fetch(s, 4), "more");
    EXPECT_EQ(fetch(s, 1), "first");

    // An open record takes its data with the next put.
    ASSERT_EQ(textspool_put(s, nullptr, TEXTSPOOL_OPEN_RECORD), 1);
    ASSERT_EQ(textspool_put(s, "opened", 6), 1);
    EXPECT_EQ(fetch(s, 5), "opened");
    EXPECT_EQ(fetch(s, 4), "more");

    ASSERT_EQ(textspool_reset(s), 0);
    EXPECT_EQ(textspool_count(s), 1);
    ASSERT_EQ(textspool_replace_last(s, "only", 4), 1) << "nothing to drop: appends";
    EXPECT_EQ(fetch(s, 1), "only");
    textspool_free(s);
    EXPECT_EQ(textspool_put(nullptr, "x", 1), 0);
    EXPECT_EQ(textspool_reopen(nullptr), 1);
}

// The path of the one open spool file, found through /proc.
std::string open_spool_path()
{
    for (int fd = 3; fd < 1024; ++fd) {
        char target[4096];
        char fdpath[64];
        std::snprintf(fdpath, sizeof fdpath, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(fdpath, target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (std::string(target).find("kvspool") != std::string::npos)
            return target;
    }
    return "";
}

TEST(TextSpool, FileIsPrivateAndRemoved)
{
    TextSpool *s = textspool_new(8);
    ASSERT_NE(s, nullptr);
    const std::string path = open_spool_path();
    ASSERT_FALSE(path.empty());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    textspool_free(s);
    EXPECT_NE(stat(path.c_str(), &st), 0) << "removed with the spool";
}

TEST(RFile, LineEndsBecomeLineFeeds)
{
    char path[] = "/tmp/kvrfileXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "a\r\nb\rc", 6), 6);
    close(fd);
    int rc = -1;
    RFile *f = rfile_open(path, &rc);
    ASSERT_NE(f, nullptr);
    std::string got;
    int status = 0;
    for (int c; (c = rfile_getc(f, &status)) != -1;)
        got.push_back(static_cast<char>(c));
    EXPECT_EQ(got, "a\nb\nc");
    EXPECT_EQ(status, -1);
    rfile_close(f);
    unlink(path);
    EXPECT_EQ(rfile_open("/nonexistent/kelvo/file", &rc), nullptr);
    EXPECT_EQ(rc, 601);
}

TEST(StrFindAny, FirstCharacterOfTheSetThatOccursDecides)
{
    EXPECT_EQ(str_find_any("hello", "ol"), 4);
    EXPECT_EQ(str_find_any("hello", "lo"), 2);
    EXPECT_EQ(str_find_any("hello", "xyz"), -1);
    EXPECT_EQ(str_find_any("hello", ""), -1);
}

}  // namespace
