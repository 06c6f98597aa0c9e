#include "engine/interp/output_redirect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/syntax/parse_record.h"
#include "output_capture.h"

namespace {

std::vector<std::string> view_lines;

void collect(void *, const char *text, int length)
{
    view_lines.emplace_back(text, static_cast<size_t>(length));
}

TEST(OutputRedirect, OutputGoesToTheViewAndStateComesBack)
{
    output_capture::Capture main_output;
    view_lines.clear();
    redirect_view_sink = collect;
    std::snprintf(cmd_parse.using_name, sizeof cmd_parse.using_name, "kept.dta");
    out_class = OUT_ERROR;
    out_quiet_level = QUIET_QUIETLY;
    OutputStream *before = results_stream;

    ASSERT_EQ(redirect_output_begin(nullptr, 80), 0);
    EXPECT_EQ(redirect_output_begin(nullptr, 80), 1) << "only one redirection at a time";
    EXPECT_FALSE(results_stream == before);
    EXPECT_EQ(out_quiet_level, QUIET_NONE);
    out_text("to the view");
    out_newline();
    std::snprintf(cmd_parse.using_name, sizeof cmd_parse.using_name, "changed.dta");
    out_break = 1;  // a Break during the redirection is dropped
    redirect_output_end();
    redirect_output_end();  // nothing active: nothing happens

    EXPECT_EQ(results_stream, before);
    EXPECT_EQ(out_class, OUT_ERROR);
    EXPECT_EQ(out_quiet_level, QUIET_QUIETLY);
    EXPECT_EQ(out_break, 0);
    EXPECT_STREQ(cmd_parse.using_name, "kept.dta");
    ASSERT_FALSE(view_lines.empty());
    EXPECT_EQ(view_lines[0], "to the view");
    EXPECT_EQ(main_output.text().find("to the view"), std::string::npos);
    redirect_view_sink = nullptr;
    out_quiet_level = QUIET_NONE;
}

TEST(OutputRedirect, RoundedScalingAndTinyValues)
{
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {{1, 1, 2, 1}, {1, 1, 3, 0}, {2, 1, 3, 1}, {10, 3, 4, 8}, {0, 5, 7, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(mul_div_round(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;

    double x = 1e-16, ref = 0;
    zero_if_tiny(&x, &ref);
    EXPECT_EQ(x, 1e-16);
    ref = 1;
    zero_if_tiny(&x, &ref);
    EXPECT_EQ(x, 0.0);
    double big = 1e-14;
    zero_if_tiny(&big, &ref);
    EXPECT_EQ(big, 1e-14);
}

}  // namespace
