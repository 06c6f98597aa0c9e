// Execution levels: argument macros, program lookup and drop, the nesting
// limit, state restored after a failing program, the class return value and
// the adosize budget of automatically loaded programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/ado_autoload.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/do_files.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/program_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"
#include "tests/unit/interp/output_capture.h"

namespace {

std::string local_value(const char *key)
{
    int len = 0;
    const char *v = macro_get(key, &len);
    return v ? std::string(v) : std::string("<undefined>");
}

TEST(LevelSetArgs, WordsAndQuotes)
{
    struct Case {
        const char *args;
        std::vector<std::string> want;  // locals 0, 1, 2, ...
    };
    const Case cases[] = {
        {"a \"b c\" \"\"", {"a \"b c\" \"\"", "a", "b c", "", "<undefined>"}},
        {"", {"<undefined>", "<undefined>"}},
        {"   x  ", {"x  ", "x", "<undefined>"}},
        {"`\"a `\"b\"' c\"' d", {"`\"a `\"b\"' c\"' d", "a `\"b\"' c", "d"}},
        {"ab\"cd\"", {"ab\"cd\"", "ab", "cd"}},
        {"\"open", {"\"open", "open"}},
        {"`\"open", {"`\"open", "open"}},
    };
    for (const Case &c : cases) {
        local_macro_level += 1;
        char text[256];
        std::snprintf(text, sizeof text, "%s", c.args);
        Tokenizer t;
        tok_init(&t, text);
        ASSERT_EQ(level_set_args(&t), 0) << c.args;
        for (size_t i = 0; i < c.want.size(); ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "_%zu", i);
            EXPECT_EQ(local_value(key), c.want[i]) << c.args << " local " << i;
        }
        pool_free_type(local_macro_level);
        local_macro_level -= 1;
    }
}

TEST(LevelSetArgs, OverlongTextFails)
{
    output_capture::Capture cap;
    std::string big(static_cast<size_t>(line_max), 'a');
    local_macro_level += 1;
    Tokenizer t;
    tok_init(&t, big.c_str());
    EXPECT_EQ(level_set_args(&t), 1004);
    pool_free_type(local_macro_level);
    local_macro_level -= 1;
}

// Defines name with one body line; owner through the ado loader's state.
void define(const char *name, const char *body, const char *owner = "")
{
    std::snprintf(cur_owner, sizeof cur_owner, "%s", owner);
    not_loading_ado = owner[0] ? 0 : 1;
    ASSERT_EQ(program_store(name, 0, 0, 0, "", body), 0) << name;
    not_loading_ado = 1;
    cur_owner[0] = '\0';
}

class Programs : public ::testing::Test {
protected:
    void TearDown() override
    {
        pool_free_type(POOL_PROGRAM);
        cur_owner[0] = '\0';
    }
};

