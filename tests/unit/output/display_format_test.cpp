// Display-format grammar: validity by mode, the parsed fields, the kinds and
// the derived texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/expr/date_format.h"
#include "engine/output/display_format.h"

namespace {

struct ValidityCase {
    const char *fmt;
    int mode;
    int valid;  // 1 valid, 0 invalid
};

const ValidityCase kValidity[] = {
    {"%9.0g", 3, 1},          {"%-9.0g", 3, 1},        {"%10.2fc", 3, 1},
    {"%9,2f", 3, 1},          {"%12.4e", 3, 1},        {"%1.0f", 3, 1},
    {"%2045s", 3, 1},         {"%~20s", 3, 1},         {"%21x", 3, 1},
    {"%-21x", 3, 1},          {"%16L", 3, 1},          {"%16H", 3, 1},
    {"%8L", 3, 1},            {"%8H", 3, 1},           {"%td", 3, 1},
    {"%-tcDD/NN/CCYY", 3, 1}, {"%01s", 3, 1},          {"%0009.0g", 3, 1},
    {"%9.8f", 3, 1},          {"%1.0g", 3, 1},         {"%9.0gc", 3, 1},
    {"%9.2fc", 3, 1},         {"%9,2fc", 3, 1},        {"%10,3f", 3, 1},
    {"%-12.2fc", 3, 1},       {"%tg", 3, 1},           {"%d", 3, 1},
    {"%-d", 3, 1},            {"%~td", 3, 1},          {"%9.0g", 0, 1},
    {"%9s", 0, 1},
    {"%9g", 3, 0},            {"%9.9f", 3, 0},         {"%~9.2f", 3, 0},
    {"%20x", 3, 0},           {"%12H", 3, 0},          {"%0.0g", 3, 0},
    {"%2046s", 3, 0},         {"%02046s", 3, 0},       {"%00009.0g", 3, 0},
    {"%9.2ec", 3, 0},         {"9.0g", 3, 0},          {"%s", 3, 0},
    {"%9.2fcx", 3, 0},        {"%21.0x", 3, 0},        {"%9.2z", 3, 0},
    {"", 3, 0},               {"%", 3, 0},             {"%~12.0g", 3, 0},
    {"%~12.0g", 1, 0},        {"%~12.0g", 2, 0},       {"%9.00000f", 3, 0},
    {"%9.2", 3, 0},           {"%9.2f ", 3, 0},        {"%21xx", 3, 0},
    {"%16Hx", 3, 0},          {"%-9sx", 3, 0},         {"%tdX", 3, 0},
    {"%t", 3, 0},             {"%tgCCYY", 3, 0},       {"%tc0123", 3, 0},
    {"%-tbcal", 3, 0},        {"%tbnull", 3, 0},       {"%tb", 3, 0},
    // Modes: 1 numeric only, 2 string only; 11..13 act as 1..3.
    {"%~12s", 2, 1},          {"%~12s", 3, 1},         {"%~12s", 1, 0},
    {"%9s", 1, 0},            {"%9s", 11, 0},          {"%9s", 12, 1},
    {"%9.0g", 2, 0},          {"%9.0g", 12, 0},        {"%9.0g", 11, 1},
    {"%9.0g", 13, 1},         {"%td", 2, 0},           {"%td", 1, 1},
    {"%21x", 2, 0},           {"%16H", 1, 1},
};

TEST(FmtParse, ValidityTable) {
    for (const ValidityCase &c : kValidity) {
        EXPECT_EQ(fmt_parse(c.fmt, c.mode, nullptr), c.valid ? 0 : 1)
            << "\"" << c.fmt << "\" mode " << c.mode;
    }
}

TEST(FmtParse, TextsOver56CharactersAreInvalid) {
    std::string s56 = "%td";
    for (int i = 0; i < 7; ++i) s56 += "DAYNAME";
    s56 += "CCYY";
    ASSERT_EQ(s56.size(), 56u);
    EXPECT_EQ(fmt_parse(s56.c_str(), 3, nullptr), 0);
    std::string s57 = s56 + "+";
    FmtDateInfo info;
    EXPECT_EQ(fmt_date_parse(&info, s57.c_str()), 0);
    EXPECT_EQ(fmt_parse(s57.c_str(), 3, nullptr), 1);
    std::string g57 = "%9.0g" + std::string(52, ' ');
    EXPECT_EQ(fmt_parse(g57.c_str(), 3, nullptr), 1);
    EXPECT_EQ(fmt_parse(nullptr, 3, nullptr), 1);
}

struct FieldCase {
    const char *fmt;
    int just, width, decimals;
    char fclass, letter, date_unit, comma;
    int decimal_comma;
};

const FieldCase kFields[] = {
    {"%9.0g", 1, 9, 0, 'g', 'g', 0, ' ', 0},
    {"%-12.2fc", -1, 12, 2, 'f', 'f', 0, 'c', 0},
    {"%9,2fc", 1, 9, 2, 'f', 'f', 0, 'c', 1},
    {"%12.4e", 1, 12, 4, 'g', 'e', 0, ' ', 0},
    {"%~20s", 0, 20, 0, 's', 's', 0, ' ', 0},
    {"%-21x", -1, 21, 0, 'g', 'x', 0, ' ', 0},
    {"%8L", 1, 8, 0, 'g', 'L', 0, ' ', 0},
    {"%0009.0g", 1, 9, 0, 'g', 'g', 0, ' ', 0},
    {"%td", 1, 9, 0, 'g', 't', 'd', ' ', 0},
    {"%~td", 1, 9, 0, 'g', 't', 'd', ' ', 0},
    {"%-tcDD/NN/CCYY", -1, 10, 0, 'g', 't', 'c', ' ', 0},
    {"%d", 1, 9, 0, 'g', 't', 'd', ' ', 0},
};

TEST(FmtParse, FillsTheRecord) {
    for (const FieldCase &c : kFields) {
        FmtSpec s;
        ASSERT_EQ(fmt_parse(c.fmt, 3, &s), 0) << c.fmt;
        EXPECT_EQ(s.bcal, nullptr) << c.fmt;
        EXPECT_EQ(s.just, c.just) << c.fmt;
        EXPECT_EQ(s.width, c.width) << c.fmt;
        EXPECT_EQ(s.decimals, c.decimals) << c.fmt;
        EXPECT_EQ(s.fclass, c.fclass) << c.fmt;
        EXPECT_EQ(s.letter, c.letter) << c.fmt;
        EXPECT_EQ(s.date_unit, c.date_unit) << c.fmt;
        EXPECT_EQ(s.comma, c.comma) << c.fmt;
        EXPECT_EQ(s.decimal_comma, c.decimal_comma) << c.fmt;
    }
}

TEST(FmtParse, RejectedTextLeavesClearedFlags) {
    FmtSpec s;
    s.comma = 'c';
    s.decimal_comma = 1;
    s.bcal = reinterpret_cast<const BusinessCalendar *>(&s);
    EXPECT_EQ(fmt_parse("%9.2ec", 3, &s), 1);
    EXPECT_EQ(s.bcal, nullptr);
    EXPECT_EQ(s.comma, ' ');
    EXPECT_EQ(s.decimal_comma, 0);
}

TEST(FmtWidth, ValidAndInvalid) {
    EXPECT_EQ(fmt_width("%-12.2f"), 12);
    EXPECT_EQ(fmt_width("%9.2z"), -1);
    EXPECT_EQ(fmt_width("%2045s"), 2045);
    EXPECT_EQ(fmt_width("%~20s"), 20);
    EXPECT_EQ(fmt_width(nullptr), -1);
}

struct DateWidthCase {
    const char *fmt;
    int width;  // -1 invalid
};

const DateWidthCase kDateWidths[] = {
    {"%td", 9},           {"%tb", -1},          {"%tbmycal", 9},
    {"%tbmycal:CCYY", 4}, {"%tc", 18},          {"%tC", 18},
    {"%tw", 7},           {"%tm", 7},           {"%tq", 6},
    {"%th", 6},           {"%ty", 4},           {"%tg", 9},
    {"%d", 9},            {"%tdDD/NN/CCYY", 10}, {"%tdMonth_dd,_CCYY", 18},
    {"%td_d", 3},         {"%tdDa", 3},         {"%tc05", 9},
    {"%tc099", 79},       {"%tc012", 12},       {"%tcHH:MM:SS.ss", 11},
    {"%tchh:MM_am", 8},   {"%tcHh:MM_A.M.", 10}, {"%tdDAYNAME", 9},
    {"%dDmY", 7},         {"%td!X", 1},         {"%td+CCYY", 4},
    {"%tgCCYY", -1},      {"%tdX", -1},         {"%t", -1},
    {"%tc0123", -1},      {"%tc0", -1},         {"%td!", -1},
    {"%tx", -1},          {"%tbabcdefghijk", -1}, {"%tb1cal", -1},
};

TEST(FmtWidth, DateFormatsAndLayouts) {
    for (const DateWidthCase &c : kDateWidths) EXPECT_EQ(fmt_width(c.fmt), c.width) << c.fmt;
}

TEST(FmtDateParse, CodeLimit) {
    FmtDateInfo info;
    std::string q79 = "%tq" + std::string(79, 'q');
    ASSERT_EQ(fmt_date_parse(&info, q79.c_str()), 0);
    EXPECT_EQ(info.width, 79);
    std::string q80 = "%tq" + std::string(80, 'q');
    EXPECT_EQ(fmt_date_parse(&info, q80.c_str()), 1);
    // A literal takes two code bytes.
    std::string lit = "%td" + std::string(40, '/');
    EXPECT_EQ(fmt_date_parse(&info, lit.c_str()), 1);
    std::string lit39 = "%td" + std::string(39, '/');
    EXPECT_EQ(fmt_date_parse(&info, lit39.c_str()), 0);
}

struct KindCase {
    const char *fmt;
    int kind;
};

const KindCase kKinds[] = {
    {"%tg", 0},  {"%9,2fc", 2}, {"%9.2f", 2},  {"%-9.0gc", 3}, {"%9.0g", 3},
    {"%9.2e", 4}, {"%~9s", 1},  {"%9s", 1},    {"%tC", 5},     {"%tc", 6},
    {"%td", 7},  {"%d", 7},     {"%-dDmY", 7}, {"%tw", 8},     {"%tm", 9},
    {"%tq", 10}, {"%th", 11},   {"%ty", 12},   {"%tbcal", 13}, {"%-tdDD", 7},
    {"%21x", 0}, {"%8H", 0},    {"%", 0},      {"9.0g", 0},    {"", 0},
    {"%9.2ec", 0},
};

TEST(FmtKind, ByText) {
    for (const KindCase &c : kKinds) EXPECT_EQ(fmt_kind(c.fmt), c.kind) << c.fmt;
    EXPECT_EQ(fmt_kind(nullptr), 0);
}

TEST(FmtIsDate, ByText) {
    EXPECT_EQ(fmt_is_date("%td"), 1);
    EXPECT_EQ(fmt_is_date("%-tcHH"), 1);
    EXPECT_EQ(fmt_is_date("%tC"), 1);
    EXPECT_EQ(fmt_is_date("%tbcal"), 1);
    EXPECT_EQ(fmt_is_date("%d"), 1);
    EXPECT_EQ(fmt_is_date("%-d"), 1);
    EXPECT_EQ(fmt_is_date("%tg"), 0);
    EXPECT_EQ(fmt_is_date("%t"), 0);
    EXPECT_EQ(fmt_is_date("%9.0g"), 0);
    EXPECT_EQ(fmt_is_date(nullptr), 0);
}

TEST(FmtBcalName, CopiesAndCuts) {
    char fmt[] = "%tbmycal:DD";
    char out[FMT_SLOT_SIZE] = "old";
    EXPECT_STREQ(fmt_bcal_name(fmt, out), "mycal");
    EXPECT_STREQ(fmt, "%tbmycal");
    char left[] = "%-tbnyse";
    EXPECT_STREQ(fmt_bcal_name(left, out), "nyse");
    char other[] = "%td";
    char keep[FMT_SLOT_SIZE] = "keep";
    EXPECT_STREQ(fmt_bcal_name(other, keep), "keep");
    char small[4];
    char longname[] = "%tbabcdefgh";
    EXPECT_STREQ(fmt_bcal_name(longname, small, sizeof small), "abc");
}

struct PrintfFormCase {
    const char *fmt;
    const char *out;
};

const PrintfFormCase kPrintfForms[] = {
    {"%10,3f", "%10.3f"},    {"%9,2fc", "%9.2fc"},  {"%-9s", "%9s"},
    {"%~20s", "%20s"},       {"%9.0g", "%9.0g"},    {"%9s", "%9s"},
    {"%21x", "%21x"},        {"%8H", "%8H"},        {"%td", "%td"},
    {"%-tdDD/NN", "%tdDD/NN"}, {"%~td", "%td"},     {"%-9.2fc", "%9.2f"},
    {"%9.0gc", "%9.0g"},     {"%-21x", "%21.0x"},   {"%-12.3e", "%12.3e"},
    {"%9.2ec", "%9.0g"},     {"junk", "%9.0g"},
};

TEST(FmtPrintfForm, Rules) {
    for (const PrintfFormCase &c : kPrintfForms) {
        char out[FMT_SLOT_SIZE];
        EXPECT_STREQ(fmt_printf_form(out, c.fmt), c.out) << c.fmt;
    }
}

}  // namespace
