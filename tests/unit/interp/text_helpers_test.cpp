#include "engine/interp/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

TEST(TextHelpers, BoundedCopies)
{
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    str_copy_bounded(buf, "abcdef", 1);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    std::memset(buf, 'x', sizeof buf);
    str_copy_bounded(buf, "abc", 0);   // no room at all: nothing written
    EXPECT_EQ(buf[0], 'x');
    EXPECT_STREQ(str_copy_bounded(buf, "abcdefghij", sizeof buf), "abcdefg");
    EXPECT_STREQ(str_copy_bounded(buf, "ab", sizeof buf), "ab");

    char src[] = "abcdef";
    EXPECT_STREQ(str_copy_prefix(buf, src, 4), "abc");
    EXPECT_STREQ(src, "abcdef");
    EXPECT_STREQ(str_copy_prefix(buf, "ab", 6), "ab");
    EXPECT_STREQ(str_copy_prefix(buf, "ab", 0), "");

    char text[] = "summ   x [fw=  pop] if y";
    EXPECT_STREQ(token_span_text(buf, sizeof buf, text + 4, text + 9, nullptr, false), "x ");
    char out[64];
    EXPECT_STREQ(token_span_text(out, sizeof out, text + 13, text + 18, "fweight", true),
                 "fweight pop");
    EXPECT_STREQ(token_span_text(out, 6, text + 13, text + 18, "fweight", true), "fweig");

    Tokenizer t;
    tok_init(&t, text);
    tok_get(&t, tok_delims);
    tok_get(&t, tok_delims);
    EXPECT_STREQ(token_span_text(out, sizeof out, &t, "=", true), "= x");
}

TEST(TextHelpers, IntegerTexts)
{
    struct IntTextCase {
        int width;
        int n;
        const char *right;
        const char *commas;
    };
    const IntTextCase cases[] = {
        {6, 42, "    42", "    42"},
        {0, -42, "-42", "-42"},
        {2, 123456, "123456", "123,456"},
        {12, 1234567, "     1234567", "   1,234,567"},
        {0, -2147483647 - 1, "-2147483648", "-2,147,483,648"},
        {3, 999, "999", "999"},
    };
    for (const IntTextCase &c : cases) {
        char buf[INT_TEXT_WIDTH_MAX + 1];
        EXPECT_STREQ(int_text_right(buf, c.width, c.n), c.right) << c.n;
        EXPECT_STREQ(int_text_right_b(buf, c.width, c.n), c.right) << c.n;
        EXPECT_STREQ(int_text_right_c(buf, c.width, c.n), c.right) << c.n;
        EXPECT_STREQ(int_text_commas(buf, c.width, c.n), c.commas) << c.n;
        EXPECT_STREQ(int_text_right_grouped(buf, c.width, c.n), c.commas) << c.n;
    }
    char buf[INT_TEXT_WIDTH_MAX + 1];
    EXPECT_EQ(std::strlen(int_text_commas(buf, 500, 5)),
              static_cast<size_t>(INT_TEXT_COMMAS_WIDTH_MAX));
    EXPECT_EQ(std::strlen(int_text_right(buf, 100000, 5)),
              static_cast<size_t>(INT_TEXT_WIDTH_MAX));

    const uint8_t saved = dp_comma;
    dp_comma = 1;
    EXPECT_STREQ(int_text_commas(buf, 0, 1234567), "1.234.567");
    dp_comma = saved;
}

TEST(TextHelpers, DisplayFormatTexts)
{
    EXPECT_EQ(fmt_display_width("%12.2f"), 12);
    EXPECT_EQ(fmt_display_width("%-20s"), 20);
    EXPECT_EQ(fmt_display_width("nonsense"), 9);
    EXPECT_EQ(fmt_display_width(nullptr), 9);
    EXPECT_STREQ(fmt_blank_width("%5.0g"), "     ");
    EXPECT_EQ(fmt_blank_width("%5.0g"), msgbuf);
    EXPECT_STREQ(fmt_blank_text("bad"), "         ");

    struct StrFmtCase {
        const char *fmt;
        int mode;
        const char *want;
    };
    const StrFmtCase str_cases[] = {
        {"%12.2f", 1, "%12s"},  {"%12.2f", -1, "%-12s"}, {"%-12.2f", 0, "%-12s"},
        {"%12.2f", 0, "%12s"},  {"%-9s", 1, "%9s"},      {"%zz", 1, "%9s"},
        {"%zz", -1, "%9s"},
    };
    for (const StrFmtCase &c : str_cases) {
        char dst[FMT_SLOT_SIZE];
        EXPECT_STREQ(fmt_as_string_format(c.fmt, dst, c.mode), c.want) << c.fmt << " " << c.mode;
    }

    struct WidthCase {
        const char *fmt;
        const char *vfmt;
        const char *want;
    };
    const WidthCase width_cases[] = {
        {"%12.0g", "%9.2f", "%12.2f"},
        {"%12.0g", "%9.2fc", "%12.2fc"},
        {"%8.0g", "%10.3g", "%8.3g"},
        {"%12.0g", "%9.9f", "%12.0g"},     // decimals not below the width
        {"%12.0g", "%10.0e", "%12.0g"},    // other kinds keep fmt
        {"%12.0g", "%9s", "%12.0g"},
        {"%12.0g", "%td", "%td"},          // a date format taken whole
        {"%12.0g", "bad", "%12.0g"},
    };
    for (const WidthCase &c : width_cases) {
        char dst[FMT_SLOT_SIZE];
        EXPECT_STREQ(fmt_with_width(c.fmt, c.vfmt, dst), c.want) << c.vfmt;
        char dst_t[FMT_SLOT_SIZE];
        EXPECT_EQ(fmt_with_width_t(c.fmt, c.vfmt, dst_t), 0);
        EXPECT_STREQ(dst_t, c.want) << c.vfmt;
    }
    char dst[FMT_SLOT_SIZE];
    EXPECT_EQ(fmt_with_width_t("%4.0g", "%tcDDmonCCYY_HH:MM:SS", dst), 0);
    EXPECT_LE(fmt_display_width(dst), 4);
    EXPECT_NE(fmt_with_width_t("junk", "%9.2f", dst), 0);
    EXPECT_STREQ(dst, "junk");
}