TEST_F(Programs, FindPrefersTheOwnersLocalDefinition)
{
    define("sub", "display \"global\"");
    define("sub", "display \"local\"", "ado1");
    define("ado1", "sub");
    auto line = [](void *p) { return std::string(program_line_at(static_cast<ProgramEntry *>(p), 0) + 1); };
    ASSERT_NE(program_find("sub", "ado1", 1), nullptr);
    EXPECT_EQ(line(program_find("sub", "ado1", 1)), "display \"local\"");
    EXPECT_EQ(line(program_find("sub", "ado2", 1)), "display \"global\"");
    EXPECT_EQ(line(program_find("sub", "", 3)), "display \"global\"");
    EXPECT_EQ(program_find("sub", "", 2), nullptr);
    EXPECT_EQ(program_find("none", "", 3), nullptr);

    int found = -1;
    EXPECT_NE(program_find_local("sub", "ado1", &found), nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(program_find_local("none", "ado1", &found), nullptr);
    EXPECT_EQ(found, 1);  // ado1 itself has a global definition
    EXPECT_EQ(program_find_local("none", "nobody", &found), nullptr);
    EXPECT_EQ(found, 0);
    EXPECT_NE(program_find_local("ado1", "ado1", &found), nullptr);
    EXPECT_EQ(found, 1);
}

TEST_F(Programs, DropTakesLocalsAlongAndSparesRunning)
{
    define("sub", "display 1", "ado1");
    define("sub", "display 2", "ado2");
    define("ado1", "sub");
    static_cast<ProgramEntry *>(program_find("ado1", "", 1))->running = 1;
    EXPECT_EQ(program_drop("ado1"), 0);
    static_cast<ProgramEntry *>(program_find("ado1", "", 1))->running = 0;
    EXPECT_EQ(program_drop("ado1"), 1);
    EXPECT_EQ(program_find("ado1", "", 1), nullptr);
    EXPECT_EQ(program_find("sub", "ado1", 1), nullptr);
    EXPECT_NE(program_find("sub", "ado2", 1), nullptr);  // other owners' stay
    EXPECT_EQ(program_drop("ado1"), 0);
}

// Runs "text" as a typed line would run it.
int run_typed(const char *text)
{
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", text);
    tok_init(&cmd_tok, line_buf);
    return run_next_command();
}

TEST_F(Programs, NestingLimit)
{
    output_capture::Capture cap;
    define("leaf", "local x 1");
    const int saved = exec_depth;
    exec_depth = EXEC_DEPTH_MAX - 1;
    run_typed("leaf");
    EXPECT_EQ(last_rc, 0);  // the 64th level runs
    exec_depth = EXEC_DEPTH_MAX;
    run_typed("leaf");
    EXPECT_EQ(last_rc, 1000);
    exec_depth = saved;
}

TEST_F(Programs, FailingProgramRestoresTheCallersState)
{
    output_capture::Capture cap;
    define("failing", "nosuchcommand_xyz");
    macro_set("_mine", "kept");
    const int level = local_macro_level;
    const int depth = exec_depth;
    const int temps = tempname_counter;
    const int16_t version = version_in_force;
    out_quiet_level = QUIET_NONE;
    run_typed("failing with args");
    EXPECT_EQ(last_rc, 199);
    EXPECT_EQ(local_macro_level, level);
    EXPECT_EQ(exec_depth, depth);
    EXPECT_EQ(tempname_counter, temps);
    EXPECT_EQ(version_in_force, version);
    EXPECT_EQ(in_program, 0);
    EXPECT_STREQ(cur_program, "");
    EXPECT_EQ(local_value("_mine"), "kept");
    EXPECT_EQ(pool_next(nullptr, nullptr, level + 1, nullptr), nullptr);  // its locals are gone
    EXPECT_EQ(static_cast<ProgramEntry *>(program_find("failing", "", 1))->running, 0);
    macro_drop("_mine");
}

TEST_F(Programs, ByPrefixRefusesALevel)
{
    output_capture::Capture cap;
    define("p", "local x 1");
    by_state = 1;
    std::snprintf(cmd_word, sizeof cmd_word, "p");
    EXPECT_EQ(level_run(LEVEL_PROGRAM, false), 190);
    by_state = 0;
}

TEST(ClassReturn, TextNumberAndOverlap)
{
    cret_set_number(4);
    EXPECT_STREQ(cret_get_text(), "4");
    EXPECT_EQ(cret_get_number(), 4);

    const char abc[] = "abcdef";
    ASSERT_EQ(cret_set_text(abc, abc + 3), 0);
    EXPECT_STREQ(cret_get_text(), "abc");
    EXPECT_EQ(cret_get_number(), system_missing);

    // A cut of the stored text at its own start, with the same allocation.
    char *stored = const_cast<char *>(cret_get_text());
    EXPECT_EQ(cret_set_text(stored, stored + 3), 0);
    EXPECT_STREQ(cret_get_text(), "abc");
    EXPECT_EQ(cret_set_text(stored + 1, stored + 3), 0);  // starts elsewhere: copied
    EXPECT_STREQ(cret_get_text(), "bc");
    stored = const_cast<char *>(cret_get_text());
    EXPECT_EQ(cret_set_text(stored, stored + 1), 1);  // a shorter cut is refused
    EXPECT_STREQ(cret_get_text(), "bc");

    cret_set_node(nullptr);
    EXPECT_EQ(class_return.state, CRET_NONE);
    EXPECT_STREQ(cret_get_text(), "");
    cret_clear();
}

TEST_F(Programs, BudgetDropsLeastRecentlyUsedUntilTheJustLoaded)
{
    define("old1", "local a 1");
    define("old2", "local a 1");
    define("fresh", "local a 1");
    define("fresh", "local b 1", "fresh2");  // a local program: never itself a candidate
    define("mine", "local a 1");             // not loaded automatically
    define("busy", "local a 1");
    auto set = [](const char *name, const char *owner, int load, int stamp, int running) {
        auto *p = static_cast<ProgramEntry *>(program_find(name, owner, 1));
        ASSERT_NE(p, nullptr);
        p->load_stamp = load;
        p->cmd_stamp = stamp;
        p->running = static_cast<uint8_t>(running);
    };
    set("old1", "", 5, 10, 0);
    set("old2", "", 6, 11, 0);
    set("fresh", "", 9, 12, 0);
    set("fresh", "fresh2", 9, 1, 0);
    set("busy", "", 7, 2, 1);
    const int saved_size = adosize;
    const int saved_counter = cmd_counter;
    adosize = 0;
    cmd_counter = 100;
    ado_load_stamp = 9;
    adoload_budget();
    adosize = saved_size;
    cmd_counter = saved_counter;
    ado_load_stamp = 0;
    EXPECT_EQ(program_find("old1", "", 1), nullptr);
    EXPECT_EQ(program_find("old2", "", 1), nullptr);
    EXPECT_NE(program_find("fresh", "", 1), nullptr);
    EXPECT_NE(program_find("mine", "", 1), nullptr);
    EXPECT_NE(program_find("busy", "", 1), nullptr);
}

TEST_F(Programs, DiscardAutoKeepsRunningAndUserPrograms)
{
    define("auto1", "local a 1");
    define("auto2", "local a 1");
    define("user", "local a 1");
    static_cast<ProgramEntry *>(program_find("auto1", "", 1))->load_stamp = 3;
    auto *a2 = static_cast<ProgramEntry *>(program_find("auto2", "", 1));
    a2->load_stamp = 3;
    a2->running = 1;
    programs_discard_auto();
    EXPECT_EQ(program_find("auto1", "", 1), nullptr);
    EXPECT_NE(program_find("auto2", "", 1), nullptr);
    EXPECT_NE(program_find("user", "", 1), nullptr);
    a2->running = 0;
}

}  // namespace
