// The engine start-up leaves a running current store: variables and
// observations can be added at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/command_table.h"
#include "engine/system/startup.h"

namespace {

// Start-up runs once per process, so it runs in a child (death-test style)
// that reports on standard error.
void start_and_add() {
    char sysdir[] = "/tmp/kelvo-dsstart-XXXXXX";
    if (!mkdtemp(sysdir)) std::_Exit(9);
    const std::string marker = std::string(sysdir) + "/iskelvo.140";
    close(open(marker.c_str(), O_CREAT | O_WRONLY, 0600));
    if (chdir(sysdir) != 0) std::_Exit(9);
    setenv("SYSDIR_KELVO", (std::string(sysdir) + "/").c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(9);
    cmd_table_windowed = false;
    char arg0[] = "kelvo-bt", arg1[] = "-q";
    char *argv[] = {arg0, arg1, nullptr};
    int rc = engine_startup(2, argv);
    DsaStore *s = dsa_current;
    int state = s ? s->state : 0;
    int add_var = s ? dsa_add_var(s, ST_DOUBLE, "x") : -1;
    int add_obs = s ? dsa_add_obs(s, 3, true) : -1;
    if (add_obs == 0) dsa_set_num(s, 1, 2, 4.5);
    double back = add_obs == 0 ? dsa_get_num(s, 1, 2) : 0;
    std::fprintf(stderr, "rc=%d state=%d var=%d obs=%d K=%d N=%d x2=%g", rc, state, add_var,
                 add_obs, cur_K, cur_N, back);
    std::fflush(stderr);
    unlink(marker.c_str());
    rmdir(sysdir);
    std::_Exit(0);
}

TEST(StartupStore, VariableCanBeAddedAfterStartup) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_and_add(), testing::ExitedWithCode(0),
                "rc=0 state=3 var=0 obs=0 K=1 N=3 x2=4.5");
}

}  // namespace
