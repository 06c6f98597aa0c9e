#include "engine/interp/output_prims.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/strl.h"
#include "engine/interp/execute.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

TEST(OutputPrimsTest, ClassesBelowTheQuietLevelAreDropped) {
    struct Case {
        int quiet;
        int cls;
        bool shown;
    };
    const Case cases[] = {
        {QUIET_NONE, OUT_RESULT, true},     {QUIET_QUIETLY, OUT_RESULT, false},
        {QUIET_QUIETLY, OUT_TEXT, false},   {QUIET_QUIETLY, OUT_TEXT_DONE, false},
        {QUIET_QUIETLY, OUT_ERROR, true},   {QUIET_QUIETLY, OUT_INPUT, true},
        {QUIET_INPUT_ONLY, OUT_ERROR, false}, {QUIET_INPUT_ONLY, OUT_INPUT, true},
        {QUIET_CAPTURE, OUT_ERROR, false},  {QUIET_CAPTURE, OUT_INPUT, false},
    };
    for (const Case &c : cases) {
        Capture cap;
        out_quiet_level = static_cast<uint8_t>(c.quiet);
        out_class = static_cast<uint8_t>(c.cls);
        out_text("hello");
        out_newline();
        EXPECT_EQ(cap.text(), c.shown ? "hello" : "") << "quiet " << c.quiet << " class " << c.cls;
        EXPECT_EQ(out_suppressed_count, c.shown ? 0 : 2) << "quiet " << c.quiet << " class " << c.cls;
    }
}

TEST(OutputPrimsTest, InputEchoPassesQuietlyButNotCapture) {
    {
        Capture cap;
        out_quiet_level = QUIET_QUIETLY;
        out_class = OUT_ERROR;
        out_input_text(". display 1");
        EXPECT_EQ(out_class, OUT_ERROR);
        EXPECT_EQ(cap.text(), ". display 1");
        EXPECT_NE(cap.markup().find("{com}"), std::string::npos) << cap.markup();
    }
    {
        // The class is below the level: nothing, not even counted.
        Capture cap;
        out_quiet_level = QUIET_QUIETLY;
        out_class = OUT_RESULT;
        out_input_text("x");
        EXPECT_EQ(cap.text(), "");
        EXPECT_EQ(out_suppressed_count, 0);
    }
    {
        // Under capture the input class is below the level as well.
        Capture cap;
        out_quiet_level = QUIET_CAPTURE;
        out_class = OUT_INPUT;
        out_input_text("x");
        EXPECT_EQ(cap.text(), "");
        EXPECT_EQ(out_suppressed_count, 0);
        out_class = QUIET_CAPTURE;
        out_input_text("x");
        EXPECT_EQ(cap.text(), "");
        EXPECT_EQ(out_suppressed_count, 1);
    }
}

TEST(OutputPrimsTest, OutErrorLeavesTheErrorClass) {
    {
        Capture cap;
        out_quiet_level = QUIET_CAPTURE;
        out_class = OUT_RESULT;
        out_error("bad");
        EXPECT_EQ(out_class, OUT_ERROR);
        EXPECT_EQ(cap.text(), "");
    }
    {
        Capture cap;
        out_quiet_level = QUIET_QUIETLY;
        out_class = OUT_RESULT;
        out_error("bad {thing}");
        out_newline();
        EXPECT_EQ(out_class, OUT_ERROR);
        EXPECT_EQ(cap.text(), "bad {thing}");
        EXPECT_NE(cap.markup().find("{err}"), std::string::npos) << cap.markup();
    }
}

TEST(OutputPrimsTest, ClassStyles) {
    EXPECT_EQ(out_class_style(OUT_RESULT), 1);
    EXPECT_EQ(out_class_style(OUT_TEXT), 2);
    EXPECT_EQ(out_class_style(OUT_TEXT_DONE), 2);
    EXPECT_EQ(out_class_style(OUT_ERROR), 4);
    EXPECT_EQ(out_class_style(OUT_INPUT), 5);
    EXPECT_EQ(out_class_style(5), 0);
}

TEST(OutputPrimsTest, RepeatBuildsShortRunsInOneWrite) {
    // Counted while dropped: one call for a short run, one per character
    // from 510 on.
    Capture cap;
    out_quiet_level = QUIET_CAPTURE;
    out_char_repeat('-', 509);
    EXPECT_EQ(out_suppressed_count, 1);
    out_suppressed_count = 0;
    out_spaces(510);
    EXPECT_EQ(out_suppressed_count, 510);
    out_suppressed_count = 0;
    out_char_repeat('-', 0);
    EXPECT_EQ(out_suppressed_count, 0);
}

