#include "engine/system/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Settings, Defaults) {
    EXPECT_EQ(version_in_force, 1420);
    EXPECT_EQ(line_max, 51800);
    EXPECT_EQ(line_len_max, 51816);
    EXPECT_EQ(&cmdlen, &line_len_max);
    EXPECT_EQ(pollrate, 100);
    EXPECT_EQ(pollrate_coarse, 1000);
    EXPECT_EQ(maxvar, 120);
    EXPECT_EQ(varlist_capacity, 121);
    EXPECT_EQ(default_storage_type, 65527);
    EXPECT_EQ(linesize, 79);
    EXPECT_EQ(tracedepth, 32000);
    EXPECT_EQ(adosize, 1000);
    EXPECT_EQ(varabbrev, 1);
}

TEST(Settings, CValueText) {
    struct Row { const char *name; size_t size; const char *text; };
    const Row rows[] = {
        {"version", 50, "14.2"},
        {"maxvar", 50, "120"},
        {"level", 50, "95"},
        {"rmsg", 50, "off"},
        {"flavor", 50, "Bantam"},
        {"no_such_name", 50, ""},
        {"Version", 50, ""},  // names are matched exactly
        {"flavor", 5, "Ba.."},
        {"flavor", 7, "Bantam"},
        {"flavor", 6, "Ban.."},
        {"maxvar", 3, ".."},
        {"maxvar", 4, "120"},
    };
    for (const Row &r : rows) {
        char buf[64];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(cvalue_text(r.name, buf, r.size), r.text) << r.name << " " << r.size;
        EXPECT_EQ(buf[r.size], 'x') << "wrote past the size";
    }
    const char *str = nullptr;
    double num = -1;
    EXPECT_EQ(cvalue_get("nothing_here", &str, &num), CVALUE_NONE);
    EXPECT_STREQ(str, "");
    EXPECT_EQ(num, 0);
}

TEST(Settings, LevelSettingsComeBack) {
    LevelSettings saved;
    level_settings_save(&saved);
    trace = 1;
    tracedepth = 3;
    version_in_force = 900;
    prefix_setting = "changed";
    locale_functions_set("de_DE");
    level_settings_restore(&saved);
    EXPECT_EQ(trace, 0);
    EXPECT_EQ(tracedepth, 32000);
    EXPECT_EQ(version_in_force, 1420);
    EXPECT_EQ(prefix_setting, "");
    char name[LOCALE_FUNCTIONS_MAX + 1];
    EXPECT_STREQ(locale_functions_get(name), "");
}

TEST(Settings, LongLocaleAndFileNameAreCut) {
    std::string loc(300, 'l');
    locale_functions_set(loc.c_str());
    char name[LOCALE_FUNCTIONS_MAX + 1];
    EXPECT_EQ(std::strlen(locale_functions_get(name)), static_cast<size_t>(LOCALE_FUNCTIONS_MAX));
    locale_functions_set("");

    std::string file(6000, 'f');
    dataset_filename_changed = 0;
    dataset_filename_set(file.c_str());
    EXPECT_EQ(std::strlen(dataset_filename), static_cast<size_t>(DATASET_FILENAME_MAX));
    EXPECT_EQ(dataset_filename_changed, 1);
    dataset_filename_set("");
}

}  // namespace
