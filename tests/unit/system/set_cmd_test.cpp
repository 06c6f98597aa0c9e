// The set command run in-process: which option an abbreviation selects, and
// what the handlers store.
#include "engine/system/set_cmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/terminal_keys.h"

namespace {

class SetCommand : public testing::Test {
protected:
    std::string line;
    void SetUp() override {
        // The record's tables are made once per process.
        static const int started = cmd_parse_startup();
        ASSERT_EQ(started, 0);
    }
    int set(const char *args) {
        line = args;
        tok_init(&cmd_tok, line.c_str());
        parse_record_reset_specs(&cmd_parse);
        return set_cmd(0);
    }
};

TEST_F(SetCommand, AbbreviationsSelectTheFirstMatchingRow) {
    const int saved_textsize = textsize_setting;
    const int saved_cache = tolvacache;
    EXPECT_EQ(set("te 50"), 0);
    EXPECT_EQ(textsize_setting, 50);
    EXPECT_EQ(set("tolva 300"), 0);
    EXPECT_EQ(tolvacache, 300);
    EXPECT_EQ(set("t 5"), 199);
    EXPECT_EQ(set("tolval on"), 199);
    EXPECT_EQ(set("Varabbrev on"), 199);
    EXPECT_EQ(set("9 on"), 199);
    // lo is the old log form only under version 6.
    EXPECT_EQ(set("lo linesize 80"), 199);
    const int16_t v = version_in_force;
    version_in_force = 600;
    EXPECT_EQ(set("lo linesize 80"), 0);
    EXPECT_EQ(linesize, 80);
    EXPECT_EQ(set("display l 79"), 0);
    EXPECT_EQ(linesize, 79);
    EXPECT_EQ(set("ANSI on"), 0);
    version_in_force = v;
    EXPECT_EQ(set("ANSI on"), 199);
    textsize_setting = saved_textsize;
    tolvacache = saved_cache;
}

TEST_F(SetCommand, HandlersStoreWhatTheyAccept) {
    EXPECT_EQ(set("varabbrev off"), 0);
    EXPECT_EQ(varabbrev, 0);
    EXPECT_EQ(set("varabbrev on, permanently foo"), 198);
    EXPECT_EQ(varabbrev, 0);
    EXPECT_EQ(set("varabbrev on"), 0);
    EXPECT_EQ(varabbrev, 1);

    EXPECT_EQ(set("fvwrap -3"), 0);
    EXPECT_EQ(fvwrap, 1);
    // fvwrap is stored before its options are read.
    EXPECT_EQ(set("fvwrap 4, foo"), 198);
    EXPECT_EQ(fvwrap, 4);
    fvwrap = 1;

    struct Seed {
        const char *args;
        int stored;
    };
    for (const Seed &s : {Seed{"seed0 0", 1001}, Seed{"seed0 -8", 9}, Seed{"seed0 7", 7}}) {
        EXPECT_EQ(set(s.args), 0);
        EXPECT_EQ(seed0_value, s.stored) << s.args;
    }

    EXPECT_EQ(set("more 20"), 0);
    EXPECT_EQ(more_flag, 20);
    EXPECT_EQ(set("more 20, permanently"), 198);
    EXPECT_EQ(set("more on"), 0);
    EXPECT_EQ(more_flag, 0);

    EXPECT_EQ(set("dp com"), 0);
    EXPECT_EQ(set("dp co"), 198);
    EXPECT_EQ(set("dp period"), 0);
    EXPECT_EQ(set("output e"), 0);
    EXPECT_EQ(output_setting, 3);
    EXPECT_EQ(set("output proc"), 0);

    EXPECT_EQ(set("showbaselevels all"), 0);
    EXPECT_STREQ(showbaselevels, "all");
    EXPECT_EQ(set("showbaselevels"), 0);
    EXPECT_STREQ(showbaselevels, "");
}

TEST_F(SetCommand, TextSettings) {
    EXPECT_EQ(set("tolvalibs \"  lib1 lib2  \""), 0);
    EXPECT_EQ(tolvalibs, "lib1 lib2");
    EXPECT_EQ(set("tolvalibs `\"lib3\"'"), 0);
    EXPECT_EQ(tolvalibs, "lib3");
    EXPECT_EQ(set("tolvalibs lib1"), 198);
    EXPECT_EQ(set("tolvalibs \"\" x"), 198);
    EXPECT_EQ(tolvalibs, "lib3");
    EXPECT_EQ(set("tolvalibs \"\""), 0);
    EXPECT_EQ(tolvalibs, "");

    EXPECT_EQ(set("cformat %9,2f"), 0);
    EXPECT_STREQ(cformat, "%9,2f");
    EXPECT_EQ(set("cformat"), 0);
    EXPECT_STREQ(cformat, "");

    prefix_setting.clear();
    EXPECT_EQ(set("prefix svy"), 0);
    EXPECT_EQ(set("prefix bayes"), 0);
    EXPECT_EQ(prefix_setting, "svy bayes");
    prefix_setting.clear();

    EXPECT_EQ(set("locale_functions DE_de"), 0);
    char name[LOCALE_FUNCTIONS_MAX + 1];
    EXPECT_STREQ(locale_functions_get(name), "de_de");
    locale_functions_set("");
}

TEST_F(SetCommand, TraceDepthKeepsItsDistanceFromTheBase) {
    const int saved_depth = exec_depth, saved_base = trace_base;
    exec_depth = 2;
    trace_base = 2;
    EXPECT_EQ(set("tracedepth 3"), 0);
    EXPECT_EQ(trace_base + tracedepth, 5);
    exec_depth = 4;
    EXPECT_EQ(set("trace off"), 0);
    EXPECT_EQ(trace_base + tracedepth, 7);
    EXPECT_EQ(tracedepth, 3);
    EXPECT_EQ(set("tracedepth 0"), 198);
    EXPECT_EQ(set("tracehilite foo, word"), 0);
    EXPECT_STREQ(tracehilite, "foo");
    EXPECT_EQ(tracehilite_word, 1);
    EXPECT_EQ(set("tracehilite"), 0);
    EXPECT_STREQ(tracehilite, "");
    tracedepth = TRACEDEPTH_DEFAULT;
    exec_depth = saved_depth;
    trace_base = saved_base;
    tracehilite_word = 0;
}

TEST_F(SetCommand, ObservationsGrowAndCutTheSortOrder) {
    DsaStore *saved = dsa_current;
    DsaStore *s = dsa_create(true, false);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(dsa_restart(s), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "a"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "b"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "c"), 0);
    EXPECT_EQ(set("obs 2"), 0);
    EXPECT_EQ(cur_N, 2);
    dsa_set_num(s, 1, 2, 1.0);
    dsa_set_num(s, 2, 2, MissingValue::of_double(1));  // .a
    dsa_set_num(s, 3, 2, system_missing);
    ASSERT_NE(s->srt, nullptr);
    // Sorted by c, b, a: b's last value is .a, so b and a no longer sort.
    s->srt[0] = 3;
    s->srt[1] = 2;
    s->srt[2] = 1;
    s->srt[3] = 0;
    EXPECT_EQ(set("obs 1"), 198);
    EXPECT_EQ(set("obs 1.5"), 198);
    EXPECT_EQ(set("obs 4"), 0);
    EXPECT_EQ(cur_N, 4);
    EXPECT_EQ(s->srt[0], 3);
    EXPECT_EQ(s->srt[1], 0);
    EXPECT_EQ(set("obs 4"), 0);
    dsa_destroy(s);
    dsa_make_current(saved);
}

TEST_F(SetCommand, TerminalKeys) {
    const int saved = user_key_count;
    EXPECT_EQ(set("inkey F3 <27> [ 1 3 ~"), 0);
    EXPECT_EQ(user_key_find("\x1b[13~", 5), 353);
    EXPECT_EQ(set("inkey F3 x"), 0);
    EXPECT_EQ(user_key_find("x", 1), 353);
    EXPECT_EQ(user_key_find("\x1b[13~", 5), 0);
    EXPECT_EQ(set("inkey F3 x <27>"), 198);
    EXPECT_EQ(set("inkey F3 a b c d e f g h i j k l"), 198);
    user_key_count = saved;
}

}  // namespace
