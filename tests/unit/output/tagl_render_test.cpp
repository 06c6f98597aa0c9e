// The tagl renderer as a stream's sink sees it: text, runs, links and the
// layout of lines and paragraphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/output/ostream.h"
#include "engine/output/tagl_layout.h"
#include "engine/system/settings.h"

namespace {

struct Run {
    int start;
    uint16_t style;
};

struct Link {
    int start, end, kind;
    std::string target;
};

struct Line {
    std::string text;   // line drawing as ASCII
    std::string raw;
    std::vector<Run> runs;
    std::vector<Link> links;
    std::vector<std::string> markers;
    std::vector<std::string> faces;
    bool continues;
    int size;
};

struct Capture {
    std::vector<Line> lines;
    std::vector<int> codes;
};

int capture_sink(void *user, RenderedLine *line, int code)
{
    auto *cap = static_cast<Capture *>(user);
    cap->codes.push_back(code);
    if (code != OSTREAM_LINE || !line) return 0;
    Line l;
    l.size = rline_size(line);
    int n = rline_text_len(line);
    l.raw.assign(rline_text(line), n);
    std::vector<char> buf(l.raw.begin(), l.raw.end());
    buf.push_back('\0');
    line_drawing_to_ascii(rline_runs(line), buf.data());
    l.text.assign(buf.data(), n);
    const uint8_t *runs = rline_runs(line);
    int count = rline_u16(runs) + 1;
    for (int i = 0; i < count; i++)
        l.runs.push_back(Run{rline_u16(runs + 2 + 4 * i), rline_u16(runs + 4 + 4 * i)});
    const uint8_t *links = rline_links(line);
    const uint8_t *rec = links + 1;
    for (int i = 0; i < links[0]; i++) {
        l.links.push_back(Link{rec[0], rec[1], rec[2], std::string(reinterpret_cast<const char *>(rec + 4))});
        rec += 4 + rec[3];
    }
    for (const char *m = rline_markers(line); *m; m += std::strlen(m) + 1) l.markers.push_back(m);
    for (const char *f = rline_faces(line); *f; f += std::strlen(f) + 1) l.faces.push_back(f);
    l.continues = rline_continues(line);
    cap->lines.push_back(l);
    return 0;
}

// A stream of the given width writing into a capture.
struct Renderer {
    Capture cap;
    OutputStream *s;
    explicit Renderer(int width = 79, uint8_t graph_mode = 0)
    {
        s = ostream_new(graph_mode);
        ostream_set_sink(s, capture_sink, &cap);
        ostream_set_width(s, width);
    }
    ~Renderer() { ostream_close(s); }
    Renderer &operator<<(const std::string &tagl)
    {
        ostream_write_tagl(s, tagl.data(), static_cast<int>(tagl.size()));
        return *this;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Line &l : cap.lines) out.push_back(l.text);
        return out;
    }
    // The style word of the byte at pos of line i.
    uint16_t style_at(size_t i, int pos) const
    {
        const Line &l = cap.lines.at(i);
        uint16_t st = 0;
        for (const Run &r : l.runs)
            if (r.start <= pos) st = r.style;
        return st;
    }
};

std::string render_one(const std::string &tagl)
{
    Renderer r;
    r << tagl << "\n";
    std::string all;
    for (const std::string &t : r.texts()) all += t + "|";
    return all;
}

