// UI-language texts: which resource file wins, escapes, the cache, message
// formatting in the UI locale and the language set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/system/ui_resources.h"

namespace {

std::string g_dir;
std::vector<std::string> g_asked;

// Files are looked for in one scratch directory; every name asked is kept.
bool in_dir(char *name)
{
    g_asked.push_back(name);
    std::string path = g_dir + "/" + name;
    if (access(path.c_str(), R_OK) != 0) return false;
    std::snprintf(name, 5400, "%s", path.c_str());
    return true;
}

struct Scratch {
    Scratch()
    {
        char tmpl[] = "/tmp/uiresXXXXXX";
        g_dir = mkdtemp(tmpl);
        g_asked.clear();
        ui_cache_drop(nullptr);
    }
    ~Scratch()
    {
        std::string cmd = "rm -rf '" + g_dir + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        ui_cache_drop(nullptr);
    }
    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(g_dir + "/" + name, std::ios::binary) << text;
    }
};

std::string text(const char *domain, const char *key, int size = 256)
{
    std::vector<char> out(size);
    return load_ui_resources(domain, key, out.data(), size, in_dir);
}

TEST(UiResources, MostSpecificFileWinsKeyByKey)
{
    Scratch s;
    s.write("ui_core_de_CH.resource", "# comment\nA = from CH\n");
    s.write("ui_core_de.resource", "A=from de\n  B = = from de\nB=second definition\nT\tab = x\n");
    s.write("ui_core.resource", "C value\\tx\\ny\\\\z\\q\\\nD\n");
    ui_locale_set("de_CH");
    EXPECT_STREQ(ui_language(), "de");
    EXPECT_STREQ(ui_country(), "CH");
    EXPECT_EQ(text("ui_core", "A"), "from CH");
    EXPECT_EQ(text("ui_core", "B"), "from de");
    EXPECT_EQ(text("ui_core", "T\tab"), "x");  // a tab belongs to the key
    EXPECT_EQ(text("ui_core", "C"), "value\tx\ny\\zq");
    EXPECT_EQ(text("ui_core", "D"), "");
    EXPECT_EQ(text("ui_core", "MISSING_KEY"), "MISSING_KEY");
    EXPECT_EQ(load_ui_resources("ui_core", nullptr, nullptr, 0, in_dir), nullptr);

    // A language alone takes the country US; the cache went with the locale.
    g_asked.clear();
    ui_locale_set("de");
    EXPECT_EQ(text("ui_core", "A"), "from de");
    ASSERT_FALSE(g_asked.empty());
    EXPECT_EQ(g_asked[0], "ui_core_de_US.resource");
    ui_locale_set("");
    EXPECT_STREQ(ui_language(), "en");
    EXPECT_STREQ(ui_country(), "US");
}

TEST(UiResources, DomainWithoutFilesIsSearchedAgain)
{
    Scratch s;
    ui_locale_set("en_US");
    EXPECT_EQ(text("ui_ex", "FIND_LBL_TEXT_NOT_FOUND_FMT"), "FIND_LBL_TEXT_NOT_FOUND_FMT");
    s.write("ui_ex.resource", "FIND_LBL_TEXT_NOT_FOUND_FMT=not found\n");
    EXPECT_EQ(text("ui_ex", "FIND_LBL_TEXT_NOT_FOUND_FMT"), "not found");
    // Once cached, the domain is not read again until it is dropped.
    s.write("ui_ex.resource", "FIND_LBL_TEXT_NOT_FOUND_FMT=changed\n");
    EXPECT_EQ(text("ui_ex", "FIND_LBL_TEXT_NOT_FOUND_FMT"), "not found");
    ui_cache_drop("ui_ex");
    EXPECT_EQ(text("ui_ex", "FIND_LBL_TEXT_NOT_FOUND_FMT"), "changed");
}

TEST(UiResources, TextsAreCutToTheBuffer)
{
    Scratch s;
    ui_locale_set("en_US");
    s.write("ui_core.resource", "LONG=" + std::string(400, 'x') + "\n");
    EXPECT_EQ(text("ui_core", "LONG", 256).size(), 255u);
    EXPECT_EQ(text("ui_core", "LONG", 1024).size(), 400u);
    EXPECT_EQ(text("ui_core", "LONGER_KEY_THAN_BUFFER", 6), "LONGE");
}

TEST(UiResources, MessagesAreFormattedInTheUiLocale)
{
    ui_locale_set("en_US");
    char out[128];
    // Without resource files the key is the pattern.
    ASSERT_NE(ui_msg(out, sizeof out, "ui_ex", "{0} of {1}", "%d %s", 1234, "files"), nullptr);
    EXPECT_STREQ(out, "1,234 of files");
    ASSERT_NE(ui_msg(out, sizeof out, "ui_ex", "100% of {0}", "%s", "x"), nullptr);
    EXPECT_STREQ(out, "100% of x");
    ASSERT_NE(ui_msg(out, sizeof out, "ui_ex", "[{0}]", "no conversions"), nullptr);
    EXPECT_STREQ(out, "[no conversions]");
    ASSERT_NE(ui_msg(out, sizeof out, "ui_ex", "{0}|{1}", "%.1f %s", 2.5, "-7"), nullptr);
    EXPECT_STREQ(out, "2.5|-7");
    EXPECT_EQ(ui_msg(out, sizeof out, "ui_ex", "{0", "%s", "x"), nullptr);
    ui_locale_set("de_DE");
    ASSERT_NE(ui_msg(out, sizeof out, "ui_ex", "{0}", "%d", 1234567), nullptr);
    EXPECT_STREQ(out, "1.234.567");
    ui_locale_set("en_US");
}

TEST(UiResources, LanguageTagsOfResourceFiles)
{
    ui_resource_register("/x/ui_core_de.resource");
    ui_resource_register("menu_de.resource");
    ui_resource_register("dir\\ui_ex.resource");
    ui_resource_register("dlg_fr_FR.resource");
    std::vector<std::string> tags;
    char buf[80];
    ui_languages_rewind();
    while (ui_languages_next(buf, sizeof buf)) tags.push_back(buf);
    EXPECT_EQ(tags, (std::vector<std::string>{"de", "default", "en", "fr_FR"}));
    EXPECT_EQ(ui_languages_count(), 4);
}

}  // namespace
