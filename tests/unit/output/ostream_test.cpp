// The output stream: escaping, styles, the reset header, logs, paging and
// the console's plain sink.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"

namespace {

struct Sink {
    std::vector<std::string> lines;    // code 1
    std::vector<std::string> partial;  // code 2
    std::vector<int> codes;
    int more_key = ' ';
    int prompts = 0;
    std::vector<size_t> prompt_after;  // lines delivered when each prompt came
};

int sink_fn(void *user, RenderedLine *line, int code)
{
    auto *k = static_cast<Sink *>(user);
    k->codes.push_back(code);
    if (code == OSTREAM_MORE) {
        k->prompts++;
        k->prompt_after.push_back(k->lines.size());
        return k->more_key;
    }
    if (!line) return 0;
    std::string text(rline_text(line), rline_text_len(line));
    (code == OSTREAM_LINE ? k->lines : k->partial).push_back(text);
    return 0;
}

// A scratch file the test reads back.
struct TempFile {
    std::string path;
    int fd = -1;
    TempFile()
    {
        char name[] = "/tmp/kelvo_ostream_XXXXXX";
        fd = mkstemp(name);
        path = name;
    }
    ~TempFile()
    {
        if (fd >= 0) close(fd);
        unlink(path.c_str());
    }
    std::string contents() const
    {
        std::string out;
        FILE *f = std::fopen(path.c_str(), "rb");
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }
};

struct Stream {
    Sink sink;
    OutputStream *s;
    Stream()
    {
        s = ostream_new(0);
        ostream_set_sink(s, sink_fn, &sink);
    }
    ~Stream() { ostream_close(s); }
    void tagl(const std::string &t) { ostream_write_tagl(s, t.data(), static_cast<int>(t.size())); }
    void text(const std::string &t) { ostream_write_text(s, t.data(), static_cast<int>(t.size())); }
};

// What a tagl log holds after the state block written when it was attached.
std::string after_state_block(const std::string &log)
{
    size_t at = log.find("{ul off}");
    return at == std::string::npos ? log : log.substr(at + 8);
}

TEST(Ostream, WidthIsClamped)
{
    struct Case {
        int in, out;
    } cases[] = {{20, 40}, {39, 40}, {40, 40}, {79, 79}, {255, 255}, {256, 255}, {300, 255}, {-5, 40}};
    Stream st;
    EXPECT_EQ(st.s->width, 79);
    for (const Case &c : cases) {
        ostream_set_width(st.s, c.in);
        EXPECT_EQ(st.s->width, c.out) << c.in;
    }
    ostream_set_geometry(st.s, 10, 1);
    int w = 0, plain = 0;
    ostream_get_geometry(st.s, &w, &plain);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(plain, 1);
}

TEST(Ostream, BracesInPlainTextRoundTrip)
{
    TempFile log;
    Stream st;
    ASSERT_EQ(ostream_tagl_log(st.s, log.fd, OSTREAM_LOG_ATTACH), 0);
    st.text("a{b}c {bf:x}\n");
    ostream_flush(st.s);
    EXPECT_EQ(after_state_block(log.contents()), "a{c -(}b{c )-}c {c -(}bf:x{c )-}\n");
    ASSERT_EQ(st.sink.lines.size(), 1u);
    EXPECT_EQ(st.sink.lines[0], "a{b}c {bf:x}");

    // Rendering the log's own text gives the plain text back.
    Stream again;
    again.tagl(after_state_block(log.contents()));
    ASSERT_EQ(again.sink.lines.size(), 1u);
    EXPECT_EQ(again.sink.lines[0], "a{b}c {bf:x}");

    // As-is streams take plain text raw.
    Stream raw;
    raw.tagl("{asis}\n");
    raw.text("{x}\n");
    ASSERT_EQ(raw.sink.lines.size(), 1u);
    EXPECT_EQ(raw.sink.lines[0], "{x}");
}

TEST(Ostream, StyleChangesReachTaglLogs)
{
    TempFile log;
    Stream st;
    ostream_tagl_log(st.s, log.fd, OSTREAM_LOG_ATTACH);
    ostream_set_style(st.s, OSTYLE_RESULT);
    st.text("1");
    ostream_set_style(st.s, OSTYLE_RESULT);  // already in force: nothing written
    ostream_set_style(st.s, OSTYLE_TEXT);
    ostream_set_style(st.s, OSTYLE_ERROR);
    ostream_set_style(st.s, OSTYLE_INPUT);
    ostream_set_style(st.s, 3);  // not a style
    st.text("2\n");
    ostream_flush(st.s);
    EXPECT_EQ(after_state_block(log.contents()), "{res}1{txt}{err}{com}2\n");
    EXPECT_EQ(st.s->style & TAGL_CLASS_MASK, OSTYLE_INPUT);

    // Raw-text streams ignore styles.
    TempFile raw_log;
    Stream raw;
    raw.tagl("{asis}\n");
    ostream_tagl_log(raw.s, raw_log.fd, OSTREAM_LOG_ATTACH);
    ostream_set_style(raw.s, OSTYLE_ERROR);
    ostream_flush(raw.s);
    EXPECT_EQ(raw_log.contents().find("{err}"), std::string::npos);
}

TEST(Ostream, StateBlockDescribesTheRenderer)
{
    TempFile log;
    Stream st;
    st.tagl("{res}{bf}{ul on}{p 4 8 2}\n");
    ostream_tagl_log(st.s, log.fd, OSTREAM_LOG_ATTACH);
    EXPECT_EQ(log.contents(), "{tagl}\n{res}{bf}{ul on}{p 8 8 2}\n");
}

TEST(Ostream, DisabledStreamDropsEverything)
{
    TempFile log;
    Stream st;
    ostream_tagl_log(st.s, log.fd, OSTREAM_LOG_ATTACH);
    size_t before = log.contents().size();
    st.s->disabled = 1;
    st.tagl("a\n");
    st.text("b\n");
    ostream_set_style(st.s, OSTYLE_ERROR);
    ostream_flush(st.s);
    EXPECT_TRUE(st.sink.lines.empty());
    EXPECT_EQ(log.contents().size(), before);
}

TEST(Ostream, HeaderSplitAcrossWrites)
{
    {
        Stream st;
        st.tagl("{p}\n");
        st.tagl("a para\n");
        st.tagl("{tagl}");
        EXPECT_EQ(st.s->kind, TAGL_MODE_PARA);
        st.tagl("\n");
        EXPECT_EQ(st.s->kind, TAGL_MODE_LINE);
        st.tagl("x\n");
        ASSERT_EQ(st.sink.lines.size(), 3u);
        EXPECT_EQ(st.sink.lines[0], "a para");
        EXPECT_EQ(st.sink.lines[1], "");
        EXPECT_EQ(st.sink.lines[2], "x");
    }
    {
        Stream st;
        st.tagl("{ta");
        st.tagl("x\n");
        ASSERT_EQ(st.sink.lines.size(), 1u);
        EXPECT_EQ(st.sink.lines[0], "{tax");
    }
    {
        // A header followed by more bytes in the same write is ordinary text.
        Stream st;
        st.tagl("{asis}\n");
        st.tagl("{tagl}\nrest\n");
        EXPECT_EQ(st.s->kind, TAGL_MODE_ASIS);
    }
}

TEST(Ostream, WriteLinesNormalisesLineEnds)
{
    Stream st;
    char pending = 0;
    ostream_lines_begin(&pending, st.s);
    std::string a = "one\r\ntwo\rthree\r";
    std::string b = "\nfour\n{tagl}\n{bf:five}\n";
    ostream_write_lines(st.s, a.data(), static_cast<int>(a.size()), &pending);
    EXPECT_EQ(pending, 1);
    ostream_write_lines(st.s, b.data(), static_cast<int>(b.size()), &pending);
    EXPECT_EQ(st.sink.lines, (std::vector<std::string>{"one", "two", "three", "four", "five"}));
}

TEST(Ostream, TextLogsGetFinishedLinesOnly)
{
    TempFile log;
    Stream st;
    ASSERT_EQ(ostream_text_log(st.s, log.fd, OSTREAM_LOG_ATTACH), 0);
    st.tagl("{c TLC}{hline 3}{c TRC} done\n");
    st.tagl("unfinished");
    ostream_flush(st.s);
    EXPECT_EQ(log.contents(), "+---+ done\n");
    ASSERT_EQ(st.sink.partial.size(), 1u);
    EXPECT_EQ(st.sink.partial[0], "unfinished");
    st.tagl(" now\n");
    ostream_flush(st.s);
    EXPECT_EQ(log.contents(), "+---+ done\nunfinished now\n");

    // Detaching stops the copies.
    ASSERT_EQ(ostream_text_log(st.s, log.fd, OSTREAM_LOG_DETACH), 0);
    st.tagl("later\n");
    ostream_flush(st.s);
    EXPECT_EQ(log.contents(), "+---+ done\nunfinished now\n");
}

TEST(Ostream, LogBufferingKeepsOrder)
{
    TempFile log;
    Stream st;
    ostream_tagl_log(st.s, log.fd, OSTREAM_LOG_ATTACH);
    size_t block = log.contents().size();
    std::string small(450, 'a'), big(600, 'b'), more(100, 'c');
    st.tagl(small);
    EXPECT_EQ(log.contents().size(), block);  // still buffered
    st.tagl(big);
    EXPECT_EQ(log.contents().substr(block), small + big);
    st.tagl(small);
    st.tagl(more);  // 450 + 100 > 512: the 450 go out, the 100 stay
    EXPECT_EQ(log.contents().substr(block), small + big + small);
    ostream_flush(st.s);
    EXPECT_EQ(log.contents().substr(block), small + big + small + more);
}

TEST(Ostream, AtMostFiveLogsOfEachKind)
{
    Stream st;
    std::vector<TempFile> files(11);
    for (int i = 0; i < 5; i++) EXPECT_EQ(ostream_tagl_log(st.s, files[i].fd, OSTREAM_LOG_ATTACH), 0);
    EXPECT_EQ(ostream_tagl_log(st.s, files[5].fd, OSTREAM_LOG_ATTACH), 1);
    EXPECT_EQ(ostream_tagl_log(st.s, files[0].fd, OSTREAM_LOG_ATTACH), 0);  // already there
    for (int i = 5; i < 10; i++) EXPECT_EQ(ostream_text_log(st.s, files[i].fd, OSTREAM_LOG_ATTACH), 0);
    EXPECT_EQ(ostream_text_log(st.s, files[10].fd, OSTREAM_LOG_ATTACH), 1);
    EXPECT_EQ(ostream_tagl_log(st.s, files[10].fd, OSTREAM_LOG_DETACH), 1);  // not attached
    EXPECT_EQ(ostream_tagl_log(st.s, files[2].fd, OSTREAM_LOG_DETACH), 0);
    EXPECT_EQ(st.s->tagl_logs.count, 4);
    st.s->log_lock = 1;
    EXPECT_EQ(ostream_tagl_log(st.s, files[2].fd, OSTREAM_LOG_ATTACH), 1);
}

TEST(Ostream, UnwritableLogIsReportedOnce)
{
    int full = open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    TempFile good;
    Stream st;
    ASSERT_EQ(ostream_text_log(st.s, full, OSTREAM_LOG_ATTACH), 0);
    ASSERT_EQ(ostream_text_log(st.s, good.fd, OSTREAM_LOG_ATTACH), 0);
    st.tagl("first\n");
    st.tagl(". ");
    ostream_flush(st.s);  // the failure waits for a line of its own
    st.tagl("typed\n");
    ostream_flush(st.s);
    st.tagl("second\n");
    ostream_flush(st.s);
    ostream_flush(st.s);
    EXPECT_EQ(ostream_log_writing(st.s, full, 0), 0);
    EXPECT_EQ(ostream_log_writing(st.s, good.fd, 0), 1);
    int reports = 0;
    for (const std::string &l : st.sink.lines) reports += l == ostream_log_failed_message;
    EXPECT_EQ(reports, 1);
    // The other log keeps everything, the report included.
    EXPECT_EQ(good.contents(), std::string("first\n. typed\n") + ostream_log_failed_message + "\nsecond\n");
    EXPECT_EQ(st.sink.lines[1], ". typed");
    ostream_close(st.s);
    st.s = ostream_new(0);
    close(full);
}

TEST(Ostream, LogFileOpenDoesNotFollowSymlinks)
{
    char dir[] = "/tmp/kelvo_logdir_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string target = std::string(dir) + "/target";
    std::string link = std::string(dir) + "/log.tagl";
    std::string plain = std::string(dir) + "/plain.log";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    for (int mode = 1; mode <= 3; mode++) {
        errno = 0;
        EXPECT_EQ(ostream_log_file_open(link.c_str(), mode), -1) << mode;
    }
    struct stat sb;
    EXPECT_NE(stat(target.c_str(), &sb), 0);  // nothing created through the link
    int fd = ostream_log_file_open(plain.c_str(), 1);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    EXPECT_EQ(ostream_log_file_open(plain.c_str(), 1), -1);  // new: must not exist
    fd = ostream_log_file_open(plain.c_str(), 3);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    unlink(link.c_str());
    unlink(plain.c_str());
    rmdir(dir);
}

TEST(Ostream, MorePaging)
{
    struct Case {
        int key;
        std::vector<size_t> prompts;  // lines delivered at each prompt
    } cases[] = {
        {13, {23, 24, 25, 26, 27}},
        {' ', {23}},
        {'l', {23, 24, 25, 26, 27}},
    };
    for (const Case &c : cases) {
        Stream st;
        st.s->page_len = 23;
        st.sink.more_key = c.key;
        for (int i = 0; i < 27; i++) st.tagl("line\n");
        EXPECT_EQ(st.sink.prompt_after, c.prompts) << c.key;
        EXPECT_EQ(st.s->more_shown, 1);
    }
    {
        Stream st;
        st.s->page_len = 2;
        st.sink.more_key = 'q';
        out_break = 0;
        st.tagl("a\n");
        st.tagl("b\n");
        EXPECT_EQ(out_break, 1);
        out_break = 0;
        st.s->more_on = 0;
        for (int i = 0; i < 5; i++) st.tagl("c\n");
        EXPECT_EQ(st.sink.prompts, 1);
        EXPECT_EQ(ostream_more_prompt(st.s), 0);
        st.s->more_on = 1;
        EXPECT_EQ(ostream_more_prompt(st.s), 'q');
        out_break = 0;
    }
}

TEST(Ostream, CloseDeliversNoUnfinishedLine)
{
    Sink sink;
    OutputStream *s = ostream_new(0);
    ostream_set_sink(s, sink_fn, &sink);
    ostream_write_tagl(s, "pending", 7);
    ostream_close(s);
    EXPECT_EQ(sink.codes, (std::vector<int>{OSTREAM_FLUSHED, OSTREAM_CLOSING}));
}

TEST(Ostream, SignalsGoToTheEventSink)
{
    Stream st;
    ostream_signal(st.s, OSTREAM_OLDHELP_END);
    EXPECT_EQ(st.sink.codes.back(), OSTREAM_OLDHELP_END);
    OutputStream *bare = ostream_new(0);
    EXPECT_EQ(ostream_signal(bare, OSTREAM_OLDHELP_END), 0);
    ostream_close(bare);
}

TEST(Ostream, SettingsCarryWidthAndLogs)
{
    TempFile log;
    Stream from, to;
    ostream_set_width(from.s, 120);
    ostream_text_log(from.s, log.fd, OSTREAM_LOG_ATTACH);
    OstreamSettings set;
    ostream_settings_get(from.s, &set);
    ostream_set_logs(to.s, &set);
    EXPECT_EQ(to.s->width, 120);
    to.tagl("via help\n");
    ostream_flush(to.s);
    EXPECT_EQ(log.contents(), "via help\n");
}

TEST(Ostream, StdoutSinkWritesPartialLinesOnce)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *mem = open_memstream(&buf, &size);
    ASSERT_NE(mem, nullptr);
    OutputStream *s = ostream_new(0);
    ostream_set_sink(s, ostream_stdout_sink, mem);
    ostream_write_tagl(s, ". ", 2);
    ostream_flush(s);
    ostream_write_tagl(s, "display {c TLC}{c -}\n", 21);
    ostream_write_tagl(s, "{res}42\n", 8);
    ostream_close(s);
    std::fclose(mem);
    EXPECT_EQ(std::string(buf, size), ". display +-\n42\n");
    std::free(buf);
}

