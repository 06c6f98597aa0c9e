// set conren: what it stores for each form, what it refuses, and the bytes
// the terminal sink sends when the attribute of the results changes.
#include "console/renditions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/startup.h"
#include "tests/unit/interp/output_capture.h"

namespace {

class ConrenTest : public ::testing::Test {
protected:
    output_capture::Capture capture;
    std::string line;
    void SetUp() override {
        plain_output = 0;
        conren = RenditionTable{};
        conren_forget();
    }
    void TearDown() override { plain_output = 1; }
    int set(const char *args) {
        line = args;
        tok_init(&cmd_tok, line.c_str());
        return conren_set();
    }
    static std::string cls(int style, int c) { return conren.cls[style * CONREN_CLASSES + c]; }
};

TEST_F(ConrenTest, StoresByStyleAndClass) {
    ASSERT_EQ(set("result <27> [ 3 3 m"), 0);
    for (int s = 0; s < CONREN_STYLES; ++s) EXPECT_EQ(cls(s, 0), "\033[33m");
    ASSERT_EQ(set("bf result <27> [ 1 m"), 0);
    EXPECT_EQ(cls(2, 0), "\033[1m");
    EXPECT_EQ(cls(0, 0), "\033[33m");
    ASSERT_EQ(set("reset <27> [ 0 m"), 0);
    EXPECT_EQ(conren.reset, "\033[0m");
    ASSERT_EQ(set("et x"), 0);
    EXPECT_EQ(cls(1, 3), "x");
    ASSERT_EQ(set("error"), 0);  // an empty sequence empties the entry
    EXPECT_EQ(cls(1, 3), "");
    ASSERT_EQ(set("off <27> [ m"), 0);
    ASSERT_EQ(set("clear"), 0);
    EXPECT_EQ(cls(0, 0), "");
    EXPECT_EQ(conren.reset, "");
}

TEST_F(ConrenTest, RefusesMalformedForms) {
    const char *bad[] = {"text <abc>", "text ab", "it reset <27> [ m", "bf ulon x", "nosuch x",
                         "text 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0"};
    for (const char *b : bad) EXPECT_EQ(set(b), 198) << b;
    EXPECT_EQ(set("text 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9"), 0);
    EXPECT_EQ(cls(0, 1).size(), 19u);
    plain_output = 1;
    EXPECT_EQ(set("text <abc>"), 0);  // without terminal control it is ignored
}

TEST_F(ConrenTest, SendsRenditionOnlyOnChange) {
    set("result R");
    set("text T");
    set("reset Z");
    set("ulon U");
    set("uloff O");
    // Attribute words: class + 1 in bits 0-2, style in bits 3-4, bit 5 underline.
    EXPECT_EQ(conren_switch(1), "OZR");  // underline state starts unknown (on)
    EXPECT_EQ(conren_switch(1), "");
    EXPECT_EQ(conren_switch(2 | 0x20), "ZTU");
    EXPECT_EQ(conren_switch(1), "OZR");
}

}  // namespace
