#include "engine/syntax/help_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HelpTopic, NormalizedNames)
{
    const struct {
        const char *topic;
        const char *file;
    } cases[] = {
        {"Summarize", "summarize"},   {"graph twoway", "graph_twoway"},
        {"graph::twoway", "graph_twoway"}, {"by:", "by_"},
        {"graph : :  x", "graph_x"},  {"abs()", "f_abs"},
        {"tolva abs()", "tf_abs"},    {"x-y.z!", "xyz"},
        {"MyTopic_2", "mytopic_2"},
    };
    for (const auto &c : cases) {
        char out[HELP_TOPIC_MAX + 1];
        ASSERT_TRUE(help_topic_normalize(c.topic, out, sizeof out)) << c.topic;
        EXPECT_STREQ(out, c.file) << c.topic;
    }
    char out[HELP_TOPIC_MAX + 1];
    EXPECT_TRUE(help_topic_normalize(std::string(HELP_TOPIC_MAX, 'a').c_str(), out, sizeof out));
    EXPECT_FALSE(help_topic_normalize(std::string(HELP_TOPIC_MAX + 1, 'a').c_str(), out, sizeof out))
        << "too long a topic is not found";
}

}  // namespace