TEST(TaglRender, DirectivesShownLiterallyOrInterpreted)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"{ res}x", "x|"},
        {"{Res}", "{Res}|"},
        {"{?frobnicate opt:shown}", "shown|"},
        {"{?frobnicate}", "|"},
        {"{* note}", "|"},
        {"{*}{*:text}", "|"},
        {"{*x}", "{*x}|"},
        {"{}", "{}|"},
        {"{abcdefghijklmno}", "{abcdefghijklmno}|"},
        {"{?abcdefghijklmn}", "{?abcdefghijklmn}|"},
        {"{bf:a {unknown x} b}", "a {unknown x} b|"},
        {"{bf:{p 4 4 2}x}", "{p 4 4 2}x|"},
        {"{res extra}", "{res extra}|"},
        {"{ul}", "{ul}|"},
        {"{ul on off}", "{ul on off}|"},
        {"{reset x}", "{reset x}|"},
        {"{c -(}{c )-}", "{}|"},
        {"{c 0x41}{c 65}{char 66}", "AAB|"},
        {"{c 256}{c 0x4}{c 0x414}{c}{c 1 2}", "{c 256}{c 0x4}{c 0x414}{c}{c 1 2}|"},
        {"{c TLC}{c -}{c TRC}{c |}{c +}", "+-+|+|"},
        {"{c TT}{c BT}{c LT}{c RT}{c BLC}{c BRC}", "--||++|"},
        {"{c 0x0a}", "||"},
        {"{c 128}{c 0xe9}", "\xe2\x82\xac\xc3\xa9|"},
        {"{c A'g}{c e:}{c A:}", "\xc3\x80\xc3\xab\xc3\x84|"},
        {"{hline 300}", "{hline 300}|"},
        {"{hline 3}", "---|"},
        {"{&alpha}", "{&alpha}|"},
        {"a{search regress, replace:b}c", "abc|"},
        {"{search foo bar}", "foo bar|"},
        {"{help}", "{help}|"},
        {"{back:Back}", "Back|"},
        {"{back x:y}", "{back x:y}|"},
        {"{help x:{help y}}", "{help y}|"},
        {"{help x:   }", "{help x:   }|"},
        {"{col 20:.}", "...................|"},
        {"12345{col 20:.}", "12345..............|"},
        {"{ralign 8:12.5}|", "    12.5||"},
        {"{lalign 8:12.5}|", "12.5    ||"},
        {"{ralign 3:12.5}|", "12.5||"},
        {"{center 9:abcd}|", "  abcd   ||"},
        {"{rcenter 9:abcd}|", "   abcd  ||"},
        {"{dup 3:ab}", "ababab|"},
        {"{dup 1000:x}", "{dup 1000:x}|"},
        {"abc{tab}x", "abc     x|"},
        {"abcdefgh{tab}x", "abcdefgh        x|"},
        {"abc\tx", "abc     x|"},
        {"{space 3}x", "   x|"},
        {"{marker examples}x", "x|"},
        {"{viewerjumpto \"Examples\" \"examples\"}", "|"},
        {"{viewerjumpto x}", "{viewerjumpto x}|"},
    };
    for (const Case &c : cases) EXPECT_EQ(render_one(c.in), c.out) << c.in;
}

TEST(TaglRender, ColumnsAndRules)
{
    Renderer r;
    r << "{col 10}x\n"
      << "123456789012{col 10}x\n"
      << "{hline}\n"
      << "{hline -10}\n"
      << "ab{right:xyz}\n";
    auto t = r.texts();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], std::string(9, ' ') + "x");
    EXPECT_EQ(t[1], "123456789012x");
    EXPECT_EQ(t[2], std::string(79, '-'));
    EXPECT_EQ(t[3], std::string(69, '-'));
    EXPECT_EQ(t[4], "ab" + std::string(74, ' ') + "xyz");
    EXPECT_TRUE(r.style_at(2, 0) & TAGL_LINEDRAW);
}

TEST(TaglRender, RuleLineAndTitle)
{
    Renderer r;
    r << "before{.-}\n"
      << "{title:Results}\n";
    auto t = r.texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], "before");
    EXPECT_EQ(t[1], std::string(79, '-'));
    EXPECT_EQ(t[2], "Results");
    EXPECT_EQ(t[3], "-------");
    EXPECT_TRUE(r.style_at(2, 0) & TAGL_BOLD);
    EXPECT_FALSE(r.style_at(3, 0) & TAGL_BOLD);
}

