#include "engine/system/dofile_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/interp/execute.h"
#include "tests/unit/interp/output_capture.h"

namespace {

struct Read {
    std::string statements;  // joined by '|'
    std::string echo;
};

// Reads every statement of `text` (buffer of `size` bytes); with `echo` the
// file is the running do-file, so its lines are echoed.
Read read_all(const std::string &text, int semicolon, int size = 200, bool echo = false) {
    output_capture::Capture cap;
    std::FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    if (echo) input_file = f;
    Read r;
    std::string buf(static_cast<size_t>(size) + 8, 'x');
    for (int i = 0; i < 50; i++) {
        int at_end = 0;
        int n = dofile_read_statement(buf.data(), f, size, semicolon, &at_end);
        EXPECT_EQ(buf[static_cast<size_t>(size)], 'x') << "overrun";
        EXPECT_EQ(static_cast<size_t>(n), std::string(buf.c_str()).size());
        if (at_end) break;
        if (!r.statements.empty() || i > 0) r.statements += '|';
        r.statements += buf.c_str();
    }
    input_file = nullptr;
    std::fclose(f);
    r.echo = cap.text();
    return r;
}

TEST(DofileReader, Statements) {
    struct Row {
        const char *text;
        int semicolon;
        const char *statements;
    };
    const Row rows[] = {
        {"display 1 // note\n", 0, "display 1 "},
        {"display 1 ///\n+ 2\n", 0, "display 1 + 2"},
        {"display 1 /// why\n  + 2\n", 0, "display 1   + 2"},
        {"x//y\n", 0, "x//y"},
        {"http://kelvo.com\n", 0, "http://kelvo.com"},
        {"// whole line\ndisplay 2\n", 0, "|display 2"},
        {"/* a /* b */ c */ display 1\n", 0, " display 1"},
        {"/*/ still a comment */ x\n", 0, " x"},
        {"a /* over\ntwo lines */ b\n", 0, "a  b"},
        {"display \"/* not a comment */\"\n", 0, "display \"/* not a comment */\""},
        {"a\tb\n", 0, "a       b"},
        {"no line end", 0, "no line end"},
        {"a\r\nb\rc\n", 0, "a|b|c"},
        {"ctl\x01x\n", 0, "ctlx"},
        // The semicolon delimiter.
        {"display\n1;\n", 1, "display 1"},
        {"a; b;\n", 1, "a| b"},
        {"\n\ndisplay 3;\n", 1, "display 3"},
        {"display \"a;b\";\n", 1, "display \"a;b\""},
        {"display `\"a;\"b\"';\n", 1, "display `\"a;\"b\"'"},
        {"#delimit cr\n", 1, "#delimit cr"},
        {"display 1 ///\n2;\n", 1, "display 1  2"},
        {"display 1 // note ; still note\n+ 2;\n", 1, "display 1  + 2"},
    };
    for (const Row &r : rows) EXPECT_EQ(read_all(r.text, r.semicolon).statements, r.statements) << r.text;
}

TEST(DofileReader, EchoMarksContinuationLines) {
    Read r = read_all("display 1 ///\n+ 2\n", 0, 200, true);
    EXPECT_EQ(r.statements, "display 1 + 2");
    EXPECT_EQ(r.echo, "display 1 ///\n> + 2");
    r = read_all("display\n1;\n", 1, 200, true);
    EXPECT_EQ(r.echo, "display\n> 1;");
    // Only the running do-file is echoed.
    r = read_all("display 1\n", 0, 200, false);
    EXPECT_EQ(r.echo, "");
}

TEST(DofileReader, EndInsideAStatement) {
    struct Row {
        const char *text;
        int semicolon;
    };
    const Row rows[] = {
        {"display 1 /* never closed\n", 0},
        {"display 1 ///\n", 0},
        {"display 1\n", 1},
    };
    for (const Row &row : rows) {
        Read r = read_all(row.text, row.semicolon, 200, true);
        EXPECT_EQ(r.statements, "") << row.text;
        EXPECT_NE(r.echo.find("unexpected end of do-file"), std::string::npos) << row.text;
    }
    // A plain end says nothing.
    Read r = read_all("display 1\n", 0, 200, true);
    EXPECT_EQ(r.echo.find("unexpected"), std::string::npos);
}

TEST(DofileReader, TooLongStatementEndsTheFile) {
    dofile_overflow_take();
    Read r = read_all("1234567\n123456789\nnext\n", 0, 8, true);
    EXPECT_EQ(r.statements, "1234567");
    // The message has a line of its own after the echoed part.
    EXPECT_EQ(r.echo, "1234567\n1234567\ninput too long");
    // The file's level learns that statements were skipped, once.
    EXPECT_EQ(dofile_overflow_take(), 1);
    EXPECT_EQ(dofile_overflow_take(), 0);
    // A file read for another purpose is not the running do-file.
    read_all("123456789\n", 0, 8, false);
    EXPECT_EQ(dofile_overflow_take(), 0);
}

}  // namespace
