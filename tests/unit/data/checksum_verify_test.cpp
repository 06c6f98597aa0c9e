// Checking a fetched file against its ".sum" side file: which side file is
// read, what a malformed or foreign-version one gives, and mismatches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/checksum_cmd.h"

namespace {

class ChecksumVerifyTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/kvsumXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string write(const std::string &name, const std::string &text) {
        std::string p = dir + "/" + name;
        FILE *f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return p;
    }
};

TEST_F(ChecksumVerifyTest, KnownValues) {
    uint32_t crc = 0, len = 9;
    ASSERT_EQ(checksum_file(write("abc", "abc").c_str(), &crc, &len), 0);
    EXPECT_EQ(crc, 1219131554u);
    EXPECT_EQ(len, 3u);
    ASSERT_EQ(checksum_file(write("e", "").c_str(), &crc, &len), 0);
    EXPECT_EQ(crc, 4294967295u);
    EXPECT_EQ(len, 0u);
    // Lengths of more than one byte are fed in low byte first.
    ASSERT_EQ(checksum_file(write("big", std::string(300, 'x')).c_str(), &crc, &len), 0);
    EXPECT_EQ(crc, 3786917833u);
    EXPECT_EQ(checksum_file((dir + "/none").c_str(), &crc, &len), 601);
}

TEST_F(ChecksumVerifyTest, SideFiles) {
    const std::string data = write("auto.dta", "abc");
    const std::string name = dir + "/auto.dta";
    const std::string oversized(120, '1');
    struct Case {
        const char *side_name;
        const char *side_text;
        int rc;
    } cases[] = {
        {nullptr, nullptr, 0},                         // no side file: nothing to check
        {"auto.dta.sum", "1 3 1219131554\n", 0},
        {"auto.dta.sum", "1 3 1219131555\n", 639},
        {"auto.dta.sum", "2 9 9\n", 0},                // unknown version is accepted
        {"auto.dta.sum", "1 3\n", 616},
        {"auto.dta.sum", oversized.c_str(), 692},
        {"auto.sum", "1 4 1219131554\n", 639},         // the stem form
        {"auto.sum", "1 3 1219131554\n", 0},
    };
    for (const Case &c : cases) {
        std::remove((dir + "/auto.dta.sum").c_str());
        std::remove((dir + "/auto.sum").c_str());
        if (c.side_name) write(c.side_name, c.side_text);
        EXPECT_EQ(checksum_verify(name.c_str(), data.c_str(), false), c.rc)
            << (c.side_name ? c.side_name : "none") << " " << (c.side_text ? c.side_text : "");
    }
    // A name already ending in .sum has no stem side file.
    write("x.sum", "abc");
    EXPECT_EQ(checksum_verify((dir + "/x.sum").c_str(), data.c_str(), false), 0);
}

}  // namespace