TEST(TaglRender, ClassesAndFonts)
{
    Renderer r;
    r << "{res}a{txt}b{err}c{com}d{cmd}e{error}f\n"
      << "{bf:a {unknown x} b}c\n"
      << "{it}x{sf}y{ul on}z{ul off}w{reset}v\n"
      << "{res:{bf}x}y\n";
    ASSERT_EQ(r.cap.lines.size(), 4u);
    const uint16_t classes[] = {1, 2, 4, 5, 7, 4};
    for (int i = 0; i < 6; i++) EXPECT_EQ(r.style_at(0, i) & TAGL_CLASS_MASK, classes[i]) << i;

    EXPECT_EQ(r.cap.lines[1].text, "a {unknown x} bc");
    for (int i = 0; i < 15; i++) EXPECT_TRUE(r.style_at(1, i) & TAGL_BOLD) << i;
    EXPECT_FALSE(r.style_at(1, 15) & TAGL_BOLD);

    EXPECT_EQ(r.style_at(2, 0) & TAGL_FONT_MASK, TAGL_ITALIC);
    EXPECT_EQ(r.style_at(2, 1) & TAGL_FONT_MASK, 0);
    EXPECT_TRUE(r.style_at(2, 2) & TAGL_UNDERLINE);
    EXPECT_FALSE(r.style_at(2, 3) & TAGL_UNDERLINE);
    EXPECT_EQ(r.style_at(2, 4), TAGL_STYLE_DEFAULT);

    // A font change inside a class directive's text persists after it.
    EXPECT_EQ(r.style_at(3, 0), TAGL_CLASS_RESULT | TAGL_BOLD);
    EXPECT_EQ(r.style_at(3, 1), TAGL_CLASS_TEXT | TAGL_BOLD);
}

TEST(TaglRender, SplitWritesAndJoins)
{
    Renderer r;
    r << "{bf:ab" << "c}\n";
    r << "{bf:de\n";
    r << "a{...}\n" << "b\n";
    auto t = r.texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "abc");
    EXPECT_TRUE(r.style_at(0, 2) & TAGL_BOLD);
    EXPECT_EQ(t[1], "{bf:de");
    EXPECT_EQ(t[2], "ab");
}

TEST(TaglRender, AsisUntilReset)
{
    Renderer r;
    r << "{asis}\n" << "{bf:x}\n" << "{tagl}\n" << "{bf:y}\n";
    auto t = r.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], "{bf:x}");
    EXPECT_EQ(t[1], "y");
}

TEST(TaglRender, LineModeWrapsWithContinuationMark)
{
    Renderer r;
    r << std::string(100, 'x') + "\n";
    auto t = r.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], std::string(79, 'x'));
    EXPECT_EQ(t[1], "> " + std::string(21, 'x'));
}

std::string words(int n)
{
    std::string s;
    for (int i = 0; i < n; i++) s += (i % 3 == 0) ? "lorem " : (i % 3 == 1) ? "ip " : "dolorem ";
    return s;
}

TEST(TaglRender, ParagraphPresetIndentsAndMargin)
{
    Renderer r;
    std::string text = words(40);
    r << "{pstd}\n" << text + "\n" << "\n";
    auto t = r.texts();
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t.back(), "");  // the blank line ends the paragraph with an empty line
    std::string joined;
    for (size_t i = 0; i + 1 < t.size(); i++) {
        EXPECT_EQ(t[i].substr(0, 4), "    ") << i;
        EXPECT_NE(t[i][4], ' ') << i;
        EXPECT_LE(t[i].size(), 77u) << i;
        EXPECT_EQ(r.cap.lines[i].continues, i >= 1) << i;
        joined += t[i].substr(4) + " ";
    }
    EXPECT_EQ(joined, text);
}

TEST(TaglRender, SentenceSpacing)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"{p}\nend.  Next\n\n", "end.  Next|"},
        {"{p}\nend.\nNext\n\n", "end.  Next|"},
        {"{p}\nend. Next\n\n", "end. Next|"},
        {"{p}\ne.g. next\n\n", "e.g. next|"},
        {"{p}\nword   next\n\n", "word next|"},
        {"{p}\n{bf:im}portant\n\n", "important|"},
    };
    for (const Case &c : cases) {
        Renderer r;
        r << c.in;
        std::string all;
        for (const std::string &t : r.texts())
            if (!t.empty()) all += t + "|";
        EXPECT_EQ(all, c.out) << c.in;
    }
}

