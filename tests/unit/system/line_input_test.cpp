#include "engine/system/line_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/system/settings.h"
#include "engine/system/terminal_keys.h"
#include "tests/unit/interp/output_capture.h"

namespace {

// Reads every line of `input` with a buffer of `size` bytes.
std::string read_all(const std::string &input, int size) {
    std::FILE *f = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), f);
    std::rewind(f);
    std::string out;
    std::string buf(static_cast<size_t>(size) + 8, 'x');
    for (;;) {
        bool too_long = false;
        int n = line_read_into(f, buf.data(), size, &too_long);
        if (buf[static_cast<size_t>(size)] != 'x') out += "<OVERRUN>";
        if (n < 0) break;
        EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf.data()));
        out += too_long ? "<LONG>" : "[" + std::string(buf.data()) + "]";
    }
    std::fclose(f);
    return out;
}

TEST(LineInput, LinesTrimmedAndBounded) {
    struct Row { std::string input; int size; std::string lines; };
    const Row rows[] = {
        {"display 1  \nx\n", 100, "[display 1][x]"},
        {"last line without end", 100, "[last line without end]"},
        {"   \n\n", 100, "[][]"},
        {"a\r\nb\rc\n", 100, "[a][b][c]"},
        {"a\tb\n", 100, "[a       b]"},
        {"\t \n", 100, "[]"},
        // 9 bytes fit a buffer of 10; 10 do not, and the whole line goes.
        {"123456789\nok\n", 10, "[123456789][ok]"},
        {"1234567890\nok\n", 10, "<LONG>[ok]"},
        {"12345678 \n", 10, "[12345678]"},
        {"1234567\tx\n", 10, "[1234567 x]"},
        {"12345678\tx\n", 10, "<LONG>"},  // the tab widens to column 16
        {"", 10, ""},
    };
    for (const Row &r : rows) EXPECT_EQ(read_all(r.input, r.size), r.lines) << r.input;
}

// Keys of a scripted keyboard, fed through the windowed program's key source.
std::vector<int> keys;
size_t key_pos = 0;
int scripted_key() { return key_pos < keys.size() ? keys[key_pos++] : -1; }

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_source_ = input_key_source;
        input_key_source = scripted_key;
        keys.clear();
        key_pos = 0;
        review_init(nullptr);
    }
    void TearDown() override {
        input_key_source = saved_source_;
        input_delimiter = 0;
        user_key_count = 0;
        review_free();
    }
    static void type(const std::string &text) {
        for (unsigned char c : text) keys.push_back(c);
    }
    KeySource saved_source_ = nullptr;
};

TEST_F(KeyboardTest, KeyDecoding) {
    // ESC [ A stands for "up" in the user key table.
    std::snprintf(user_keys[0].seq, sizeof user_keys[0].seq, "\x1b[A");
    user_keys[0].code = KEY_UP;
    user_key_count = 1;
    struct Row { std::vector<int> in; int code; };
    const Row rows[] = {
        {{'a'}, 'a'}, {{13}, 10}, {{10}, 10}, {{26}, 26},
        {{2}, 371}, {{4}, 338}, {{9}, 339}, {{20}, 334}, {{127}, 334}, {{24}, 336},
        {{6, '3'}, 353}, {{6, '0'}, 360}, {{6, 'x', 'b'}, 'b'},
        {{1, 'c'}, 'c'},              // an unknown control key is dropped
        {{200}, 200}, {{400}, 400},   // keys above 32 give themselves
        {{27, '[', 'A'}, KEY_UP},
        {{27, 'q', 'z'}, 'z'},        // no entry begins ESC q: dropped
        {{}, -1},
    };
    for (const Row &r : rows) {
        keys = r.in;
        key_pos = 0;
        EXPECT_EQ(key_read_decoded(), r.code) << (r.in.empty() ? 0 : r.in[0]);
    }
}

TEST_F(KeyboardTest, TypedLineIsShownAndKept) {
    output_capture::Capture cap;
    type("display   1  \n");
    EXPECT_EQ(input_line_read(line_len_max, true, false, 0), 11);
    EXPECT_STREQ(line_buf, "display   1");
    EXPECT_EQ(cap.text(), ". display   1");
    EXPECT_EQ(review_get(0), 0);
    EXPECT_STREQ(line_buf, "display   1");
}

TEST_F(KeyboardTest, SilentLineIsNeitherShownNorKept) {
    output_capture::Capture cap;
    keys.push_back(255);
    type("secret\n");
    EXPECT_EQ(input_line_read(line_len_max, true, false, 0), 6);
    EXPECT_STREQ(line_buf, "secret");
    EXPECT_EQ(cap.text(), ".");
    review_get(0);
    EXPECT_STREQ(line_buf, " ");
}

