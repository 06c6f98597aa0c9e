// File conversion in small chunks: sequences split across chunk ends, the
// reported byte positions, and files that are their own output.
#include "engine/system/file_convert.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

struct Dir {
    std::string path;
    Dir()
    {
        char tmpl[] = "/tmp/fconvXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Dir()
    {
        std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

std::string all_text(Capture &cap)
{
    std::string t;
    for (const std::string &l : cap.lines()) t += l + "\n";
    return t;
}

TEST(FileConvert, ChunkEndsInsideCharacters)
{
    Dir d;
    // Two-byte characters straddle every 3-byte chunk end; 12 bytes are
    // exactly four chunks, so the last read is empty.
    std::string utf8 = "\xC3\xA9\xC3\xA9" "ab" "\xC3\xA9\xC3\xA9" "cd";
    d.write("in.txt", utf8);
    Capture cap;
    EXPECT_EQ(fileconv_run(d.file("in.txt").c_str(), "utf-8", "stop", d.file("out.txt").c_str(),
                           "latin1", "stop", 0, 3),
              0);
    EXPECT_EQ(d.read("out.txt"), "\xE9\xE9" "ab" "\xE9\xE9" "cd");
    EXPECT_EQ(fileconv_run(d.file("out.txt").c_str(), "latin1", "stop", d.file("back.txt").c_str(),
                           "utf-8", "stop", 0, 4),
              0);
    EXPECT_EQ(d.read("back.txt"), utf8);
}

TEST(FileConvert, BadBytesAreReportedAtTheirFilePosition)
{
    Dir d;
    d.write("in.txt", "abcdefg\xE9\xFFxyz");
    Capture cap;
    EXPECT_EQ(fileconv_run(d.file("in.txt").c_str(), "utf-8", "stop", d.file("out.txt").c_str(),
                           "utf-8", "stop", 0, 5),
              -1);
    std::string msg = all_text(cap);
    EXPECT_NE(msg.find("byte position 7."), std::string::npos) << msg;
    EXPECT_NE(msg.find("Invalid byte is E9."), std::string::npos) << msg;
    // What was converted before the bad byte is kept.
    EXPECT_EQ(d.read("out.txt"), "abcdefg");

    d.write("u.txt", "ab\xE2\x82\xAC");  // the euro sign has no Latin-1 byte
    Capture cap2;
    EXPECT_EQ(fileconv_run(d.file("u.txt").c_str(), "utf-8", "stop", d.file("l.txt").c_str(),
                           "latin1", "stop", 0, 2),
              -1);
    msg = all_text(cap2);
    EXPECT_NE(msg.find("byte position 2."), std::string::npos) << msg;
    EXPECT_NE(msg.find("20AC"), std::string::npos) << msg;
}

TEST(FileConvert, OwnOutputIsReplacedOnlyWhenComplete)
{
    Dir d;
    d.write("f.txt", "caf\xE9");
    ASSERT_EQ(symlink(d.file("f.txt").c_str(), d.file("link.txt").c_str()), 0);
    Capture cap;
    EXPECT_EQ(fileconv_run(d.file("f.txt").c_str(), "latin1", "stop", d.file("link.txt").c_str(),
                           "utf-8", "stop", 0, 0),
              0);
    EXPECT_EQ(d.read("f.txt"), "caf\xC3\xA9");
    EXPECT_EQ(fileconv_run(d.file("f.txt").c_str(), "utf-8", "stop", d.file("f.txt").c_str(),
                           "us-ascii", "stop", 0, 0),
              -1);
    EXPECT_EQ(d.read("f.txt"), "caf\xC3\xA9");
    EXPECT_EQ(fileconv_run(d.file("f.txt").c_str(), "utf-8", "stop", d.file("f.txt").c_str(),
                           "no-such-encoding", "stop", 0, 0),
              198);
    EXPECT_EQ(d.read("f.txt"), "caf\xC3\xA9");
}

}  // namespace