TEST(TextHelpers, ValueWidthOutput)
{
    Capture cap;
    out_value_width("%9.0g", 5, nullptr, 12);
    out_newline();
    out_value_width("%9.2f", 1.5, nullptr, 4);   // wider than asked: not cut
    out_newline();
    EXPECT_EQ(cap.lines().at(0), std::string(11, ' ') + "5");
    EXPECT_EQ(cap.lines().at(1), "     1.50");
}

TEST(TextHelpers, DescriptorIo)
{
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const int fd = fileno(f);
    std::vector<char> data(3 * 1048576 + 17);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    const int n = static_cast<int>(data.size());
    EXPECT_EQ(fd_write_all(fd, data.data(), n), n);
    EXPECT_EQ(fd_write_chunked(fd, data.data(), 0), 0);
    EXPECT_EQ(fd_write_all(fd, data.data(), -5), 0);

    std::vector<char> back(data.size() + 100);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(fd_read_all(fd, back.data(), n + 100), n);   // stops at end of file
    EXPECT_EQ(std::memcmp(back.data(), data.data(), data.size()), 0);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(fd_read_chunked(fd, back.data(), 1000), 1000);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(fd_read_big(fd, back.data(), 40000), 40000);
    EXPECT_EQ(fd_read_big(fd, back.data(), 100), 100);
    ASSERT_EQ(lseek(fd, n - 10, SEEK_SET), n - 10);
    EXPECT_EQ(fd_read_big(fd, back.data(), 50000), 10);
    EXPECT_EQ(fd_read_big(fd, back.data(), 0), 0);
    std::fclose(f);

    EXPECT_EQ(fd_write_all(-1, data.data(), 10), -1);
    EXPECT_EQ(fd_read_all(-1, back.data(), 10), -1);
    EXPECT_EQ(fd_read_big(-1, back.data(), 10), -1);
}

TEST(TextHelpers, StringLists)
{
    StrList *list = str_list_new("tlist");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 16);
    EXPECT_EQ(str_list_add(list, nullptr), 0);
    EXPECT_EQ(str_list_count(list), 0);
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(str_list_add(list, std::to_string(i).c_str()), 0);
    EXPECT_EQ(list->capacity, 32);
    EXPECT_EQ(str_list_count(list), 17);
    EXPECT_STREQ(str_list_get(list, 0), "0");
    EXPECT_STREQ(str_list_get(list, 16), "16");
    EXPECT_EQ(str_list_get(list, 17), nullptr);
    EXPECT_EQ(str_list_get(list, -1), nullptr);
    EXPECT_EQ(str_list_get(nullptr, 0), nullptr);
    EXPECT_EQ(str_list_count(nullptr), 0);
    EXPECT_EQ(str_list_add(nullptr, "x"), 950);

    // The copies are the list's own.
    char text[] = "mine";
    str_list_add(list, text);
    text[0] = 'X';
    EXPECT_STREQ(str_list_get(list, 17), "mine");

    str_list_free(list);
    str_list_free(nullptr);
    EXPECT_EQ(pool_find("tlist", POOL_STRING_LIST), nullptr);

    StrList *a = str_list_new("la");
    StrList *b = str_list_new("lb");
    str_list_add(a, "1");
    str_list_add(b, "2");
    str_list_free_all();
    EXPECT_EQ(pool_find("la", POOL_STRING_LIST), nullptr);
    EXPECT_EQ(pool_find("lb", POOL_STRING_LIST), nullptr);

    pool_test_refuse_allocs(1);
    Capture cap;   // the pool reports its refusal
    EXPECT_EQ(str_list_new("lc"), nullptr);
    pool_test_refuse_allocs(0);
}