TEST_F(KeyboardTest, FunctionKeyTextEndingInSemicolonIsSubmitted) {
    output_capture::Capture cap;
    macro_set("F3", "display 7;");
    keys = {6, '3'};
    EXPECT_EQ(input_line_read(line_len_max, true, false, 0), 9);
    EXPECT_STREQ(line_buf, "display 7");
    macro_set("F3", "");
}

TEST_F(KeyboardTest, DelimitTypedAtThePromptIsRefused) {
    output_capture::Capture cap;
    type("#delimit ;\ndisplay 1\n");
    EXPECT_EQ(input_line_read(line_len_max, true, false, 0), 9);
    EXPECT_STREQ(line_buf, "display 1");
    EXPECT_NE(cap.text().find("Unknown #command"), std::string::npos);
    EXPECT_EQ(input_delimiter, 0);
}

TEST_F(KeyboardTest, PassHashReturnsTheDirective) {
    output_capture::Capture cap;
    type("#whatever\n");
    EXPECT_EQ(input_line_read(line_len_max, true, true, 0), 9);
    EXPECT_STREQ(line_buf, "#whatever");
}

TEST_F(KeyboardTest, ReviewListsRecentCommands) {
    review_add("alpha", 0);
    review_add("beta", 0);
    review_add("gamma", 0);
    struct Row { const char *directive; std::vector<std::string> listed; };
    const Row rows[] = {
        {"#review 3 10", {"3 alpha", "2 beta", "1 gamma"}},
        {"#r 2", {"2 #review 3 10", "1 next"}},
        {"#review 3 1", {"3 next"}},
    };
    for (const Row &r : rows) {
        output_capture::Capture cap;
        keys.clear();
        key_pos = 0;
        type(std::string(r.directive) + "\nnext\n");
        EXPECT_EQ(input_line_read(line_len_max, true, false, 0), 4);
        std::vector<std::string> lines = cap.lines();
        std::vector<std::string> listed;
        for (const std::string &l : lines)
            if (!l.empty() && l[0] != '.') listed.push_back(l);
        EXPECT_EQ(listed, r.listed) << r.directive;
    }
}

TEST_F(KeyboardTest, ReviewSkipsEntriesThatDoNotExist) {
    output_capture::Capture cap;
    type("#review\nnext\n");
    input_line_read(line_len_max, true, false, 0);
    std::vector<std::string> listed;
    for (const std::string &l : cap.lines())
        if (!l.empty() && l[0] != '.') listed.push_back(l);
    // Entry 1 is the first (single blank) entry; 2 to 5 do not exist.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "1");
}

// Runs `text` as the current do-file through input_line_read.
class DofileInputTest : public ::testing::Test {
protected:
    void open(const std::string &text) {
        file_ = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file_);
        std::rewind(file_);
        input_file = file_;
        input_eof = 0;
    }
    void TearDown() override {
        input_file = nullptr;
        input_eof = 0;
        input_delimiter = 0;
        if (file_) std::fclose(file_);
    }
    std::FILE *file_ = nullptr;
};

TEST_F(DofileInputTest, DelimitSwitchesTheDelimiter) {
    output_capture::Capture cap;
    open("#delimit ;\ndisplay\n1;\n#d cr\ndisplay 2\n");
    EXPECT_EQ(input_line_read(line_len_max, true, false, 0), 9);
    EXPECT_STREQ(line_buf, "display 1");
    EXPECT_EQ(input_delimiter, 1);
    EXPECT_NE(cap.text().find("delimiter now ;"), std::string::npos);
    cap.clear();
    EXPECT_EQ(input_line_read(line_len_max, true, false, 0), 9);
    EXPECT_STREQ(line_buf, "display 2");
    EXPECT_EQ(input_delimiter, 0);
    EXPECT_EQ(cap.text(), ". #d cr\ndelimiter now cr\n. display 2");
    input_line_read(line_len_max, true, false, 0);
    EXPECT_EQ(input_eof, 1);
}

TEST_F(DofileInputTest, DelimitIsRefusedWhereNotAllowed) {
    output_capture::Capture cap;
    open("#delimit ;\ndisplay 3\n");
    EXPECT_EQ(input_line_read(line_len_max, false, false, 0), 9);
    EXPECT_EQ(input_delimiter, 0);
    EXPECT_NE(cap.text().find("Unknown #command"), std::string::npos);
}

}  // namespace
