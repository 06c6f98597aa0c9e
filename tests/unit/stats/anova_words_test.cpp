// Splitting anova model and term texts into words, and the kind a name's
// prefix states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stats/anova_design.h"

namespace {

using Words = std::vector<std::string>;

struct WordsCase {
    const char *text;
    const char *ops;
    bool double_hash;
    Words words;
};

TEST(AnovaTermWords, SplitsNamesAndOperators) {
    const WordsCase cases[] = {
        {"", "#*|/", false, {}},
        {"  \t ", "#*|/", false, {}},
        {"a b#c", "#*|/", false, {"a", "b", "#", "c"}},
        {"a*b|c / d", "*|/", false, {"a", "*", "b", "|", "c", "/", "d"}},
        // Without "#" among the operators it stays part of the name.
        {"a#b", "*|/", false, {"a#b"}},
        {"a##b", "#*|/", false, {"a", "#", "#", "b"}},
        {"a##b#c", "#*|/", true, {"a", "##", "b", "#", "c"}},
        {"c.x#i.g", "#*|/", true, {"c.x", "#", "i.g"}},
        {"#", "#*|/", true, {"#"}},
    };
    for (const WordsCase &c : cases)
        EXPECT_EQ(anova_term_words(c.text, c.ops, c.double_hash), c.words) << '"' << c.text << '"';
}

struct KindCase {
    const char *in;
    bool prefixes;
    uint8_t kind;
    const char *out;
};

TEST(AnovaNameKind, TakesOffStatedPrefixes) {
    const KindCase cases[] = {
        {"c.x", true, ANOVA_KIND_CONT, "x"},   {"i.g", true, ANOVA_KIND_FACTOR, "g"},
        {"g", true, ANOVA_KIND_FACTOR, "g"},   {"c.x", false, ANOVA_KIND_FACTOR, "c.x"},
        {"i.g", false, ANOVA_KIND_FACTOR, "i.g"}, {"c", true, ANOVA_KIND_FACTOR, "c"},
        {"cx", true, ANOVA_KIND_FACTOR, "cx"},
    };
    for (const KindCase &c : cases) {
        std::string name = c.in;
        EXPECT_EQ(anova_name_kind(&name, c.prefixes), c.kind) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
    }
}

}  // namespace
