#include "engine/system/cvalues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/interp/command_table.h"
#include "engine/interp/macro_store.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

std::string text(const char *name, size_t size = 100) {
    char buf[128];
    std::memset(buf, 'x', sizeof buf);
    cvalue_text(name, buf, size);
    EXPECT_EQ(buf[size], 'x') << name << ": wrote past the size";
    return buf;
}

TEST(CValue, NumberForms) {
    // Version values by %11.0g, every other number by %18.0g, no leading blanks.
    struct Row { const char *name; const char *text; };
    const Row rows[] = {
        {"version", "14.2"},
        {"kelvo_version", "14.2"},
        {"userversion", "14.2"},
        {"linesize", "79"},
        {"maxdouble", "8.9884656743e+307"},
        {"mindouble", "-8.9884656743e+307"},
        {"epsdouble", "2.22044604925e-16"},
        {"epsfloat", "1.19209289551e-07"},
        {"pi", "3.141592653589793"},
        {"maxlong", "2147483620"},
        {"minbyte", "-127"},
        {"max_N_theory", "2147483620"},
        {"maxstrlvarlen", "2000000000"},
        {"charlen", "51799"},
        {"processors_mach", "."},
        {"varlabelpos", "."},
        {"version_rng_mt64", "14"},
    };
    for (const Row &r : rows) EXPECT_EQ(text(r.name), r.text) << r.name;
}

TEST(CValue, UnknownNamesAreKindNone) {
    // Case-sensitive, whole names only: no abbreviation, no folding.
    for (const char *name : {"n", "linesiz", "", "1abc", "LINESIZE", "nosuchname", "Pi"}) {
        const char *str = nullptr;
        double num = -1;
        EXPECT_EQ(cvalue_lookup(name, &str, &num), CVALUE_NONE) << name;
        EXPECT_STREQ(str, "") << name;
        EXPECT_EQ(num, 0) << name;
        EXPECT_EQ(text(name), "") << name;
    }
    EXPECT_EQ(cvalue_get(nullptr, nullptr, nullptr), CVALUE_NONE);
    for (const char *name : {"ALPHA", "Mons", "Months", "N", "QX", "VZ", "Wdays", "Weekdays"})
        EXPECT_NE(cvalue_lookup(name, nullptr, nullptr), CVALUE_NONE) << name;
}

TEST(CValue, KindsAndOutputsMatch) {
    const char *str = nullptr;
    double num = 0;
    EXPECT_EQ(cvalue_lookup("linesize", &str, &num), CVALUE_NUMBER);
    EXPECT_EQ(num, 79);
    EXPECT_STREQ(str, "");
    EXPECT_EQ(cvalue_lookup("flavor", &str, &num), CVALUE_STRING);
    EXPECT_STREQ(str, "Bantam");
    EXPECT_EQ(num, 0);
}

TEST(CValue, CutsEndInTwoDots) {
    // size - 1 bytes kept, the last two of them "..".
    EXPECT_EQ(text("alpha", 20), "a b c d e f g h i..");
    EXPECT_EQ(text("flavor", 7), "Bantam");
    EXPECT_EQ(text("flavor", 6), "Ban..");
    EXPECT_EQ(text("maxdouble", 10), "8.98846..");
    EXPECT_EQ(text("maxvar", 3), "..");
    // A 25-byte path through a 20-byte buffer.
    macro_set("S_ADO", "BASE;SITE;.;PERSONAL;PLUS");
    EXPECT_EQ(text("adopath", 20), "BASE;SITE;.;PERSO..");  // 17 bytes and ".."
    macro_drop("S_ADO");
    EXPECT_EQ(text("adopath", 20), "");
}

TEST(CValue, ThePasswordNeverShows) {
    httpproxypw = "hunter2secret";
    EXPECT_EQ(text("httpproxypw"), "*");
    httpproxypw.clear();
    EXPECT_EQ(text("httpproxypw"), "");
}

TEST(CValue, LiveSettingsAndTexts) {
    int saved = linesize;
    linesize = 120;
    EXPECT_EQ(text("linesize"), "120");
    linesize = saved;

    std::strcpy(tracehilite, "abc");
    tracehilite_word = 1;
    const char *str = nullptr;
    cvalue_lookup("tracehilite", &str, nullptr);
    EXPECT_STREQ(str, "abc, word");
    tracehilite_word = 0;
    EXPECT_EQ(text("tracehilite"), "abc");
    tracehilite[0] = '\0';

    EXPECT_EQ(text("max_memory"), ".");
    EXPECT_EQ(text("dirsep"), "/");
    EXPECT_EQ(text("byteorder"), "lohi");
    EXPECT_EQ(text("Weekdays"), "Sunday Monday Tuesday Wednesday Thursday Friday Saturday");
}

TEST(CValue, GeneratorFollowsUserVersion) {
    int16_t saved = userversion;
    int32_t rng = rng_setting;
    rng_setting = RNG_DEFAULT;
    userversion = 1400;
    EXPECT_EQ(text("rng_current"), "mt64");
    userversion = 1300;
    EXPECT_EQ(text("rng_current"), "kiss32");
    EXPECT_EQ(text("version_rng_kiss32"), "12.1");
    EXPECT_EQ(text("rng"), "default");
    rng_setting = RNG_MT64;
    EXPECT_EQ(text("rng_current"), "mt64");
    rng_setting = 7;
    EXPECT_EQ(text("rng_current"), "unknown");
    EXPECT_EQ(text("rng"), "unknown");
    userversion = saved;
    rng_setting = rng;
}

TEST(CValue, ConsoleProgramLacksWindowValues) {
    bool saved = cmd_table_windowed;
    cmd_table_windowed = false;
    EXPECT_EQ(cvalue_lookup("reventries", nullptr, nullptr), CVALUE_NONE);
    EXPECT_EQ(cvalue_lookup("fastscroll", nullptr, nullptr), CVALUE_NONE);
    EXPECT_EQ(text("linegap"), ".");
    EXPECT_EQ(text("pollrate"), ".");
    cmd_table_windowed = true;
    EXPECT_EQ(text("reventries"), "5000");
    EXPECT_EQ(text("pollrate"), "100");
    EXPECT_EQ(text("polltime"), "10");
    cmd_table_windowed = saved;
}

TEST(CValue, ObsTypeFitsN) {
    const int saved_n = cur_N;
    const int16_t saved_v = version_in_force;
    struct Row { int n; int16_t version; const char *type; };
    const Row rows[] = {
        {100, 1420, "byte"}, {101, 1420, "int"}, {32740, 1420, "int"},
        {32741, 1420, "long"}, {100, 310, "long"}, {100, 320, "byte"},
    };
    for (const Row &r : rows) {
        cur_N = r.n;
        version_in_force = r.version;
        EXPECT_EQ(text("obs_t"), r.type) << r.n << " " << r.version;
    }
    cur_N = saved_n;
    version_in_force = saved_v;
}

TEST(CValue, JitterSeedAdvances) {
    double a = 0, b = 0;
    cvalue_lookup("jitterseed", nullptr, &a);
    cvalue_lookup("jitterseed", nullptr, &b);
    EXPECT_NE(a, b);
    EXPECT_GT(a, 0);
}

}  // namespace
