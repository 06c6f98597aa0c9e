// The estimation identity lands in both places older and newer programs
// read, a repeat replaces rather than duplicates, and an empty dependent
// variable keeps the old global and posts no e(depvar).
#include <gtest/gtest.h>

#include <string>

#include "engine/interp/macro_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_identity.h"

namespace {

std::string global(const char *key) {
    char v[200];
    return macro_get_n(key, v, sizeof v);
}

std::string emacro(const char *name) {
    char v[200];
    return eresult_get_macro(name, v, sizeof v);
}

TEST(EstIdentity, GlobalsAndResultsAgree) {
    est_clear_all();
    ASSERT_EQ(est_set_cmd_depvar_text("regress", "price"), 0);
    EXPECT_EQ(global("S_E_cmd"), "regress");
    EXPECT_EQ(global("S_E_depv"), "price");
    EXPECT_EQ(emacro("cmd"), "regress");
    EXPECT_EQ(emacro("depvar"), "price");

    ASSERT_EQ(est_set_cmd_depvar_text("tobit", "L.y"), 0);
    EXPECT_EQ(emacro("cmd"), "tobit");
    EXPECT_EQ(emacro("depvar"), "L.y");
    eresult_drop("cmd");
    EXPECT_EQ(emacro("cmd"), "") << "a second e(cmd) was left behind";
}

TEST(EstIdentity, EmptyDepvarKeepsGlobalAndPostsNothing) {
    est_clear_all();
    ASSERT_EQ(macro_put("S_E_depv", "mpg"), 0);
    ASSERT_EQ(est_set_cmd_depvar_text("_huber", ""), 0);
    EXPECT_EQ(global("S_E_cmd"), "_huber");
    EXPECT_EQ(global("S_E_depv"), "mpg");
    EXPECT_EQ(emacro("cmd"), "_huber");
    EXPECT_EQ(eresult_find("depvar"), RESULT_NONE);
}

}  // namespace
