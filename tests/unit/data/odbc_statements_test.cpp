#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/odbc_exec.h"

namespace {

std::vector<std::string> split(const std::string &text) {
    std::vector<std::string> out;
    size_t pos = 0;
    std::string s;
    while (odbc_next_sql_statement(text, &pos, &s)) out.push_back(s);
    return out;
}

struct Case {
    const char *text;
    std::vector<std::string> statements;
};

TEST(OdbcStatements, SplitAtSemicolonsOutsideQuotes) {
    const Case cases[] = {
        {"a;b;", {"a;", "b;"}},
        {"a; b", {"a;"}},                                   // no final ';': dropped
        {"x 'p;q'; y;", {"x 'p;q';", " y;"}},               // single quotes
        {"x \"p;q\"; y;", {"x \"p;q\";", " y;"}},           // double quotes
        {"x 'it''s;'; y;", {"x 'it''s;';", " y;"}},         // a doubled quote toggles twice
        {"x 'a\\';b'; y;", {"x 'a\\';b';", " y;"}},         // an escaped quote does not toggle
        {"x \"it's;\"; y;", {"x \"it's;\";", " y;"}},       // the other kind is text
        {"x 'say \"hi;'; y;", {"x 'say \"hi;';", " y;"}},
        {"", {}},
        {";;", {";", ";"}},
    };
    for (const auto &c : cases) EXPECT_EQ(split(c.text), c.statements) << c.text;
}

}  // namespace