TEST(OutputPrimsTest, RepeatWritesTheCharacters) {
    Capture cap;
    out_text("a");
    out_spaces(3);
    out_char_repeat('-', 5);
    out_char('b');
    out_newline();
    EXPECT_EQ(cap.text(), "a   -----b");
}

TEST(OutputPrimsTest, PlainTextKeepsItsBraces) {
    Capture cap;
    out_text("{bf:x}");
    out_tagl(" {bf:y}");
    out_newline();
    EXPECT_EQ(cap.text(), "{bf:x} y");
}

TEST(OutputPrimsTest, SmallPrimitives) {
    Capture cap;
    out_text_spaces("ab", 2);
    out_vbar();
    out_space();
    out_hilite(2, "hi");
    out_text_keep_style(" ");
    out_hilite(1, "old");
    out_newline();
    EXPECT_EQ(cap.text(), "ab  | hi ^old^");
    EXPECT_NE(cap.markup().find("{hilite:hi}"), std::string::npos) << cap.markup();
}

TEST(OutputPrimsTest, MessageTable) {
    ASSERT_EQ(std::size(message_table), 105u);
    EXPECT_STREQ(message_table[6], "\r\nInitialization failure.\r\n");
    EXPECT_STREQ(message_table[11], "nvar %d nobs %d\n");
    EXPECT_STREQ(message_table[86], "assertion is false");
    EXPECT_STREQ(message_table[93], "insufficient observations\n");
    EXPECT_STREQ(message_table[97], "A new version of Kelvo is available\n");
    EXPECT_STREQ(message_table[104],
                 "Component    Eigenvalue     Difference    Proportion    Cumulative\n");
    for (int empty : {0, 2, 9, 10, 15, 20, 38, 40, 41, 43, 48, 53, 61, 62, 64, 65, 87, 88})
        EXPECT_STREQ(message_table[empty], "") << empty;
    // The new-version notice: one line of its own.
    const std::string notice = message_table[98];
    ASSERT_FALSE(notice.empty());
    EXPECT_EQ(notice.find('\n'), notice.size() - 1);

    char buf[MESSAGE_TEXT_SIZE];
    EXPECT_STREQ(message_text(buf, 94), "nonpositive values encountered\n");
    EXPECT_STREQ(message_text(buf, 105), "");
    EXPECT_STREQ(message_text(buf, -1), "");

    Capture cap;
    out_message(72);
    out_message(95);
    EXPECT_EQ(cap.text(), " is labeled not labeled");
}

TEST(OutputPrimsTest, StringValuesGoOutLineByLine) {
    Capture cap;
    const char text[] = "\0a\r\nb\n\rc";  // kind byte 0, then the text
    alignas(4) char value[sizeof text];
    std::memcpy(value, text, sizeof text);
    EXPECT_EQ(out_strvalue(value, 0), 0);
    out_newline();
    const auto &l = cap.lines();
    ASSERT_EQ(l.size(), 3u) << cap.text();
    EXPECT_EQ(l[0], "a");
    EXPECT_EQ(l[1], "b");
    EXPECT_EQ(l[2], "c");
}

