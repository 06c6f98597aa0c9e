// creturn list run in-process with the results captured line by line: the
// row layout, the order of sections and the syntax it refuses.
#include "engine/system/creturn_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/interp/command_table.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_state.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

int sink_fn(void *user, RenderedLine *line, int code) {
    auto *lines = static_cast<std::vector<std::string> *>(user);
    if (code == OSTREAM_LINE && line) lines->emplace_back(rline_text(line), rline_text_len(line));
    return code == OSTREAM_MORE ? ' ' : 0;
}

class Creturn : public testing::Test {
protected:
    std::vector<std::string> lines;
    OutputStream *saved = nullptr;
    OutputStream *stream = nullptr;
    std::string text;
    void SetUp() override {
        ASSERT_EQ(cmd_parse_startup(), 0);
        saved = results_stream;
        stream = ostream_new(0);
        ASSERT_NE(stream, nullptr);
        stream->width = 79;
        stream->more_on = 0;
        ostream_set_sink(stream, sink_fn, &lines);
        results_stream = stream;
        out_break = 0;
    }
    void TearDown() override {
        results_stream = saved;
        ostream_close(stream);
    }
    int run(const char *args) {
        text = args;
        tok_init(&cmd_tok, text.c_str());
        int rc = creturn_cmd(0);
        ostream_flush(stream);
        return rc;
    }
    // Index of the first line equal to s, or -1.
    int find(const std::string &s) const {
        auto it = std::find(lines.begin(), lines.end(), s);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
    int find_prefix(const std::string &s) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, s.size(), s) == 0) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(Creturn, SyntaxErrorsPrintNoListing) {
    for (const char *args : {"", "lists", "list x", "query", "list, all"}) {
        lines.clear();
        EXPECT_EQ(run(args), 198) << args;
        EXPECT_EQ(find_prefix("System values"), -1) << args;
    }
}

TEST_F(Creturn, RowsLineUpAndCut) {
    ASSERT_EQ(run("l"), 0);
    // The closing parenthesis of names up to 20 bytes falls in column 23.
    EXPECT_NE(find("                  c(VZ) = 0"), -1);
    EXPECT_NE(find("             c(version) = 14.2                       (version)"), -1);
    EXPECT_GT(find_prefix("        c(current_date) = \""), find_prefix("System values"));
    EXPECT_NE(find_prefix("    c(max_width_theory) = "), -1);
    EXPECT_NE(find("           c(maxdouble) = 8.9884656743e+307"), -1);
    // Strings are quoted and cut to 17 bytes and "..".
    EXPECT_NE(find("               c(alpha) = \"a b c d e f g h i..\""), -1);
    EXPECT_NE(find("              c(flavor) = \"Bantam\""), -1);
}

TEST_F(Creturn, SectionsInOrder) {
    uint8_t saved_debug = debug;
    debug = 0;
    ASSERT_EQ(run("list"), 0);
    const char *titles[] = {"System values", "Directories and paths", "System limits",
                            "Numerical and string limits", "Current dataset", "Memory settings",
                            "Output settings", "Interface settings", "Graphics settings",
                            "Efficiency settings", "Network settings",
                            "Trace (program debugging) settings", "Tolva settings",
                            "Unicode settings", "Other settings", "Other"};
    int last = -1;
    for (const char *t : titles) {
        int at = find(t);
        EXPECT_GT(at, last) << t;
        last = at;
    }
    EXPECT_EQ(find("Debug settings"), -1);
    // The listing ends with the rule that closes Other.
    EXPECT_EQ(lines.back().find_first_not_of(' '), 4u);
    // No rule between the last Output row and the Interface head's empty line.
    int coef = find_prefix("      c(coeftabresults)");
    ASSERT_GT(coef, 0);
    EXPECT_EQ(lines[coef + 1], "");
    EXPECT_EQ(lines[coef + 2], "Interface settings");
    // The console has no reventries or fastscroll.
    EXPECT_EQ(find_prefix("          c(reventries)"), -1);
    EXPECT_NE(find_prefix("             c(linegap) = ."), -1);

    lines.clear();
    debug = 1;
    ASSERT_EQ(run("list"), 0);
    EXPECT_GT(find("Debug settings"), find("Other"));
    EXPECT_NE(find("      c(compile_number) = \"Compile number 431\""), -1);
    debug = saved_debug;
}

TEST_F(Creturn, TextsizeOnlyBeforeVersion8) {
    int16_t v = version_in_force;
    version_in_force = 700;
    ASSERT_EQ(run("list"), 0);
    EXPECT_NE(find_prefix("            c(textsize) = 100"), -1);
    lines.clear();
    version_in_force = 800;
    ASSERT_EQ(run("list"), 0);
    EXPECT_EQ(find_prefix("            c(textsize)"), -1);
    version_in_force = v;
}

TEST_F(Creturn, PasswordNeverListed) {
    httpproxypw = "topsecret";
    ASSERT_EQ(run("list"), 0);
    int at = find_prefix("         c(httpproxypw) = ");
    ASSERT_NE(at, -1);
    EXPECT_EQ(lines[at].substr(0, 29), "         c(httpproxypw) = \"*\"");
    for (const std::string &l : lines) EXPECT_EQ(l.find("topsecret"), std::string::npos);
    httpproxypw.clear();
}

}  // namespace
