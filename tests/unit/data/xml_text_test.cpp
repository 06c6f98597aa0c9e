// The XML reader's entity decoding and the writers' escaping.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/filefilter_cmd.h"
#include "engine/data/xml_reader.h"

namespace {

TEST(XmlText, DecodesEntitiesOncePerReference) {
    const std::pair<std::string, std::string> cases[] = {
        {"a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;", "a <b> & \"c\" 'd'"},
        {"&amp;lt;", "&lt;"},          // what a replacement makes is not read again
        {"&#65;&#x41;&#321;", "AAA"},  // one byte each, the low 8 bits
        {"&#X41; &nbsp; & ;", "&#X41; &nbsp; & ;"},
        {"x&#0;y", "xy"},
    };
    for (const auto &[in, want] : cases) {
        std::string s = in;
        xml_unescape(&s);
        EXPECT_EQ(s, want) << in;
    }
}

TEST(XmlText, EscapesTheFiveSpecials) {
    std::string s = "<a & 'b' \"c\">";
    xml_escape(&s);
    EXPECT_EQ(s, "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;");
    std::string back = s;
    xml_unescape(&back);
    EXPECT_EQ(back, "<a & 'b' \"c\">");
}

TEST(FilefilterEscapes, ResolvesEachFormOnce) {
    const std::pair<std::string, std::string> cases[] = {
        {"\\013d\\010d", "\r\n"}, {"\\W", "\r\n"}, {"\\U\\n\\M\\r\\t", "\n\n\r\r\t"}, {"\\41h", "A"},
        {"\\BS\\BS", "\\\\"},  // a backslash made from \BS starts no escape
        {"\\Q\\LQ\\RQ\\$", "\"`'$"},
    };
    for (const auto &[in, want] : cases) {
        std::string s = in;
        ASSERT_EQ(filefilter_unescape(&s), 0) << in;
        EXPECT_EQ(s, want) << in;
    }
    for (const char *bad : {"\\256d", "\\1ah", "\\x", "\\B", "\\"}) {
        std::string s = bad;
        EXPECT_EQ(filefilter_unescape(&s), 198) << bad;
    }
}

}  // namespace
