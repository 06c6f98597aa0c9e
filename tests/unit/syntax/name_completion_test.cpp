#include "engine/syntax/name_completion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "syntax_fixture.h"

namespace {

class NameCompletion : public syntax_test::SyntaxTest {
protected:
    std::string at_end(const std::string &text)
    {
        char out[COMPLETION_OUT_SIZE];
        return complete_at_cursor(text.c_str(), out, static_cast<int>(text.size()));
    }
};

TEST_F(NameCompletion, VariableNamesToTheCommonPrefix)
{
    make_data({"price", "prob", "weight"});
    const struct {
        const char *line;
        const char *inserted;
    } cases[] = {
        {"list pr", ""},          {"list pri", "ce "},      {"list w", "eight "},
        {"gen x = L.pri", "ce "}, {"list i.we", "ight "},   {"list z", ""},
        {"list ", ""},            {"list (pric", "e "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(at_end(c.line), c.inserted) << c.line;
    EXPECT_EQ(at_end("list " + std::string(COMPLETION_NAME_MAX, 'p')), "");
}

TEST_F(NameCompletion, OneVariableCompletesAnEmptyWord)
{
    make_data({"only"});
    EXPECT_EQ(at_end("list "), "only ");
}

TEST_F(NameCompletion, PathsInsideQuotes)
{
    char dir[] = "/tmp/kvcompXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string base = dir;
    ASSERT_EQ(mkdir((base + "/data").c_str(), 0700), 0);
    std::FILE *f = std::fopen((base + "/report.kv").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    EXPECT_EQ(at_end("use \"" + base + "/da"), "ta/");
    EXPECT_EQ(at_end("use \"" + base + "/rep"), "ort.kv\"");
    EXPECT_EQ(at_end("use `\"" + base + "/rep"), "ort.kv\"'");
    EXPECT_EQ(at_end("use \"" + base + "/"), "") << "two entries, nothing typed";
    EXPECT_EQ(at_end("use \"" + base + "/zz"), "");

    rmdir((base + "/data").c_str());
    unlink((base + "/report.kv").c_str());
    rmdir(dir);
}

}  // namespace
