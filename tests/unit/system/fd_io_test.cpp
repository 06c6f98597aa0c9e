#include "engine/system/fd_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

TEST(FdIo, DescriptorIo)
{
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const int fd = fileno(f);
    std::vector<char> data(3 * 1048576 + 17);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    const int n = static_cast<int>(data.size());
    EXPECT_EQ(fd_write_all(fd, data.data(), n), n);
    EXPECT_EQ(fd_write_chunked(fd, data.data(), 0), 0);
    EXPECT_EQ(fd_write_all(fd, data.data(), -5), 0);

    std::vector<char> back(data.size() + 100);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(fd_read_all(fd, back.data(), n + 100), n);   // stops at end of file
    EXPECT_EQ(std::memcmp(back.data(), data.data(), data.size()), 0);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(fd_read_chunked(fd, back.data(), 1000), 1000);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(fd_read_big(fd, back.data(), 40000), 40000);
    EXPECT_EQ(fd_read_big(fd, back.data(), 100), 100);
    ASSERT_EQ(lseek(fd, n - 10, SEEK_SET), n - 10);
    EXPECT_EQ(fd_read_big(fd, back.data(), 50000), 10);
    EXPECT_EQ(fd_read_big(fd, back.data(), 0), 0);
    std::fclose(f);

    EXPECT_EQ(fd_write_all(-1, data.data(), 10), -1);
    EXPECT_EQ(fd_read_all(-1, back.data(), 10), -1);
    EXPECT_EQ(fd_read_big(-1, back.data(), 10), -1);
}

TEST(FdIo, StickyWriteError) {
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

}  // namespace
