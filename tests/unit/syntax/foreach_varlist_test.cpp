// foreach over variable lists needs variables, which no do-file can make
// yet: a do-file run here against a dataset built in the test.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "tests/unit/syntax/syntax_fixture.h"

namespace {

using syntax_test::SyntaxTest;

class ForeachVarlist : public SyntaxTest {
protected:
    std::string path;

    void TearDown() override {
        if (!path.empty()) std::remove(path.c_str());
        macro_drop("SEEN");
        SyntaxTest::TearDown();
    }
    int run_do(const std::string &body) {
        char name[] = "/tmp/kelvo_foreach_XXXXXX.do";
        int fd = mkstemps(name, 3);
        EXPECT_GE(fd, 0);
        close(fd);
        path = std::string(name);
        std::FILE *f = std::fopen(path.c_str(), "w");
        std::fputs(body.c_str(), f);
        std::fclose(f);
        std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "do %s", path.c_str());
        tok_init(&cmd_tok, line_buf);
        run_next_command();
        return last_rc;
    }
};

TEST_F(ForeachVarlist, ExistingAndNewLists) {
    make_data({"alpha", "beta", "gamma", "delta"}, 2);
    ASSERT_EQ(run_do("foreach v of varlist beta-delta alp {\n"
                     "    global SEEN $SEEN `v'\n"
                     "}\n"
                     "foreach v of newlist n1 n2 {\n"
                     "    global SEEN $SEEN new:`v'\n"
                     "}\n"),
              0)
        << output();
    EXPECT_STREQ(macro_value("SEEN"), "beta gamma delta alpha new:n1 new:n2");
    EXPECT_EQ(cur_K, 4);  // the new names made no variables
}

TEST_F(ForeachVarlist, UnknownVariableFails) {
    make_data({"alpha"}, 1);
    EXPECT_EQ(run_do("foreach v of varlist nosuch {\n    global SEEN x\n}\n"), 111);
    EXPECT_EQ(macro_value("SEEN"), nullptr);
}

// Before version 8 a block may hold its body on the header line, and a "}"
// ends it in the middle of a line.
TEST_F(ForeachVarlist, OlderBlockRulesOnOneLine) {
    const int16_t saved = version_in_force;
    version_in_force = 700;
    const int rc = run_do("foreach x in a b { global SEEN $SEEN `x' }\n"
                          "forvalues i = 1/2 { global SEEN $SEEN `i'\n"
                          "global SEEN $SEEN x }\n"
                          "if 0 { global SEEN $SEEN never }\n"
                          "if 1 { global SEEN $SEEN yes }\n");
    version_in_force = saved;
    EXPECT_EQ(rc, 0) << output();
    EXPECT_STREQ(macro_value("SEEN"), "a b 1 x 2 x yes");
}

}  // namespace