TEST(TaglRender, LongWordInParagraph)
{
    Renderer r;
    r << "{pstd}\n" << "short " + std::string(100, 'w') + "\n" << "\n";
    auto t = r.texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], "    short");
    EXPECT_EQ(t[1], "    " + std::string(73, 'w'));
    EXPECT_EQ(t[2], "    > " + std::string(27, 'w'));
    EXPECT_EQ(t[3], "");
}

TEST(TaglRender, ParagraphEndsAndBreaks)
{
    {
        Renderer r;
        r << "{pstd}\n" << "one\n" << "{p_end}\n" << "{pstd}\n" << "two\n" << "{p_end}\n";
        EXPECT_EQ(r.texts(), (std::vector<std::string>{"    one", "    two"}));
    }
    {
        Renderer r;
        r << "{pstd}\n" << "one\n" << "\n" << "{pstd}\n" << "two\n" << "\n";
        EXPECT_EQ(r.texts(), (std::vector<std::string>{"    one", "", "    two", ""}));
    }
    {
        Renderer r;
        r << "{pstd}x{break}y\n" << "{p_end}\n";
        EXPECT_EQ(r.texts(), (std::vector<std::string>{"    x", "    y"}));
    }
    {
        // Not a paragraph directive inside another directive's text.
        Renderer r;
        r << "{p 4 4 2 90}\n" << words(60) + "\n" << "{p_end}\n";
        size_t widest = 0;
        for (const std::string &t : r.texts()) widest = std::max(widest, t.size());
        EXPECT_GT(widest, 79u);
        EXPECT_LE(widest, 88u);
    }
}

TEST(TaglRender, BindKeepsWordsTogether)
{
    Renderer r;
    std::string lead(75, 'a');
    r << "{p}\n" << lead + " {bind:b c d}\n" << "\n";
    auto t = r.texts();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0], lead);
    EXPECT_EQ(t[1], "b c d");
}

TEST(TaglRender, Links)
{
    Renderer r;
    r << "see {help summarize}\n"
      << "{help summarize:the command}\n"
      << "{helpb regress}\n"
      << "{browse \"a b\":site}\n"
      << "{kelvo describe:run}\n";
    auto &l = r.cap.lines;
    ASSERT_EQ(l.size(), 5u);
    ASSERT_EQ(l[0].links.size(), 1u);
    EXPECT_EQ(l[0].links[0].start, 4);
    EXPECT_EQ(l[0].links[0].end, 13);
    EXPECT_EQ(l[0].links[0].kind, 12);
    EXPECT_EQ(l[0].links[0].target, "summarize");
    EXPECT_EQ(r.style_at(0, 4) & TAGL_CLASS_MASK, TAGL_CLASS_LINK);
    EXPECT_EQ(r.style_at(0, 0) & TAGL_CLASS_MASK, TAGL_CLASS_TEXT);
    EXPECT_EQ(l[1].text, "the command");
    EXPECT_EQ(l[1].links[0].target, "summarize");
    EXPECT_TRUE(r.style_at(2, 0) & TAGL_BOLD);
    EXPECT_EQ(l[3].links[0].target, "a b");
    EXPECT_EQ(l[3].links[0].kind, 9);
    EXPECT_EQ(l[4].links[0].kind, 21);
}

TEST(TaglRender, LinkWrappedInParagraph)
{
    Renderer r;
    std::string lead(60, 'a');
    r << "{p}\n" << lead + " {help target:one two three four five six}\n" << "\n";
    auto &l = r.cap.lines;
    ASSERT_GE(l.size(), 2u);
    ASSERT_EQ(l[0].links.size(), 1u);
    ASSERT_EQ(l[1].links.size(), 1u);
    EXPECT_EQ(l[0].links[0].target, "target");
    EXPECT_EQ(l[1].links[0].target, "target");
    EXPECT_EQ(l[0].links[0].end, static_cast<int>(l[0].text.size()));
    EXPECT_EQ(l[1].links[0].start, 0);
    EXPECT_EQ(l[1].text.substr(l[1].links[0].start, l[1].links[0].end - l[1].links[0].start),
              l[1].text);
}

