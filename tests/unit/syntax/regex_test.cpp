// The byte regular-expression engine: matching, subexpression slots and the
// compiler's and matcher's messages.
#include <gtest/gtest.h>

#include <string>

#include "engine/syntax/regex.h"
#include "tests/unit/interp/output_capture.h"

namespace {

std::string slot(const RegexProg *p, int k) {
    if (p->match_start[k] == nullptr || p->match_end[k] == nullptr) return "<unset>";
    return std::string(p->match_start[k], p->match_end[k]);
}

TEST(Regex, MatchesAndSubexpressions) {
    struct Case {
        const char *pattern;
        const char *subject;
        int matched;
        const char *whole;
        const char *sub1;  // nullptr: not checked
    };
    const Case cases[] = {
        {"a|b|", "zzz", 1, "", nullptr},
        {"a|b|", "", 1, "", nullptr},
        {"[]a]", "x]", 1, "]", nullptr},
        {"[]a]", "xa", 1, "a", nullptr},
        {"[]a]", "xb", 0, nullptr, nullptr},
        {"[a-]", "-", 1, "-", nullptr},
        {"[a-]", "za", 1, "a", nullptr},
        {"[^a-c]+", "abcdeab", 1, "de", nullptr},
        {"^b", "ab", 0, nullptr, nullptr},
        {"^a", "ab", 1, "a", nullptr},
        {"a$", "ba", 1, "a", nullptr},
        {"a$", "ab", 0, nullptr, nullptr},
        {"(a|ab)(c|bcd)", "abcd", 1, "abcd", "a"},
        {"x(a*)", "xaaa", 1, "xaaa", "aaa"},
        {"(a|b)*", "ab", 1, "ab", "b"},
        {"ab*", "abbbc", 1, "abbb", nullptr},
        {"ab*", "ac", 1, "a", nullptr},
        {"ab+", "ac", 0, nullptr, nullptr},
        {"colou?r", "my color", 1, "color", nullptr},
        {"(ab)+c", "xababc", 1, "ababc", "ab"},
        {"(ab)?c", "c", 1, "c", "<unset>"},
        {"a.c", "a\nc", 1, "a\nc", nullptr},
        {"\\.\\*", "a.*b", 1, ".*", nullptr},
        {"[\\]+", "a\\\\b", 1, "\\\\", nullptr},
        {"([a-z]+)([0-9]+)", "abc123", 1, "abc123", "abc"},
        {"x*y", "xxxz xy", 1, "xy", nullptr},
        {".*b", "aaab", 1, "aaab", nullptr},
        // Leftmost first, then greedy per alternative, not longest overall.
        {"a|ab", "ab", 1, "a", nullptr},
        {"(a*)b", "caab", 1, "aab", "aa"},
        {"", "abc", 1, "", nullptr},
        {"\xc3\xa9+", "caf\xc3\xa9", 1, "\xc3\xa9", nullptr},
    };
    output_capture::Capture out;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.subject);
        RegexProg *p = regex_compile(c.pattern);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(regex_exec(p, c.subject), c.matched);
        if (c.matched) {
            EXPECT_EQ(slot(p, 0), c.whole);
            if (c.sub1) {
                EXPECT_EQ(slot(p, 1), c.sub1);
            }
        }
        regex_free(p);
    }
    EXPECT_EQ(out.text(), "");
}

TEST(Regex, NineSubexpressionsEachInItsSlot) {
    RegexProg *p = regex_compile("(a)(b)(c)(d)(e)(f)(g)(h)(i)");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(regex_exec(p, "xabcdefghiz"), 1);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(slot(p, k), std::string(1, static_cast<char>('a' + k - 1)));
    regex_free(p);
}

TEST(Regex, CompileErrorsPrintOneLineAndGiveNull) {
    struct Case {
        const char *pattern;
        const char *message;
    };
    const Case cases[] = {
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "regexp: too many ()"},
        {"*a", "regexp: ?+* follows nothing"},
        {"(*a)", "regexp: ?+* follows nothing"},
        {"a|*b", "regexp: ?+* follows nothing"},
        {"a**", "regexp: nested *?+"},
        {"(a*)*", "regexp: *+ operand could be empty"},
        {"(a?)+", "regexp: *+ operand could be empty"},
        {"[z-a]", "regexp: invalid [] range"},
        {"[abc", "regexp: unmatched []"},
        {"(ab", "regexp: unmatched ()"},
        {"ab)", "regexp: unmatched ()"},
        {"ab\\", "regexp: trailing \\"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        output_capture::Capture out;
        EXPECT_EQ(regex_compile(c.pattern), nullptr);
        EXPECT_EQ(out.text(), c.message);
        EXPECT_EQ(out_class, OUT_RESULT);  // the caller's class is kept
    }
    output_capture::Capture out;
    EXPECT_EQ(regex_compile(nullptr), nullptr);
    EXPECT_EQ(out.text(), "regexp: NULL argument to kvregcomp");
}

TEST(Regex, ProgramSizeLimit) {
    output_capture::Capture out;
    // A run of n literal bytes compiles to n + 11 program bytes.
    std::string fits(REGEX_PROGRAM_MAX - 11, 'a');
    RegexProg *p = regex_compile(fits.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(regex_exec(p, fits.c_str()), 1);
    regex_free(p);
    std::string big(REGEX_PROGRAM_MAX - 10, 'a');
    EXPECT_EQ(regex_compile(big.c_str()), nullptr);
    EXPECT_EQ(out.text(), "regexp: regexp too big");
}

TEST(Regex, MatcherRefusesBadArguments) {
    output_capture::Capture out;
    EXPECT_EQ(regex_exec(nullptr, "a"), 0);
    RegexProg *p = regex_compile("a");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(regex_exec(p, nullptr), 0);
    p->program[0] = 0;
    EXPECT_EQ(regex_exec(p, "a"), 0);
    regex_free(p);
    EXPECT_EQ(out.text(),
              "regexp: NULL argument to kvregexec\nregexp: NULL argument to kvregexec\n"
              "regexp: corrupted regexp");
}

TEST(Regex, LongSubjectsNeverExhaustTheStack) {
    output_capture::Capture out;
    std::string subject(1000000, 'a');
    subject += 'b';
    RegexProg *p = regex_compile("a*b");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(regex_exec(p, subject.c_str()), 1);
    regex_free(p);
    EXPECT_EQ(out.text(), "");
    // A wide repetition recurses per iteration: a deep one stops with a
    // message instead of crashing.
    std::string pairs;
    for (int k = 0; k < 200000; ++k) pairs += "ab";
    p = regex_compile("^(ab)*$");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(regex_exec(p, pairs.c_str()), 0);
    EXPECT_EQ(out.text(), "regexp: match too deep");
    EXPECT_EQ(regex_exec(p, "ababab"), 1);
    regex_free(p);
}

TEST(Regex, MustTextAndFirstByteDoNotChangeResults) {
    RegexProg *p = regex_compile("x*abc");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->must_text, nullptr);
    EXPECT_EQ(std::string(p->must_text, static_cast<size_t>(p->must_len)), "abc");
    EXPECT_EQ(regex_exec(p, "zzabd"), 0);
    EXPECT_EQ(regex_exec(p, "zxxabc"), 1);
    EXPECT_EQ(slot(p, 0), "xxabc");
    regex_free(p);
    p = regex_compile("b+c");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->first_byte, 0);
    regex_free(p);
    p = regex_compile("bc+");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->first_byte, 'b');
    EXPECT_EQ(regex_exec(p, "abbcc"), 1);
    EXPECT_EQ(slot(p, 0), "bcc");
    regex_free(p);
}

}  // namespace
