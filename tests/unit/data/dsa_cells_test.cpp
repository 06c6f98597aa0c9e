// Storage types and cell access: every numeric type with its missing codes,
// values out of range, strings and strL cells.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/system/numeric_limits.h"

namespace {

const double DOT = MissingValue::DOUBLE_DOT;
double mv(char letter) { return MissingValue::of_double(letter - 'a' + 1); }

// Same double, bit for bit (missing values compare by their codes).
::testing::AssertionResult same_bits(double a, double b) {
    if (std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << a << " vs " << b;
}

class CellTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    void SetUp() override {
        s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
    }
    void TearDown() override { dsa_destroy(s); }
    int add(StorageType t, const char *name) {
        EXPECT_EQ(dsa_add_var(s, t, name), 0);
        return static_cast<int>(s->K);
    }
};

TEST(StorageType, NamesWidthsAndWords) {
    struct Case {
        StorageType t;
        const char *name;
        int width;
    };
    const Case cases[] = {
        {ST_DOUBLE, "double", 8}, {ST_FLOAT, "float", 4},        {ST_LONG, "long", 4},
        {ST_INT, "int", 2},       {ST_BYTE, "byte", 1},          {ST_STRL, "strL", 8},
        {ST_STRL_LOADING, "strL", 8}, {ST_LEGACY_INT, "int", 2}, {12, "str12", 12},
        {2045, "str2045", 2045},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(vartype_name(c.t), c.name);
        EXPECT_EQ(vartype_width(c.t), c.width);
    }
    struct Word {
        const char *word;
        StorageType t;
    };
    const Word words[] = {
        {"byte", 65530}, {"int", 65529}, {"long", 65528}, {"float", 65527}, {"double", 65526},
        {"strL", 32767}, {"str1", 1},    {"str2045", 2045}, {"str 7", 7},   {"str2046", 0},
        {"str0", 0},     {"strx", 0},    {"str", 0},      {"Byte", 0},      {"strl", 0},
        {"str12x", 0},   {"", 0},
    };
    for (const Word &w : words) EXPECT_EQ(vartype_from_name(w.word), w.t) << w.word;
    EXPECT_EQ(vartype_modernize(ST_LEGACY_BYTE), ST_BYTE);
    EXPECT_EQ(vartype_modernize(ST_LEGACY_DOUBLE), ST_DOUBLE);
    EXPECT_EQ(vartype_modernize(ST_STRL), ST_STRL);
}

TEST_F(CellTest, NumbersAndMissingCodesByType) {
    struct Case {
        StorageType t;
        double in;
        double raw;    // what dsa_set_num reports as stored
        double back;   // what dsa_get_num reads
    };
    const double FDOT = MissingValue::FLOAT_DOT;
    const Case cases[] = {
        // byte: valid -127..100, "." 101, ".a".. ".z" 102..127
        {ST_BYTE, 100.9, 100, 100},        {ST_BYTE, -127, -127, -127},
        {ST_BYTE, 101, 101, DOT},          {ST_BYTE, -128, 101, DOT},
        {ST_BYTE, 1e10, 101, DOT},         {ST_BYTE, -0.5, 0, 0},
        {ST_BYTE, DOT, 101, DOT},          {ST_BYTE, mv('b'), 103, mv('b')},
        {ST_BYTE, mv('z'), 127, mv('z')},  {ST_BYTE, NAN, 101, DOT},
        {ST_BYTE, INFINITY, 101, DOT},
        // int: valid -32767..32740, "." 32741
        {ST_INT, 1e10, 32741, DOT},        {ST_INT, -32768, 32741, DOT},
        {ST_INT, 32740, 32740, 32740},     {ST_INT, 32741, 32741, DOT},
        {ST_INT, -32767.9, -32767, -32767}, {ST_INT, mv('a'), 32742, mv('a')},
        {ST_INT, mv('z'), 32767, mv('z')},
        // long: valid -2147483647..2147483620, "." 2147483621
        {ST_LONG, -0.5, 0, 0},             {ST_LONG, 2147483620, 2147483620, 2147483620},
        {ST_LONG, 2147483621, 2147483621, DOT}, {ST_LONG, -2147483647, -2147483647, -2147483647},
        {ST_LONG, -2147483648.0, 2147483621, DOT}, {ST_LONG, 1e300, 2147483621, DOT},
        {ST_LONG, mv('b'), 2147483623, mv('b')}, {ST_LONG, mv('z'), 2147483647, mv('z')},
        // float: "." 2^127, codes in the mantissa
        {ST_FLOAT, 1.5, 1.5, 1.5},         {ST_FLOAT, 1e-40, 0, 0},
        {ST_FLOAT, 3e38, FDOT, DOT},       {ST_FLOAT, -3e38, FDOT, DOT},
        {ST_FLOAT, DOT, FDOT, DOT},        {ST_FLOAT, mv('b'), MissingValue::of_float(2), mv('b')},
        {ST_FLOAT, 0.1, static_cast<float>(0.1), static_cast<float>(0.1)},
        // double: as given
        {ST_DOUBLE, 0.1, 0.1, 0.1},        {ST_DOUBLE, mv('z'), mv('z'), mv('z')},
        {ST_DOUBLE, -8.98846567431158e307, -8.98846567431158e307, -8.98846567431158e307},
        // legacy types: one missing value each
        {ST_LEGACY_INT, mv('b'), 32767, DOT}, {ST_LEGACY_INT, 40000, 32767, DOT},
        {ST_LEGACY_INT, 32766, 32766, 32766}, {ST_LEGACY_BYTE, 127, 127, DOT},
        {ST_LEGACY_BYTE, 126, 126, 126},   {ST_LEGACY_LONG, DOT, 2147483647, DOT},
        {ST_LEGACY_LONG, 2147483646, 2147483646, 2147483646},
        {ST_LEGACY_FLOAT, 1e38, FDOT, DOT}, {ST_LEGACY_FLOAT, 1e-37, 0, 0},
        {ST_LEGACY_FLOAT, 2.5, 2.5, 2.5},  {ST_LEGACY_DOUBLE, mv('c'), mv('c'), DOT},
    };
    int vars[8] = {};
    const StorageType types[] = {ST_BYTE, ST_INT, ST_LONG, ST_FLOAT, ST_DOUBLE,
                                 ST_LEGACY_INT, ST_LEGACY_BYTE, ST_LEGACY_LONG};
    for (int k = 0; k < 8; k++) vars[k] = add(types[k], ("v" + std::to_string(k)).c_str());
    int lf = add(ST_LEGACY_FLOAT, "lf");
    int ld = add(ST_LEGACY_DOUBLE, "ld");
    ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
    for (const Case &c : cases) {
        int v = c.t == ST_LEGACY_FLOAT ? lf : c.t == ST_LEGACY_DOUBLE ? ld : 0;
        for (int k = 0; k < 8 && !v; k++)
            if (types[k] == c.t) v = vars[k];
        double raw = dsa_set_num(s, v, 2, c.in);
        EXPECT_TRUE(same_bits(raw, c.raw)) << vartype_name(c.t) << " " << c.in;
        EXPECT_TRUE(same_bits(dsa_get_num(s, v, 2), c.back)) << vartype_name(c.t) << " " << c.in;
        // The neighbouring observation is untouched.
        EXPECT_TRUE(same_bits(dsa_get_num(s, v, 1), DOT));
    }
    // Raw codes as the cells hold them.
    dsa_set_num(s, vars[0], 1, mv('a'));
    EXPECT_EQ(dsa_get_byte(s, vars[0], 1), 102);
    dsa_set_num(s, vars[2], 1, DOT);
    EXPECT_EQ(dsa_get_i32(s, vars[2], 1), 2147483621);
    dsa_set_num(s, vars[3], 1, mv('a'));
    EXPECT_EQ(static_cast<uint32_t>(dsa_get_i32(s, vars[3], 1)), 0x7F000800u);
}

TEST_F(CellTest, StringCells) {
    int s3 = add(3, "s3");
    int s10 = add(10, "s10");
    int x = add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, 1, true), 0);
    char buf[ST_STR_MAX + 1];
    EXPECT_STREQ(dsa_get_str(s, s3, 1, buf), "");
    dsa_set_str(s, s3, 1, "abc");
    EXPECT_EQ(std::memcmp(dsa_cell_ptr(s, s3, 1), "abc", 3), 0);
    EXPECT_EQ(dsa_cell_ptr(s, s10, 1)[0], '\0');   // no NUL spilled into the next cell
    EXPECT_STREQ(dsa_get_str(s, s3, 1, buf), "abc");
    dsa_set_str(s, s3, 1, "toolong");
    EXPECT_STREQ(dsa_get_str(s, s3, 1, buf), "too");
    dsa_set_str(s, s10, 1, "hi");
    EXPECT_STREQ(dsa_get_str(s, s10, 1, buf), "hi");
    EXPECT_STREQ(dsa_get_str_n(s, s10, 1, buf, 1), "h");
    EXPECT_TRUE(same_bits(dsa_get_num(s, s10, 1), DOT));
    EXPECT_EQ(dsa_set_num(s, s10, 1, 5), s->typ[s10 - 1]);
    EXPECT_STREQ(dsa_get_str(s, s10, 1, buf), "hi");
    dsa_set_num(s, x, 1, 3);
    dsa_set_str(s, x, 1, "zz");
    EXPECT_EQ(dsa_get_num(s, x, 1), 3);
    EXPECT_STREQ(dsa_get_str(s, x, 1, buf), "");
    EXPECT_EQ(dsa_set_string_bytes(s, s10, 1, GSO_BINARY, 4, "ab\0c"), 0);
    EXPECT_STREQ(dsa_get_str(s, s10, 1, buf), "ab");
}