TEST(OutputPrimsTest, StrLValues) {
    {
        Capture cap;
        GSO *g = gso_make(GSO_TEXT, 6, "x\ny\nz");  // the length counts the NUL
        ASSERT_FALSE(g == nullptr || gso_is_code(g));
        out_strvalue(g, 0);
        EXPECT_EQ(cap.text(), "x\ny\nz");
        gso_free(g);
    }
    {
        // A binary value stops at its first NUL; a leading NUL shows nothing.
        Capture cap;
        GSO *g = gso_make(GSO_BINARY, 4, "ab\0c");
        ASSERT_FALSE(g == nullptr || gso_is_code(g));
        out_strvalue(g, 0);
        EXPECT_EQ(cap.text(), "ab");
        gso_free(g);
        GSO *h = gso_make(GSO_BINARY, 2, "\0c");
        ASSERT_FALSE(h == nullptr || gso_is_code(h));
        out_suppressed_count = 0;
        out_strvalue(h, 0);
        EXPECT_EQ(cap.text(), "ab");
        gso_free(h);
    }
    {
        // Unknown kinds write nothing.
        Capture cap;
        alignas(4) char other[4] = {7, 'a', 0, 0};
        EXPECT_EQ(out_strvalue(other, 0), 0);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(OutputPrimsTest, TaglSegmentsNeverSplitADirective) {
    std::string text = "{bf:abcde}" + std::string(2990, 'x');
    {
        // Dropped pieces are counted: the group, 1024, 1024, the rest (942).
        Capture cap;
        out_quiet_level = QUIET_CAPTURE;
        out_segment(text.data(), text.size(), 1);
        EXPECT_EQ(out_suppressed_count, 4);
        out_suppressed_count = 0;
        out_segment(text.data(), text.size(), 0);
        EXPECT_EQ(out_suppressed_count, 3);
    }
    {
        // A directive that straddles the 1024-byte mark stays whole.
        Capture cap;
        std::string t = std::string(1020, 'a') + "{bf:bold}" + std::string(100, 'b');
        out_quiet_level = QUIET_CAPTURE;
        out_segment(t.data(), t.size(), 1);
        EXPECT_EQ(out_suppressed_count, 2);  // 1020 bytes, then the rest
    }
}

TEST(OutputPrimsTest, StatusEchoNeedsDebug) {
    const uint8_t saved = debug;
    {
        Capture cap;
        debug = 0;
        status_show("working");
        EXPECT_EQ(cap.text(), "");
    }
    {
        Capture cap;
        debug = 1;
        status_show("step 1");
        status_append(", step 2");
        status_echo_newline();
        status_show_line("done");
        EXPECT_EQ(cap.text(), "step 1, step 2\ndone");
        out_quiet_level = QUIET_QUIETLY;
        status_show_line("hidden");
        EXPECT_EQ(cap.text(), "step 1, step 2\ndone");
    }
    debug = saved;
}

TEST(OutputPrimsTest, PollSuspendRaisesAndRestores) {
    const int rate = pollrate, time = polltime, coarse = pollrate_coarse;
    gui_poll_suspend(1);
    EXPECT_EQ(pollrate, POLL_SUSPENDED);
    EXPECT_EQ(polltime, POLL_SUSPENDED);
    EXPECT_EQ(pollrate_coarse, POLL_SUSPENDED);
    gui_poll_suspend(0);
    EXPECT_EQ(pollrate, rate);
    EXPECT_EQ(polltime, time);
    EXPECT_EQ(pollrate_coarse, coarse);
}

TEST(OutputPrimsTest, InputSourceInBatchMode) {
    const int saved = batch_mode;
    batch_mode = 1;
    EXPECT_EQ(input_source_kind(), INPUT_BATCH);
    EXPECT_EQ(input_next_line(INPUT_INTERACTIVE, 100, 0), 1);
    batch_mode = 0;
    EXPECT_EQ(input_source_kind(), INPUT_INTERACTIVE);
    batch_mode = saved;
}

// Trace settings on for one test, put back afterwards.
class TraceOn {
public:
    TraceOn() {
        trace = 1;
        tracecode = 1;
        tracesep = 1;
        traceindent = 1;
        tracenumber = 0;
        tracetime = 0;
        tracehilite[0] = '\0';
        tracehilite_word = 0;
        line_buf = line_;
    }
    ~TraceOn() {
        trace = s_.trace;
        tracecode = s_.code;
        tracesep = s_.sep;
        traceindent = s_.indent;
        tracenumber = s_.number;
        tracetime = s_.time;
        std::memcpy(tracehilite, s_.hilite, sizeof tracehilite);
        tracehilite_word = s_.word;
        line_buf = s_.line;
        cmd_execute = s_.execute;
        exec_depth = s_.depth;
    }
    void set_line(const char *text) { std::snprintf(line_, sizeof line_, "%s", text); }

private:
    struct Saved {
        uint8_t trace = ::trace, code = tracecode, sep = tracesep, indent = traceindent,
                number = tracenumber, time = tracetime, word = tracehilite_word, execute = cmd_execute;
        char hilite[TRACEHILITE_SIZE];
        char *line = line_buf;
        int depth = exec_depth;
        Saved() { std::memcpy(hilite, tracehilite, sizeof hilite); }
    } s_;
    char line_[256] = "";
};

TEST(OutputPrimsTest, TraceLines) {
    TraceOn on;
    on.set_line("display foo1");
    {
        Capture cap;
        tracenumber = 1;
        exec_depth = 3;
        trace_show_line(0);
        trace_show_line(1);
        cmd_execute = 0;
        trace_show_line(0);
        cmd_execute = 1;
        tracenumber = 0;
        EXPECT_EQ(cap.text(),
                  "03 " + std::string(4, ' ') + "-display foo1\n" +
                  std::string(3 + 4, ' ') + "=display foo1\n" +
                  "03 " + std::string(4, ' ') + " display foo1");
        exec_depth = 0;
    }
    {
        // Depths past the trace depth are not traced.
        Capture cap;
        const int saved = tracedepth;
        tracedepth = 2;
        exec_depth = 3;
        trace_show_line(0);
        exec_depth = 2;
        traceindent = 0;
        trace_show_line(0);
        EXPECT_EQ(cap.text(), "-display foo1");
        tracedepth = saved;
        exec_depth = 0;
        traceindent = 1;
    }
    {
        // Trace lines show under quietly and leave class and level alone.
        Capture cap;
        out_quiet_level = QUIET_QUIETLY;
        out_class = OUT_RESULT;
        trace_show_line(0);
        EXPECT_EQ(cap.text(), "-display foo1");
        EXPECT_EQ(out_quiet_level, QUIET_QUIETLY);
        EXPECT_EQ(out_class, OUT_RESULT);
    }
    {
        Capture cap;
        tracecode = 0;
        trace_show_line(0);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(OutputPrimsTest, TraceHilite) {
    TraceOn on;
    on.set_line("foo foobar x.foo");
    std::snprintf(tracehilite, TRACEHILITE_SIZE, "foo");
    {
        Capture cap;
        trace_show_line(0);
        EXPECT_EQ(cap.text(), "-foo foobar x.foo");
        const std::string m = cap.markup();
        EXPECT_NE(m.find("{cmd:foo} {cmd:foo}bar x.{cmd:foo}"), std::string::npos) << m;
    }
    {
        Capture cap;
        tracehilite_word = 1;
        trace_show_line(0);
        const std::string m = cap.markup();
        EXPECT_NE(m.find("{cmd:foo} foobar x.{cmd:foo}"), std::string::npos) << m;
    }
}

TEST(OutputPrimsTest, TraceBoundaries) {
    TraceOn on;
    const int saved_linesize = linesize;
    linesize = 79;
    {
        Capture cap;
        trace_boundary(0, "", "myprog");
        trace_boundary(1, "owner", "sub");
        const auto &l = cap.lines();
        ASSERT_EQ(l.size(), 2u) << cap.text();
        // 79 - 14 - 3 = 62 rule characters, the text, then the rule runs on.
        EXPECT_EQ(l[0].substr(0, 62), std::string(62, '-'));
        EXPECT_EQ(l[0].substr(62, 14), " begin myprog ");
        EXPECT_EQ(l[1].find(" end owner.sub "), 79u - 15 - 3) << l[1];
    }
    {
        Capture cap;
        tracesep = 0;
        tracetime = 1;
        trace_boundary(0, "", "myprog");
        trace_boundary(1, "", "myprog");
        trace_boundary(0, "", nullptr);
        trace_boundary(1, "", nullptr);
        const auto &l = cap.lines();
        ASSERT_EQ(l.size(), 2u) << cap.text();
        EXPECT_EQ(l[0].rfind("+++TIME 0.", 0), 0u) << l[0];
        EXPECT_EQ(l[0].size(), std::string("+++TIME 0.000000 0.000000 myprog").size()) << l[0];
        EXPECT_EQ(l[1].substr(l[1].size() - 8), " READING") << l[1];
    }
    {
        // Timing slots run to depth 64.
        Capture cap;
        exec_depth = 64;
        trace_boundary(0, "", "deep");
        trace_boundary(1, "", "deep");
        exec_depth = 65;
        trace_boundary(0, "", "deeper");
        trace_boundary(1, "", "deeper");
        exec_depth = 0;
        const auto &l = cap.lines();
        ASSERT_EQ(l.size(), 1u) << cap.text();
        EXPECT_EQ(l[0].substr(l[0].size() - 5), " deep");
    }
    {
        Capture cap;
        trace = 0;
        trace_boundary(0, "", "myprog");
        EXPECT_EQ(cap.text(), "");
    }
    linesize = saved_linesize;
}

}  // namespace
