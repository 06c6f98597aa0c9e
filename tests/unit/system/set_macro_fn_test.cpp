#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interp/tokenizer.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"

namespace {

struct Answer {
    int rc;
    std::string value;
};

Answer ask(const char *text) {
    Tokenizer t;
    std::string line = text;
    tok_init(&t, line.c_str());
    std::vector<char> result(static_cast<size_t>(line_max), '\0');
    int rc = macro_fn_set(&t, result.data());
    return {rc, rc == 0 ? std::string(result.data()) : std::string()};
}

TEST(MacroFnSet, SettingsReadBackAsText) {
    struct Case {
        const char *text;
        int rc;
        const char *value;
    };
    const Case cases[] = {
        {"adosize", 0, "1000"},
        {"matsize", 0, "100"},
        {"virtual", 0, "off"},
        {"logtype", 0, "tagl"},
        {"level", 0, "95"},
        {"type", 0, "float"},
        {"dp", 0, "period"},
        {"rng", 0, "default"},
        {"linesize", 0, "79"},
        // Only the names of the table are known, exactly and alone.
        {"varabbrev", 198, ""},
        {"ado", 198, ""},
        {"adosize extra", 198, ""},
        {"", 198, ""},
        // The old display form exists only below version 7.
        {"display linesize", 198, ""},
    };
    for (const Case &c : cases) {
        Answer a = ask(c.text);
        EXPECT_EQ(a.rc, c.rc) << c.text;
        EXPECT_EQ(a.value, c.value) << c.text;
    }
}

TEST(MacroFnSet, GeneratorInEffectFollowsTheUserVersion) {
    const int16_t saved = userversion;
    userversion = 1300;
    EXPECT_EQ(ask("rng_current").value, "kiss32");
    userversion = 1400;
    EXPECT_EQ(ask("rng_current").value, "mt64");
    const int16_t saved_version = version_in_force;
    version_in_force = 600;
    EXPECT_EQ(ask("display linesize").value, std::to_string(linesize));
    version_in_force = saved_version;
    userversion = saved;
}

}  // namespace
