// Time-series operator prefixes: parsing, canonical text, sharing.
#include "tests/unit/syntax/syntax_fixture.h"

#include "engine/data/storage_type.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/tsop.h"

using syntax_test::SyntaxTest;

class TsopTest : public SyntaxTest {};

TEST_F(TsopTest, PrefixesAndTheirText) {
    struct Case {
        const char *prefix;
        int rc;
        const char *text;
        const char *output;
    };
    const Case cases[] = {
        {"L2D", 0, "L2D", ""},
        {"l2d", 0, "L2D", ""},
        {"L.", 0, "L", ""},
        {"L1", 0, "L", ""},
        {"F", 0, "F", ""},
        {"F3", 0, "F3", ""},
        {"LF", 0, "", ""},
        {"D0", 0, "", ""},
        {"L-1", 0, "F", ""},
        {"S0S12", 0, "S12", ""},
        {"S12S4", 0, "S4S12", ""},
        {"SS", 0, "SS", ""},
        {"D2D", 0, "D3", ""},
        {"D20D20", 0, "D40", ""},
        {"L2DS12", 0, "L2DS12", ""},
        {"", 0, "", ""},
        {"D21", 198, "", "D21:  operator invalid:  D20 is maximum allowed difference"},
        {"D-1", 198, "", "D-1:  operator invalid"},
        {"Q", 198, "", "Q:  operator invalid"},
        {"L-", 198, "", "L-:  operator invalid"},
        {"SSSSSSSSS", 1000, "", "SSSSSSSSS:  operator too long"},
        {"L1000000000S1000000000", 1000, "", "L1000000000S1000000000:  operator too long"},
        {"b", 101, "", "factor variables not allowed"},
        {"I", 101, "", "factor variables not allowed"},
        {"o", 101, "", "o. operator not allowed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        out.clear();
        TsOp op;
        EXPECT_EQ(tsop_parse(&op, c.prefix), c.rc);
        if (c.rc == 0) {
            EXPECT_STREQ(tsop_format(&op, false), c.text);
        }
        EXPECT_EQ(output(), c.output);
    }
    TsOp op;
    ASSERT_EQ(tsop_parse(&op, "S12S4"), 0);
    EXPECT_EQ(op.nseasonal, 2);
    EXPECT_EQ(op.seasonal[0], 4);
    EXPECT_STREQ(tsop_format(&op, true), "S4S12.");
}

TEST_F(TsopTest, SilentWhileInternal) {
    internal_op = 1;
    TsOp op;
    EXPECT_EQ(tsop_parse(&op, "Q"), 1);
    EXPECT_EQ(tsop_parse(&op, "b"), 1);
    internal_op = 0;
    EXPECT_EQ(output(), "");
}

TEST_F(TsopTest, IdenticalOperatorsShareOneRecord) {
    make_data({"a", "b"});
    cmd_parse.nvars = 3;
    cmd_parse.ntsops = 0;
    for (int i = 0; i < 3; ++i) cmd_parse.vl_vr[i] = 1 + i % 2;
    TsOp l1, l2;
    tsop_parse(&l1, "L");
    tsop_parse(&l2, "L");
    ASSERT_EQ(parse_add_tsop(&cmd_parse, &l1, 0), 0);
    ASSERT_EQ(parse_add_tsop(&cmd_parse, &l2, 1), 0);
    ASSERT_EQ(parse_add_tsop(&cmd_parse, nullptr, 2), 0);
    EXPECT_EQ(cmd_parse.ntsops, 1);
    EXPECT_EQ(cmd_parse.vl_rcp[0].op, cmd_parse.vl_rcp[1].op);
    EXPECT_EQ(cmd_parse.vl_rcp[2].op, nullptr);
    EXPECT_EQ(parse_var_index(&cmd_parse, 1), 2);
    EXPECT_STREQ(varlist_entry_name(0), "L.a");
    EXPECT_STREQ(varlist_entry_name(2), "a");
    cmd_parse.nvars = 0;
    cmd_parse.ntsops = 0;
}

TEST_F(TsopTest, TooManyDistinctOperators) {
    make_data({"a"});
    cmd_parse.ntsops = 0;
    cmd_parse.vl_vr[0] = 1;
    for (int k = 1; k <= 100; ++k) {
        TsOp op{};
        op.lag = k;
        ASSERT_EQ(parse_add_tsop(&cmd_parse, &op, 0), 0);
    }
    TsOp op{};
    op.lag = 101;
    EXPECT_EQ(parse_add_tsop(&cmd_parse, &op, 0), 1000);
    EXPECT_EQ(output(), "too many time-series operators");
    cmd_parse.ntsops = 0;
}

TEST(TsopStorage, DifferencesWidenIntegers) {
    TsOp d{}, l{};
    d.order = 1;
    l.lag = 1;
    EXPECT_EQ(tsop_storage_type(ST_BYTE, &d), ST_FLOAT);
    EXPECT_EQ(tsop_storage_type(ST_INT, &d), ST_FLOAT);
    EXPECT_EQ(tsop_storage_type(ST_LONG, &d), ST_DOUBLE);
    EXPECT_EQ(tsop_storage_type(ST_DOUBLE, &d), ST_DOUBLE);
    EXPECT_EQ(tsop_storage_type(ST_BYTE, &l), ST_BYTE);
}