TEST(TaglRender, LinkEndingInsideWord)
{
    Renderer r;
    r << "{p}\n" << "({help x})y and more\n" << "\n";
    auto &l = r.cap.lines;
    ASSERT_GE(l.size(), 1u);
    EXPECT_EQ(l[0].text, "(x)y and more");
    ASSERT_EQ(l[0].links.size(), 1u);
    EXPECT_EQ(l[0].links[0].start, 1);
    EXPECT_EQ(l[0].links[0].end, 2);
}

TEST(TaglRender, MarkersKeptInOrder)
{
    Renderer r;
    r << "{marker a}{marker b}x{newpage}\n";
    ASSERT_EQ(r.cap.lines.size(), 1u);
    EXPECT_EQ(r.cap.lines[0].markers, (std::vector<std::string>{"a", "b", "\f"}));
}

// Lines of wide characters, many runs, links and markers stay inside the
// record and the one-byte length field.
TEST(TaglRender, FullLinesStayInsideTheRecord)
{
    Renderer r(255);
    std::string wide;
    for (int i = 0; i < 200; i++) wide += "\xc3\xa9";  // U+00E9, two bytes
    r << wide + "\n";
    std::string styled;
    for (int i = 0; i < 127; i++) styled += (i % 2) ? "{bf:x}" : "{it:y}";
    for (int i = 0; i < 3; i++) styled += "{marker " + std::string(128, 'm') + "}";
    for (int i = 0; i < 20; i++) styled += "{help " + std::string(30, 't') + ":z}";
    r << styled + std::string(200, 'w') + "\n";
    for (const Line &l : r.cap.lines) {
        EXPECT_LE(l.raw.size(), 254u);
        EXPECT_LE(l.size, RENDERED_LINE_MAX);
    }
    // The wide line breaks at 254 bytes, between characters.
    ASSERT_GE(r.cap.lines.size(), 2u);
    EXPECT_EQ(r.cap.lines[0].raw.size(), 254u);
}

TEST(TaglRender, TextWidthOfMarkup)
{
    EXPECT_EQ(tagl_text_width_z("{bf:abc}", 0), 3);
    EXPECT_EQ(tagl_text_width_z("abc", 0), 3);
    EXPECT_EQ(tagl_text_width_z("{c TLC}{hline 5}", 0), 6);
    EXPECT_EQ(tagl_measure_width("{res:12}{txt:345}", 1), 5);
    EXPECT_EQ(tagl_text_width_z("\xe4\xb8\xad", 0), 2);  // U+4E2D is two columns
}

}  // namespace

namespace {

// Deeply nested directives do not exhaust the stack: past the nesting
// limit the text is shown as it stands.
TEST(TaglRender, DeepNestingIsBounded)
{
    Renderer r(255);
    const int depth = 20000;
    std::string text;
    for (int i = 0; i < depth; i++) text += "{bf:";
    text += "x";
    text += std::string(depth, '}');
    r << text + "\n";
    ASSERT_FALSE(r.cap.lines.empty());
    bool found = false;
    for (const std::string &t : r.texts()) found = found || t.find('x') != std::string::npos;
    EXPECT_TRUE(found);

    // Directives that measure their text nest measurements as well.
    for (const char *open : {"{ralign 5:", "{center 9:", "{help t:", "{col 3:"}) {
        Renderer m(255);
        std::string nested;
        for (int i = 0; i < 300; i++) nested += open;
        nested += "y" + std::string(300, '}');
        m << "{p}\n" << nested + "\n" << "{p_end}\n";
        m << nested + "\n";
        EXPECT_FALSE(m.cap.lines.empty()) << open;
    }
}

}  // namespace

namespace {

// Unmatched braces are shown as they stand, and many of them in one line
// still take linear time.
TEST(TaglRender, ManyUnmatchedBracesShownLiterally)
{
    Renderer r(255);
    r << std::string(30000, '{') + "x}\n";
    size_t braces = 0, closers = 0;
    for (const std::string &t : r.texts()) {
        braces += std::count(t.begin(), t.end(), '{');
        closers += std::count(t.begin(), t.end(), '}');
    }
    EXPECT_EQ(braces, 30000u);  // the last one and "x}" form {x}, unknown: literal too
    EXPECT_EQ(closers, 1u);
}

}  // namespace