TEST_F(CellTest, StrlCellsHoldValuesAndReleaseThem) {
    int l = add(ST_STRL, "l");
    ASSERT_EQ(dsa_add_obs(s, 3, false), 0);
    EXPECT_EQ(s->K_strL, 1u);
    for (int i = 1; i <= 3; i++) EXPECT_EQ(dsa_get_strl_ref(s, l, i), nullptr);
    uint32_t blobs0 = strl_n_blobs, bytes0 = strl_bytes;
    std::string long_text(3000, 'w');
    ASSERT_EQ(dsa_set_string_bytes(s, l, 2, GSO_TEXT, static_cast<int>(long_text.size()) + 1,
                                   long_text.c_str()),
              0);
    EXPECT_EQ(strl_n_blobs, blobs0 + 1);
    EXPECT_EQ(strl_bytes, bytes0 + 8 + 3001);
    char buf[ST_STR_MAX + 1];
    EXPECT_EQ(std::strlen(dsa_get_str(s, l, 2, buf)), static_cast<size_t>(ST_STR_MAX));
    EXPECT_TRUE(same_bits(dsa_get_num(s, l, 2), DOT));

    // An empty text leaves the cell null.
    ASSERT_EQ(dsa_set_string_bytes(s, l, 1, GSO_TEXT, 1, ""), 0);
    EXPECT_EQ(dsa_get_strl_ref(s, l, 1), nullptr);
    EXPECT_STREQ(dsa_get_str(s, l, 1, buf), "");

    // Shared values are copied on write.
    ASSERT_EQ(strl_share_cells(s, l, 3, l, 2), 0);
    Dsablob *b2 = dsa_get_strl_ref(s, l, 2);
    EXPECT_EQ(dsa_get_strl_ref(s, l, 3)->igso, b2->igso);
    EXPECT_EQ(b2->igso->linkcnt, 2u);
    ASSERT_EQ(dsa_set_string_bytes(s, l, 3, GSO_TEXT, 4, "new"), 0);
    EXPECT_STREQ(dsa_get_str(s, l, 3, buf), "new");
    EXPECT_EQ(std::strlen(dsa_get_str(s, l, 2, buf)), static_cast<size_t>(ST_STR_MAX));
    EXPECT_EQ(b2->igso->linkcnt, 1u);

    dsa_truncate_vars(s, 0);
    EXPECT_EQ(s->K, 0u);
    EXPECT_EQ(s->K_strL, 0u);
    EXPECT_EQ(strl_n_blobs, blobs0);
    EXPECT_EQ(strl_bytes, bytes0);
}

TEST_F(CellTest, RowsCopyAndSwap) {
    int x = add(ST_INT, "x");
    int t = add(4, "t");
    ASSERT_EQ(dsa_add_obs(s, 3, true), 0);
    for (int i = 1; i <= 3; i++) {
        dsa_set_num(s, x, i, i * 10);
        dsa_set_str(s, t, i, std::to_string(i).c_str());
    }
    dsa_swap_obs(s, 1, 3);
    char buf[8];
    EXPECT_EQ(dsa_get_num(s, x, 1), 30);
    EXPECT_EQ(dsa_get_num(s, x, 3), 10);
    EXPECT_STREQ(dsa_get_str(s, t, 3, buf), "1");
    EXPECT_EQ(dsa_get_num(s, x, 0), 10);   // row 0 holds the old row 1
    dsa_copy_obs(s, 2, 1);
    EXPECT_EQ(dsa_get_num(s, x, 2), 30);
    dsa_lower_N(s, 1);
    EXPECT_EQ(dsa_N(s), 1);
    dsa_lower_N(s, 5);
    EXPECT_EQ(dsa_N(s), 1);
}

}  // namespace
