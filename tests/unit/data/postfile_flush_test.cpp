// A block of posted observations that cannot be written leaves the file
// with the observations it held before, readable, and says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/data/dta_format.h"
#include "engine/data/dta_stream.h"
#include "engine/data/postfile_cmd.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

namespace {

int run(int (*cmd)(int), const std::string &args)
{
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", args.c_str());
    tok_init(&cmd_tok, line_buf);
    return cmd(0);
}

std::string slurp(const std::string &path)
{
    std::string out;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

int32_t observations(const std::string &path)
{
    int rc = 0;
    DataFile *f = dfile_open(path.c_str(), DFILE_READ, DFILE_BUF_DTA, 0, &rc);
    if (!f) return -1;
    DtaHeader h;
    dta_header_reset(&h);
    rc = dta_read_header(f, &h);
    dfile_close(f);
    return rc ? -1 : h.N;
}

TEST(PostfileFlush, FailedWriteKeepsWhatWasWritten)
{
    static const int started = cmd_parse_startup();
    ASSERT_EQ(started, 0);
    const std::string path = "/tmp/kelvo_post_" + std::to_string(getpid()) + ".dta";
    ASSERT_EQ(run(postfile_cmd, "pf x y using " + path + ", replace every(2)"), 0);
    ASSERT_EQ(run(post_cmd, "pf (1) (2)"), 0);
    ASSERT_EQ(run(post_cmd, "pf (3) (4)"), 0);      // the first block is written
    EXPECT_EQ(observations(path), 2);
    const std::string before = slurp(path);
    ASSERT_EQ(run(post_cmd, "pf (5) (6)"), 0);
    dfile_fail_once = true;
    dfile_fail_after_bytes = 4;                      // the next block breaks off
    EXPECT_NE(run(post_cmd, "pf (7) (8)"), 0);
    dfile_fail_after_bytes = -1;
    dfile_fail_once = false;
    EXPECT_EQ(observations(path), 2);
    EXPECT_EQ(slurp(path), before);                  // byte for byte as before
    // The postfile is closed; the file stays a dataset that can be read.
    EXPECT_NE(run(postclose_cmd, "pf"), 0);
    std::remove(path.c_str());
}

}  // namespace