TEST(TaglHelpDirectives, CommandNamesAndOptionsCarryTheirClasses)
{
    Renderer r;
    r << "{txt}{cmdab:su:mmarize:,}\n"
      << "{opt ab:breviation(#)}\n"
      << "{opth by(varlist)}\n"
      << "{manlink R summarize}\n";
    auto &l = r.cap.lines;
    ASSERT_EQ(l.size(), 4u);
    // Abbreviation and tail in the command class, the rest in the class in force.
    EXPECT_EQ(l[0].text, "summarize,");
    EXPECT_EQ(r.style_at(0, 0) & TAGL_CLASS_MASK, TAGL_CLASS_HILITE);
    EXPECT_FALSE(r.style_at(0, 0) & TAGL_UNDERLINE);
    EXPECT_EQ(r.style_at(0, 2) & TAGL_CLASS_MASK, TAGL_CLASS_TEXT);
    EXPECT_EQ(r.style_at(0, 9) & TAGL_CLASS_MASK, TAGL_CLASS_HILITE);

    EXPECT_EQ(l[1].text, "abbreviation(#)");
    EXPECT_EQ(r.style_at(1, 12) & TAGL_CLASS_MASK, TAGL_CLASS_HILITE);  // (
    EXPECT_EQ(r.style_at(1, 13) & TAGL_FONT_MASK, TAGL_ITALIC);         // #
    EXPECT_EQ(r.style_at(1, 14) & TAGL_CLASS_MASK, TAGL_CLASS_HILITE);  // )
    EXPECT_EQ(r.style_at(1, 14) & TAGL_FONT_MASK, 0);

    EXPECT_EQ(l[2].text, "by(varlist)");
    ASSERT_EQ(l[2].links.size(), 1u);
    EXPECT_EQ(l[2].links[0].kind, 12);
    EXPECT_EQ(l[2].links[0].target, "varlist");
    EXPECT_EQ(l[2].links[0].start, 3);
    EXPECT_EQ(l[2].links[0].end, 10);
    EXPECT_EQ(r.style_at(2, 3) & TAGL_FONT_MASK, TAGL_ITALIC);

    EXPECT_EQ(l[3].text, "[R] summarize");
    ASSERT_EQ(l[3].links.size(), 1u);
    EXPECT_EQ(l[3].links[0].kind, 29);
    EXPECT_EQ(l[3].links[0].target, "R summarize");
    EXPECT_TRUE(r.style_at(3, 0) & TAGL_BOLD);
}

TEST(TaglHelpDirectives, PlainStreamUnderlinesTheAbbreviation)
{
    Renderer r;
    ostream_set_geometry(r.s, 79, 1);
    r << "{txt}{cmdab:su:mmarize}\n";
    ASSERT_EQ(r.cap.lines.size(), 1u);
    EXPECT_TRUE(r.style_at(0, 0) & TAGL_UNDERLINE);
    EXPECT_FALSE(r.style_at(0, 2) & TAGL_UNDERLINE);
    EXPECT_EQ(r.style_at(0, 2) & TAGL_CLASS_MASK, TAGL_CLASS_HILITE);
}

TEST(TaglHelpDirectives, TableFramesAreLineDrawing)
{
    Renderer r;
    r << "{dlgtab:Main}\n"
      << "{synoptset 20}{synoptline}\n";
    auto &l = r.cap.lines;
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].text, "        +------+");
    EXPECT_TRUE(r.style_at(0, 8) & TAGL_LINEDRAW);
    EXPECT_EQ(l[1].text.substr(0, 15), "    ----+ Main ");
    EXPECT_FALSE(r.style_at(1, 10) & TAGL_LINEDRAW);
    EXPECT_EQ(l[1].text.size(), 77u);
    EXPECT_EQ(l[2].text, "    " + std::string(73, '-'));
    EXPECT_TRUE(r.style_at(2, 4) & TAGL_LINEDRAW);
}