TEST(TextHelpers, StrlVariables)
{
    // Variables 1..6: strL, double, strL, str10, strL being loaded, strL.
    StorageType types[6] = {ST_STRL, ST_DOUBLE, ST_STRL, 10, ST_STRL_LOADING, ST_STRL};
    DsaStore store{};
    store.K = 6;
    store.K_strL = 3;
    store.typ = types;
    DsaStore *saved_store = dsa_current;
    dsa_current = &store;

    StrlVarInfo *all = strl_varinfo_range(ST_STRL, 1, 6, true, true);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->count, 3);
    EXPECT_EQ(all->vars[0], 1);
    EXPECT_EQ(all->vars[1], 3);
    EXPECT_EQ(all->vars[2], 6);
    EXPECT_EQ(all->stores[2], &store);
    EXPECT_EQ(all->handles[0], 0u);
    strl_varinfo_free(all);

    StrlVarInfo *part = strl_varinfo_range(ST_STRL, 2, 99, false, false);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->count, 2);
    EXPECT_EQ(part->handles, nullptr);
    EXPECT_EQ(part->stores, nullptr);
    strl_varinfo_free(part);

    StrlVarInfo *loading = strl_varinfo_range(ST_STRL_LOADING, 1, 6, false, false);
    ASSERT_NE(loading, nullptr);
    ASSERT_EQ(loading->count, 1);
    EXPECT_EQ(loading->vars[0], 5);
    strl_varinfo_free(loading);

    // The strL variables of the current variable list, in list order.
    int32_t listed[4] = {6, 2, 1, 4};
    int32_t *saved_vr = cmd_parse.vl_vr;
    const int32_t saved_n = cmd_parse.nvars;
    cmd_parse.vl_vr = listed;
    cmd_parse.nvars = 4;
    StrlVarInfo *from_list = strl_varinfo_new(true, false);
    cmd_parse.vl_vr = saved_vr;
    cmd_parse.nvars = saved_n;
    ASSERT_NE(from_list, nullptr);
    ASSERT_EQ(from_list->count, 2);
    EXPECT_EQ(from_list->vars[0], 6);
    EXPECT_EQ(from_list->vars[1], 1);
    strl_varinfo_free(from_list);
    strl_varinfo_free(nullptr);

    dsa_current = saved_store;
}

TEST(TextHelpers, MoreSwitch)
{
    Capture cap;
    OutputStream *saved_main = main_results_stream;
    main_results_stream = results_stream;
    const uint8_t saved = more_off_flag;
    more_set(0);
    EXPECT_EQ(more_get(), 1);
    more_set_off(1);
    EXPECT_EQ(more_get(), 0);
    EXPECT_EQ(more_off_flag, 1);
    // No change of the recorded value: the stream is left alone.
    main_results_stream->more_on = 1;
    more_set_off(1);
    EXPECT_EQ(more_get(), 1);
    more_set(1);   // applies regardless
    EXPECT_EQ(more_get(), 0);
    more_set_off(0);
    EXPECT_EQ(more_get(), 1);
    more_set(saved);
    main_results_stream = saved_main;
    EXPECT_EQ(more_get(), saved_main ? saved_main->more_on : 0);
}

TEST(TextHelpers, UserName)
{
    char name[USER_NAME_MAX + 1];
    std::memset(name, 'x', sizeof name);
    user_name(name);
    EXPECT_LE(std::strlen(name), static_cast<size_t>(USER_NAME_MAX));
}

TEST(TextHelpers, FunctionNameTests)
{
    struct FnCase {
        const char *name;
        int scalar, multi, matrix;
    };
    const FnCase cases[] = {
        {"abs", 1, 0, 0},   {"sqrt", 1, 0, 0},  {"normprob", 1, 0, 0}, {"invFtail", 1, 0, 0},
        {"recode", 0, 1, 0}, {"irecode", 0, 1, 0}, {"max", 0, 1, 0},   {"round", 0, 1, 0},
        {"trace", 0, 0, 1}, {"issymmetric", 0, 0, 1}, {"diag0cnt", 0, 0, 1},
        {"Abs", 0, 0, 0},   {"ab", 0, 0, 0},    {"", 0, 0, 0},         {"nosuch", 0, 0, 0},
    };
    for (const FnCase &c : cases) {
        EXPECT_EQ(fn_is_function(c.name), c.scalar) << c.name;
        EXPECT_EQ(fn_is_multiarg_function(c.name), c.multi) << c.name;
        EXPECT_EQ(fn_is_matrix_function(c.name), c.matrix) << c.name;
    }
}

TEST(TextHelpers, OutputEntryPoints)
{
    Capture cap;
    out_class = OUT_RESULT;
    enc_out_text("{a}");
    enc_out_tagl("{bf:b}");
    enc_out_error_class();
    EXPECT_EQ(out_class, OUT_ERROR);
    out_newline();
    EXPECT_EQ(cap.lines().at(0), "{a}b");
}

}  // namespace
