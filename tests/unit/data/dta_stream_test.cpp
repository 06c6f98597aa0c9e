// The dataset-file stream: buffered reads and writes mixed with seeks, end
// of file, sticky failures, and new files that reach their name only at a
// successful close.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/dta_stream.h"
#include "tests/unit/interp/output_capture.h"

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DfileTest : public ::testing::Test {
protected:
    std::string dir, path;
    output_capture::Capture cap;
    void SetUp() override
    {
        char tmpl[] = "/tmp/dfiletestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/f.bin";
        dfile_fail_after_bytes = -1;
    }
    void TearDown() override
    {
        dfile_fail_after_bytes = -1;
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE();
    }
    DataFile *create(int flags = DFILE_WRITE, int bufsize = 1024)
    {
        int rc = -1;
        DataFile *f = dfile_open(path.c_str(), flags, bufsize, 1, &rc);
        EXPECT_EQ(rc, 0);
        return f;
    }
};

TEST_F(DfileTest, MixedReadWriteSeekKeepsOneCopyOfEachByte)
{
    DataFile *f = create();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dfile_write(f, "x", 0), 0);
    EXPECT_EQ(dfile_write(f, "abcdefghij", 10), 10);
    EXPECT_EQ(dfile_seek(f, 2, 0), 2);               // inside the written buffer
    EXPECT_EQ(dfile_write(f, "CD", 2), 2);
    EXPECT_EQ(dfile_tell(f), 4);
    char buf[16] = {};
    EXPECT_EQ(dfile_read(f, buf, 3), 3);              // reads back what follows
    EXPECT_EQ(std::string(buf, 3), "efg");
    EXPECT_EQ(dfile_write(f, "G", 1), 1);
    EXPECT_EQ(dfile_seek(f, 0, 2), 10);
    std::string big(3000, 'z');                       // wider than the buffer
    EXPECT_EQ(dfile_write(f, big.data(), 3000), 3000);
    EXPECT_EQ(dfile_seek(f, 5, 0), 5);
    EXPECT_EQ(dfile_read(f, buf, 0), 0);
    EXPECT_EQ(dfile_read(f, buf, 6), 6);
    EXPECT_EQ(std::string(buf, 6), "fgGijz");
    EXPECT_EQ(dfile_close(f), 0);
    EXPECT_EQ(slurp(path), "abCDefgGij" + big);
}

TEST_F(DfileTest, EndOfFileAndBufferSizes)
{
    {
        std::ofstream(path) << "12345";
    }
    int rc;
    DataFile *f = dfile_open(path.c_str(), DFILE_READ, 70000, 0, &rc);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->bufsize, 69632);
    EXPECT_EQ(dfile_set_bufsize(f, 1500), 69632);
    EXPECT_EQ(f->bufsize, 1024);
    char buf[16];
    EXPECT_EQ(dfile_read(f, buf, 10), 5);
    EXPECT_EQ(dfile_seek(f, 1, 0), 1);
    EXPECT_EQ(dfile_read_exact(f, buf, 10), -612);
    EXPECT_EQ(f->error, 0);                           // not sticky
    DataFile *g = dfile_reopen(f, &rc);             // an independent second reader
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dfile_seek(g, 3, 0), 3);
    EXPECT_EQ(dfile_read(g, buf, 5), 2);
    EXPECT_EQ(std::string(buf, 2), "45");
    EXPECT_EQ(dfile_tell(f), 5);
    EXPECT_EQ(dfile_close(g), 0);
    EXPECT_EQ(dfile_close(f), 0);
    EXPECT_EQ(dfile_open((dir + "/none").c_str(), DFILE_READ, 1024, 0, &rc), nullptr);
    EXPECT_EQ(rc, 601);
}

TEST_F(DfileTest, NewFileAppearsOnlyAfterACompleteClose)
{
    DataFile *f = create();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dfile_write(f, "data", 4), 4);
    EXPECT_EQ(dfile_flush(f), 4);
    EXPECT_NE(access(path.c_str(), F_OK), 0);         // still under its temporary name
    EXPECT_EQ(dfile_close(f), 0);
    EXPECT_EQ(slurp(path), "data");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    int rc;
    EXPECT_EQ(dfile_open(path.c_str(), DFILE_WRITE, 1024, 0, &rc), nullptr);
    EXPECT_EQ(rc, 602);

    // Abandoned or failed writes leave the old file alone.
    f = create(DFILE_WRITE | DFILE_REPLACE);
    dfile_write(f, "new", 3);
    dfile_abandon(f);
    EXPECT_EQ(slurp(path), "data");
    f = create(DFILE_WRITE | DFILE_REPLACE);
    dfile_fail_after_bytes = 1;
    dfile_write(f, "new", 3);
    EXPECT_EQ(dfile_flush(f), -693);
    EXPECT_EQ(dfile_write(f, "x", 1), -693);          // sticky
    EXPECT_GE(dfile_tell(f), 0);
    dfile_fail_after_bytes = -1;
    EXPECT_EQ(dfile_close(f), 0);
    EXPECT_EQ(slurp(path), "data");
}

TEST_F(DfileTest, ReadOnlyFileIsNotReplaced)
{
    {
        std::ofstream(path) << "ro";
    }
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    if (access(path.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights over every file";
    int rc;
    EXPECT_EQ(dfile_open(path.c_str(), DFILE_WRITE | DFILE_REPLACE, 1024, 0, &rc), nullptr);
    EXPECT_EQ(rc, 608);
    EXPECT_EQ(slurp(path), "ro");
}

TEST_F(DfileTest, NameTakenMeanwhileIsNotOverwritten)
{
    DataFile *f = create();
    ASSERT_NE(f, nullptr);
    dfile_write(f, "mine", 4);
    {
        std::ofstream(path) << "theirs";
    }
    EXPECT_EQ(dfile_close(f), 602);
    EXPECT_EQ(slurp(path), "theirs");
}

TEST_F(DfileTest, ReplaceDoesNotWriteThroughASymlink)
{
    std::string target = dir + "/target";
    {
        std::ofstream(target) << "keep";
    }
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    DataFile *f = create(DFILE_WRITE | DFILE_REPLACE);
    ASSERT_NE(f, nullptr);
    dfile_write(f, "new", 3);
    EXPECT_EQ(dfile_close(f), 0);
    EXPECT_EQ(slurp(target), "keep");
    EXPECT_EQ(slurp(path), "new");
}

}  // namespace