TEST(Ostream, RunsOfARenderedLine)
{
    struct Keep {
        RenderedLine line;
        bool got = false;
    } keep;
    auto fn = [](void *user, RenderedLine *line, int code) {
        auto *k = static_cast<Keep *>(user);
        if (code == OSTREAM_LINE && !k->got) {
            std::memcpy(k->line.bytes, line->bytes, rline_size(line));
            k->got = true;
        }
        return 0;
    };
    OutputStream *s = ostream_new(0);
    ostream_set_sink(s, fn, &keep);
    const char text[] = "ab{res:cd}{c TLC}{help x:y}\n";
    ostream_write_tagl(s, text, static_cast<int>(sizeof text - 1));
    ostream_close(s);
    ASSERT_TRUE(keep.got);
    const uint8_t *runs = rline_runs(&keep.line);
    uint16_t attr = 0;
    EXPECT_EQ(line_run_next(runs, 0, &attr), 2);
    EXPECT_EQ(attr, TAGL_CLASS_TEXT);
    EXPECT_EQ(line_run_next(runs, 3, &attr), 4);
    EXPECT_EQ(attr, TAGL_CLASS_RESULT);
    EXPECT_EQ(line_run_next(runs, 4, &attr), 5);
    EXPECT_EQ(attr, TAGL_CLASS_TEXT | TAGL_LINEDRAW);
    EXPECT_EQ(line_run_next(runs, 9, &attr), 0);
    EXPECT_EQ(attr, 0);
    EXPECT_EQ(line_has_drawing(runs), 1);
    int index = 0;
    const uint8_t *link = line_link_at(rline_links(&keep.line), 5, &index);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(index, 0);
    int kind = 0;
    EXPECT_STREQ(line_link_target(link, &kind), "x");
    EXPECT_EQ(kind, 12);
    EXPECT_EQ(line_link_at(rline_links(&keep.line), 1, &index), nullptr);
    EXPECT_EQ(index, -1);
}

}  // namespace
