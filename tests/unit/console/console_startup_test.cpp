#include "console/console_startup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/system/settings.h"

// A refused allocation must come back as NULL, not end the test program.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

TEST(NetProxyDefaults, StartsWithPort80AndNoProxy) {
    httpproxy = 1;
    httpproxyhost = "proxy.example";
    httpproxyport = HTTPPROXYPORT_INITIAL;
    httpproxyauth = 1;
    httpproxyuser = "u";
    httpproxypw = "p";
    net_proxy_defaults();
    EXPECT_EQ(httpproxyport, 80);
    EXPECT_EQ(httpproxy, 0);
    EXPECT_EQ(httpproxyauth, 0);
    EXPECT_EQ(httpproxyhost, "");
    EXPECT_EQ(httpproxyuser, "");
    EXPECT_EQ(httpproxypw, "");
}

TEST(MemoryInitWithRetry, SucceedsWithTheDefaults) {
    maxvar = MAXVAR_DEFAULT;
    matsize = MATSIZE_DEFAULT;
    EXPECT_EQ(memory_init_with_retry(), 0);
    EXPECT_EQ(memory_defaults_forced, 0);
}

TEST(MemoryInitWithRetry, FallsBackToTheDefaultsOnce) {
    // No machine grants the probe of a matrix this large.
    maxvar = 5000;
    matsize = 1 << 21;
    testing::internal::CaptureStderr();
    EXPECT_EQ(memory_init_with_retry(), 0);
    std::string said = testing::internal::GetCapturedStderr();
    // (A sanitizer may add its own warning in front.)
    const std::string notice =
        "Could not initialize using\n"
        "set matsize preferences and/or start-up options.\n"
        "Operating System refused to provide the memory.\n"
        "Trying again using defaults.\n";
    ASSERT_GE(said.size(), notice.size());
    EXPECT_EQ(said.substr(said.size() - notice.size()), notice);
    EXPECT_EQ(memory_defaults_forced, 1);
    EXPECT_EQ(maxvar, MAXVAR_DEFAULT);
    EXPECT_EQ(matsize, MATSIZE_DEFAULT);
}

}  // namespace