TEST(TaglGraphicsText, EntitiesFacesAndScripts)
{
    Renderer g(79, 1);
    g << "{&alpha}{&Omega}{&degree}{&there4}|{&nosuch}|{&alpha x}\n"
      << "{kvMono:x}y{kvMono:{kvSans:z}}\n"
      << "a{fontface \"Dingbats\"}b{fontface}\n"
      << "{sup:2}3{sub}i{sup off}n{super on}m{sup x}\n";
    auto &l = g.cap.lines;
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].text, "\u03b1\u03a9\u00b0\u2234|{&nosuch}|{&alpha x}");

    // Each face change flips the toggle bit; the faces are listed in order.
    EXPECT_EQ(l[1].text, "xy{kvSans:z}");
    EXPECT_EQ(l[1].faces, (std::vector<std::string>{"kvMono", "default", "kvMono"}));
    EXPECT_NE(g.style_at(1, 0) & TAGL_FACE_TOGGLE, g.style_at(1, 1) & TAGL_FACE_TOGGLE);
    EXPECT_NE(g.style_at(1, 1) & TAGL_FACE_TOGGLE, g.style_at(1, 2) & TAGL_FACE_TOGGLE);

    // A face without text lasts to the end of its line only.
    EXPECT_EQ(l[2].text, "ab{fontface}");
    EXPECT_EQ(l[2].faces, (std::vector<std::string>{"Dingbats"}));

    EXPECT_EQ(l[3].text, "23inm{sup x}");
    const uint16_t both = TAGL_SUPER | TAGL_SUB;
    const uint16_t expect[] = {TAGL_SUPER, 0, TAGL_SUB, 0, TAGL_SUPER};
    for (int i = 0; i < 5; i++) EXPECT_EQ(g.style_at(3, i) & both, expect[i]) << i;
}

TEST(TaglGraphicsText, MappedSymbolsUseTheSymbolFace)
{
    uint8_t saved = mapsymbols;
    mapsymbols = 1;
    Renderer g(79, 1);
    g << "x{&alpha}{&forall}y\n";
    mapsymbols = saved;
    auto &l = g.cap.lines;
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].text, "xa\"y");
    EXPECT_EQ(l[0].faces, (std::vector<std::string>{"kvSymbol", "default"}));

    // Outside graphics the same markup is shown as it stands.
    Renderer r;
    r << "{&alpha}{kvMono:x}{sup:2}\n";
    EXPECT_EQ(r.cap.lines.at(0).text, "{&alpha}{kvMono:x}{sup:2}");
}

TEST(TaglOldHelp, MarksBecomeLinksAndHighlights)
{
    Renderer r;
    r << "{k6hlp}\n"
      << "@summarize@ @back:!Back@ @http:x.org!site@ ^hi^ @a@@b@ @search:two words!find@\n"
      << "@net:pkg!a ^b^@\n";
    auto &l = r.cap.lines;
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].text, "summarize Back site hi a@b find");
    struct Want {
        int start, end, kind;
        const char *target;
    };
    const Want want[] = {{0, 9, 12, "summarize"}, {10, 14, 11, ""},     {15, 19, 9, "http:x.org"},
                         {23, 26, 12, "a@b"},     {27, 31, 14, "two words"}};
    ASSERT_EQ(l[0].links.size(), 5u);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(l[0].links[i].start, want[i].start) << i;
        EXPECT_EQ(l[0].links[i].end, want[i].end) << i;
        EXPECT_EQ(l[0].links[i].kind, want[i].kind) << i;
        EXPECT_EQ(l[0].links[i].target, want[i].target) << i;
    }
    EXPECT_EQ(r.style_at(0, 0) & TAGL_CLASS_MASK, TAGL_CLASS_LINK);
    EXPECT_EQ(r.style_at(0, 20) & TAGL_CLASS_MASK, TAGL_CLASS_HILITE);
    EXPECT_EQ(r.style_at(0, 22) & TAGL_CLASS_MASK, r.style_at(0, 9) & TAGL_CLASS_MASK);

    // A highlight inside a link's text, and the link's class back after it.
    EXPECT_EQ(l[1].text, "a b");
    ASSERT_EQ(l[1].links.size(), 1u);
    EXPECT_EQ(l[1].links[0].kind, 15);
    EXPECT_EQ(r.style_at(1, 2) & TAGL_CLASS_MASK, TAGL_CLASS_HILITE);
}
