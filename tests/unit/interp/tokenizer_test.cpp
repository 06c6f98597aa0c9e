#include "engine/interp/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

std::vector<std::string> all_tokens(const char *text, const char *delims)
{
    Tokenizer t;
    tok_init(&t, text);
    std::vector<std::string> out;
    for (int guard = 0; guard < 100; ++guard) {
        std::string tok = tok_get(&t, delims);
        if (tok.empty())
            break;
        out.push_back(tok);
    }
    return out;
}

using Tokens = std::vector<std::string>;

struct CutCase {
    const char *text;
    const char *delims;
    Tokens expected;
};

TEST(Tokenizer, CutsTextsByDelimiterSet)
{
    const CutCase cases[] = {
        {"", tok_delims, {}},
        {"    ", tok_delims, {}},
        {"\tab", tok_delims, {"\tab"}},
        {"a\tb c", tok_delims, {"a\tb", "c"}},
        // simple quotes: the token keeps the opening quote only
        {"\"a b\" c", tok_delims, {"\"a b", "c"}},
        {"\"abc", tok_delims, {"\"abc"}},
        {"\"\"", tok_delims, {"\""}},
        {"x\"y\"", tok_delims, {"x", "\"y"}},
        {"\"a\\\" b", tok_delims, {"\"a\\", "b"}},  // no escape character
        // compound quotes: outer pairs dropped, nested pairs kept
        {"`\"a \"b\" c\"' d", tok_delims, {"\"a \"b\" c", "d"}},
        {"`\"a `\"b\"' c\"' d", tok_delims, {"\"a `\"b\"' c", "d"}},
        {"`\"`\"`\"x\"'\"'\"'", tok_delims, {"\"`\"`\"x\"'\"'"}},
        {"`\"abc", tok_delims, {"\"abc"}},
        {"`\"a `\"b\"' c", tok_delims, {"\"a `\"b\"' c"}},
        {"`x", tok_delims, {"`", "x"}},
        // the five two-character operators
        {"a<=b", tok_delims, {"a", "<=", "b"}},
        {"a>=b", tok_delims, {"a", ">=", "b"}},
        {"a==b", tok_delims, {"a", "==", "b"}},
        {"a!=b", tok_delims, {"a", "!=", "b"}},
        {"a~=b", tok_delims, {"a", "~=", "b"}},
        {"~=", tok_delims, {"~="}},
        {"a=b", tok_delims, {"a", "=", "b"}},
        {"!x", tok_delims, {"!", "x"}},
        {"a<b", tok_delims, {"a", "<", "b"}},
        {"+=1", tok_delims, {"+", "=", "1"}},
        {"===", tok_delims, {"==", "="}},
        // the equals sign need not be in the set to complete an operator
        {"<=b", " <", {"<=", "b"}},
        // only set members start an operator
        {"a<=b", " ", {"a<=b"}},
        {"a, b,c", tok_delims, {"a", ",", "b", ",", "c"}},
        {"x.y_1 z", tok_delims, {"x.y_1", "z"}},
        {"x.y", tok_delims_dot, {"x", ".", "y"}},
        {"x* y?", tok_delims_wild, {"x*", "y?"}},
        {"x* y", tok_delims, {"x", "*", "y"}},
        {"a-b+c", tok_delims_nopm, {"a-b+c"}},
        {"a@b-c", tok_delims_noatpm, {"a@b-c"}},
        {"f(x)", tok_delims_noparen, {"f(x)"}},
        {"a<b", tok_delims_noangle, {"a<b"}},
        {"#1", tok_delims_nohash, {"#1"}},
        {"~x", tok_delims_notilde, {"~x"}},
        {"c:\\dir/a-b.txt, x", tok_delims_file, {"c:\\dir/a-b.txt", ",", "x"}},
        {"a:b c", tok_delims_assign, {"a", ":", "b", "c"}},
        {"a:b c", tok_delims_assign_nocolon, {"a:b", "c"}},
        // an empty set makes the word run to the end of the text
        {"  a b, c  ", "", {"a b, c  "}},
    };
    for (const CutCase &c : cases)
        EXPECT_EQ(all_tokens(c.text, c.delims), c.expected) << "text: " << c.text;
}

std::set<char> members(const char *set)
{
    return std::set<char>(set, set + std::strlen(set));
}

TEST(Tokenizer, DelimiterSetsDifferFromTheStandardAsNamed)
{
    const std::set<char> std_set = members(tok_delims);
    EXPECT_EQ(std::strlen(tok_delims), 31u);
    EXPECT_EQ(std_set.size(), 31u);
    for (char c : std::string(".\t_09azAZ"))
        EXPECT_EQ(std_set.count(c), 0u) << c;

    struct SetCase {
        const char *set;
        const char *removed;
        const char *added;
    };
    const SetCase cases[] = {
        {tok_delims_nopm, "-+", ""},     {tok_delims_notilde, "~", ""},
        {tok_delims_wild, "~?*", ""},    {tok_delims_noparen, "()", ""},
        {tok_delims_noatpm, "@-+", ""},  {tok_delims_noangle, "<>", ""},
        {tok_delims_nohash, "#", ""},    {tok_delims_dot, "", "."},
    };
    for (const SetCase &c : cases) {
        std::set<char> want = std_set;
        for (const char *p = c.removed; *p; ++p)
            want.erase(*p);
        for (const char *p = c.added; *p; ++p)
            want.insert(*p);
        EXPECT_EQ(members(c.set), want) << c.set;
        EXPECT_EQ(std::strlen(c.set), want.size()) << c.set;
    }
    EXPECT_EQ(members(tok_delims_file), members(" \"'`;,<>()=[]{}|"));
    EXPECT_EQ(std::strlen(tok_delims_file), 16u);
    EXPECT_EQ(members(tok_delims_assign), members(" \\\"'`:;,={}"));
    EXPECT_EQ(std::strlen(tok_delims_assign), 11u);
    std::set<char> nocolon = members(tok_delims_assign);
    nocolon.erase(':');
    EXPECT_EQ(members(tok_delims_assign_nocolon), nocolon);
}

TEST(Tokenizer, ExhaustedTextKeepsGivingTheEmptyToken)
{
    char text[] = "a   ";
    Tokenizer t;
    tok_init(&t, text);
    EXPECT_STREQ(tok_get(&t, tok_delims), "a");
    EXPECT_STREQ(tok_get(&t, tok_delims), "");
    EXPECT_EQ(t.c_ptr, text + 4);
    EXPECT_EQ(t.lc_ptr, text + 4);
    EXPECT_STREQ(tok_get(&t, tok_delims), "");
    EXPECT_EQ(t.c_ptr, text + 4);
}

TEST(Tokenizer, UnterminatedStringsLeaveTheCursorAtTheEnd)
{
    for (const char *text : {"\"abc", "`\"abc", "`\"a `\"b\"' c"}) {
        Tokenizer t;
        tok_init(&t, text);
        tok_get(&t, tok_delims);
        EXPECT_EQ(*t.c_ptr, '\0') << text;
    }
}

TEST(Tokenizer, LongTokensAreCutAndTheRestReadNext)
{
    std::string word(6000, 'a');
    Tokenizer t;
    tok_init(&t, word.c_str());
    std::string first = tok_get(&t, tok_delims);
    EXPECT_EQ(first.size(), static_cast<size_t>(TOK_MAX_CHARS));
    EXPECT_EQ(t.c_ptr, word.c_str() + TOK_MAX_CHARS);
    std::string second = tok_get(&t, tok_delims);
    EXPECT_EQ(second.size(), 6000u - TOK_MAX_CHARS);
    EXPECT_STREQ(tok_get(&t, tok_delims), "");

    // Exactly at the limit: whole, nothing left.
    std::string exact(TOK_MAX_CHARS, 'b');
    tok_init(&t, exact.c_str());
    EXPECT_EQ(std::string(tok_get(&t, tok_delims)), exact);
    EXPECT_EQ(*t.c_ptr, '\0');

    // A string is cut too, and the rest is read from inside it.
    std::string quoted = "\"" + std::string(6000, 'q') + "\" z";
    tok_init(&t, quoted.c_str());
    std::string q1 = tok_get(&t, tok_delims);
    EXPECT_EQ(q1.size(), static_cast<size_t>(TOK_MAX_CHARS));
    EXPECT_EQ(q1[0], '"');
    EXPECT_EQ(t.c_ptr, quoted.c_str() + TOK_MAX_CHARS);
    EXPECT_EQ(std::string(tok_get(&t, tok_delims)), std::string(6000 - (TOK_MAX_CHARS - 1), 'q'));

    // A full buffer still closes the string: the closing quote is consumed.
    std::string fits = "\"" + std::string(TOK_MAX_CHARS - 1, 'r') + "\" z";
    tok_init(&t, fits.c_str());
    EXPECT_EQ(std::strlen(tok_get(&t, tok_delims)), static_cast<size_t>(TOK_MAX_CHARS));
    EXPECT_STREQ(tok_get(&t, tok_delims), "z");
}

TEST(Tokenizer, CompoundPairThatDoesNotFitIsCutAfterItsFirstCharacter)
{
    // '"' plus 5289 characters leaves room for one: the nested opening pair
    // gives its backquote and the cursor goes past the whole pair.
    std::string text = "`\"" + std::string(TOK_MAX_CHARS - 2, 'x') + "`\"in\"'\"'";
    Tokenizer t;
    tok_init(&t, text.c_str());
    std::string tok = tok_get(&t, tok_delims);
    ASSERT_EQ(tok.size(), static_cast<size_t>(TOK_MAX_CHARS));
    EXPECT_EQ(tok.back(), '`');
    EXPECT_STREQ(t.c_ptr, "in\"'\"'");
}

TEST(Tokenizer, UngetMovesBackOnceAndRearmsAReget)
{
    char text[] = "a b c";
    Tokenizer t;
    tok_init(&t, text);
    tok_unget(&t);  // nothing to give back
    EXPECT_EQ(t.c_ptr, text);
    EXPECT_STREQ(tok_get(&t, tok_delims), "a");
    EXPECT_STREQ(tok_get(&t, tok_delims), "b");
    tok_unget(&t);
    EXPECT_EQ(t.lc_ptr, nullptr);
    tok_unget(&t);  // a second unget does nothing
    EXPECT_STREQ(tok_get(&t, tok_delims), "b");
    EXPECT_STREQ(tok_get(&t, tok_delims), "c");
}

// A delimiter taken where the caller found it leaves the tokenizer as a get
// does: the same token, cursor and last start, so that the next get and an
// unget behave alike, also right after a re-get.
TEST(Tokenizer, DelimiterTakenInPlaceMatchesAGet)
{
    const char *texts[] = {"=", "  = 1 + 2", "=x", "( a", "+5", ", opt", "= =", "<3"};
    for (const char *text : texts) {
        for (bool after_reget : {false, true}) {
            std::string one = std::string("w ") + text;
            std::string two = one;
            Tokenizer a;
            Tokenizer b;
            tok_init(&a, one.data());
            tok_init(&b, two.data());
            for (Tokenizer *t : {&a, &b}) {
                tok_get(t, tok_delims);
                if (after_reget) {
                    tok_unget(t);
                    tok_get(t, tok_delims);
                }
            }
            tok_get(&a, tok_delims);
            char *at = b.c_ptr;
            while (*at == ' ')
                ++at;
            tok_get_delim_at(&b, at);
            SCOPED_TRACE(testing::Message() << '"' << text << '"' << after_reget);
            EXPECT_STREQ(a.token, b.token);
            EXPECT_EQ(a.c_ptr - one.data(), b.c_ptr - two.data());
            EXPECT_EQ(a.lc_ptr - one.data(), b.lc_ptr - two.data());
            EXPECT_EQ(a.ugetflg, b.ugetflg);
            EXPECT_EQ(a.ugotflg, b.ugotflg);
            tok_unget(&a);
            tok_unget(&b);
            EXPECT_STREQ(tok_get(&a, tok_delims), tok_get(&b, tok_delims));
            EXPECT_STREQ(tok_get(&a, tok_delims), tok_get(&b, tok_delims));
        }
    }
}

TEST(Tokenizer, PushBackIsReturnedWithoutMovingAndAgainAfterUnget)
{
    char text[] = "x y";
    Tokenizer t;
    tok_init(&t, text);
    tok_push_back(&t, "using");
    EXPECT_STREQ(tok_get(&t, tok_delims), "using");
    EXPECT_EQ(t.c_ptr, text);
    tok_unget(&t);
    EXPECT_STREQ(tok_get(&t, tok_delims), "using");
    EXPECT_STREQ(tok_get(&t, tok_delims), "x");

    // The token buffer itself may be pushed back.
    tok_push_back(&t, t.token);
    EXPECT_STREQ(tok_get(&t, tok_delims), "x");
    EXPECT_STREQ(tok_get(&t, tok_delims), "y");

    // An overlong text is cut to the buffer.
    std::string big(6000, 'p');
    tok_push_back(&t, big.c_str());
    EXPECT_EQ(std::strlen(tok_get(&t, tok_delims)), static_cast<size_t>(TOK_MAX_CHARS));
}

TEST(Tokenizer, SaveAndRestore)
{
    char text[] = "a b c";
    Tokenizer t;
    tok_init(&t, text);
    tok_get(&t, tok_delims);
    TokenPos pos;
    EXPECT_EQ(tok_save_pos(&t, &pos), &pos);
    EXPECT_STREQ(tok_get(&t, tok_delims), "b");
    tok_push_back(&t, "zz");
    tok_restore_pos(&t, &pos);  // also forgets the pushed-back token
    EXPECT_STREQ(tok_get(&t, tok_delims), "b");

    Tokenizer saved;
    tok_save(&t, &saved);
    tok_get(&t, tok_delims);
    EXPECT_STREQ(t.token, "c");
    tok_restore(&t, &saved);
    EXPECT_STREQ(t.token, "b");
    EXPECT_STREQ(tok_get(&t, tok_delims), "c");
}

TEST(Tokenizer, PeeksAndSkips)
{
    char text[] = "  \t x,,,y";
    Tokenizer t;
    tok_init(&t, text);
    EXPECT_EQ(tok_peek_char(&t), ' ');
    EXPECT_EQ(tok_peek_nonblank(&t), text + 2);  // a tab is not a blank here
    EXPECT_EQ(tok_rest(&t), text);
    tok_skip_blanks(&t);                          // but it is here
    EXPECT_EQ(tok_rest(&t), text + 4);
    EXPECT_STREQ(tok_get(&t, tok_delims), "x");
    EXPECT_EQ(tok_last_start(&t), text + 4);
    tok_skip_char(&t, ',');
    EXPECT_STREQ(tok_rest(&t), "y");
    tok_init(&t, text);
    EXPECT_EQ(tok_last_start(&t), nullptr);
}

TEST(Tokenizer, GetBoundKeepsGroupsAndStringsInsideWords)
{
    struct BoundCase {
        const char *text;
        const char *delims;
        bool bind, bindcurly;
        Tokens expected;
    };
    const BoundCase cases[] = {
        {"f(a, b) c", " ", true, false, {"f(a, b)", "c"}},
        {"f(a, b) c", " ", false, false, {"f(a,", "b)", "c"}},
        {"x\"a b\"y z", " ", false, false, {"x\"a b\"y", "z"}},
        {"x`\"a \"b\" c\"'y z", " ", false, false, {"x`\"a \"b\" c\"'y", "z"}},
        {"(a b)[c d] e", " ", true, false, {"(a b)[c d]", "e"}},
        {"s{a b} t", " ", false, true, {"s{a b}", "t"}},
        {"s{a b} t", " ", true, false, {"s{a", "b}", "t"}},
        {"f(a b", " ", true, false, {"f(a b"}},
        {"f(a \")\" b) c", " ", true, false, {"f(a \")\" b)", "c"}},
        {"\"a b\" c", " ", true, false, {"\"a b", "c"}},
        {"a, b", " ,", true, false, {"a", ",", "b"}},
        {"f(a) x", tok_delims, true, false, {"f", "(", "a", ")", "x"}},
    };
    std::vector<char> out(static_cast<size_t>(line_max));
    for (const BoundCase &c : cases) {
        Tokenizer t;
        tok_init(&t, c.text);
        Tokens got;
        for (int guard = 0; guard < 20; ++guard) {
            std::string tok = tok_get_bound(&t, out.data(), c.delims, c.bind, c.bindcurly);
            if (tok.empty())
                break;
            got.push_back(tok);
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(Tokenizer, GetBoundLimits)
{
    std::vector<char> out(static_cast<size_t>(line_max));
    Tokenizer t;
    // A word is cut at line_max - 1 characters.
    std::string big(static_cast<size_t>(line_max) + 100, 'w');
    tok_init(&t, big.c_str());
    EXPECT_EQ(std::strlen(tok_get_bound(&t, out.data(), " ", true, false)),
              static_cast<size_t>(line_max - 1));
    EXPECT_EQ(std::strlen(tok_get_bound(&t, out.data(), " ", true, false)), 101u);

    // A bound group is cut where the buffer ends.
    std::string group = "f(" + std::string(static_cast<size_t>(line_max), 'g') + ")";
    tok_init(&t, group.c_str());
    EXPECT_EQ(std::strlen(tok_get_bound(&t, out.data(), " ", true, false)),
              static_cast<size_t>(line_max - 1));

    // A re-get copies at most 5290 characters of the token.
    tok_init(&t, "");
    tok_push_back(&t, std::string(TOK_MAX_CHARS, 'r').c_str());
    EXPECT_EQ(std::strlen(tok_get_bound(&t, out.data(), " ", false, false)),
              static_cast<size_t>(TOK_BOUND_REGET_MAX));

    EXPECT_EQ(tok_get_bound(&t, nullptr, " ", false, false), nullptr);
}

TEST(Tokenizer, GetFilename)
{
    struct FileCase {
        const char *text;
        int rc;
        const char *name;
        const char *rest;
    };
    const FileCase cases[] = {
        {"\"my file.txt\" x", 0, "my file.txt", " x"},
        {"`\"my \"odd\" file\"'", 0, "my \"odd\" file", ""},
        {"c:/dir.d/a-b~c.txt, replace", 0, "c:/dir.d/a-b~c.txt", ", replace"},
        {"..\\up\\f.dta)", 0, "..\\up\\f.dta", ")"},
        {", replace", 7197, ",", " replace"},
        {")", 7197, ")", ""},
        {"   ", 7197, "", ""},
        {"\"\"", 7197, "", ""},
    };
    for (const FileCase &c : cases) {
        Tokenizer t;
        tok_init(&t, c.text);
        char out[TOK_FILENAME_MAX + 1];
        EXPECT_EQ(tok_get_filename(&t, out), c.rc) << c.text;
        EXPECT_STREQ(out, c.name) << c.text;
        EXPECT_STREQ(tok_rest(&t), c.rest) << c.text;
    }

    // Cut at 5286 characters, also in place in the token buffer.
    std::string longname(6000, 'n');
    std::string quoted = "\"" + longname + "\"";
    for (const std::string &text : {longname, quoted}) {
        Tokenizer t;
        tok_init(&t, text.c_str());
        char out[TOK_FILENAME_MAX + 1];
        EXPECT_EQ(tok_get_filename(&t, out), 0);
        EXPECT_EQ(std::strlen(out), static_cast<size_t>(TOK_FILENAME_MAX));
        tok_init(&t, text.c_str());
        EXPECT_EQ(tok_get_filename(&t, t.token), 0);
        EXPECT_EQ(std::strlen(t.token), static_cast<size_t>(TOK_FILENAME_MAX));
    }
}

TEST(Tokenizer, ExpectChar)
{
    Capture cap;
    struct ExpectCase {
        const char *text;
        int ch;
        int rc;
        const char *rest;
    };
    const ExpectCase cases[] = {
        {"", 0, 0, ""},
        {"   ", 0, 0, ""},
        {",,", ',', 0, ","},
        {" = x", '=', 0, " x"},
        {"==", '=', 198, ""},
        {"x", 0, 198, ""},
        {"ab", 'a', 198, ""},
        {"", ',', 198, ""},
    };
    for (const ExpectCase &c : cases) {
        Tokenizer t;
        tok_init(&t, c.text);
        cap.clear();
        EXPECT_EQ(tok_expect_char(&t, c.ch), c.rc) << c.text;
        EXPECT_STREQ(tok_rest(&t), c.rest) << c.text;
        EXPECT_EQ(cap.text(), c.rc ? "invalid syntax" : "") << c.text;
    }
    // On success the pending Break comes back.
    Tokenizer t;
    tok_init(&t, ")");
    out_break = 1;
    EXPECT_EQ(tok_expect_char(&t, ')'), 1);
    out_break = 0;
}

TEST(Tokenizer, QuotedExtent)
{
    char text[] = "  \"abc\" `\"x `\"y\"' z\"' w \"open";
    Tokenizer t;
    tok_init(&t, text);
    char *start, *end, *after;
    // With a position: only reports.
    ASSERT_EQ(tok_quoted_extent(&t, text, &start, &end, &after), 0);
    EXPECT_EQ(start, text + 3);
    EXPECT_EQ(end, text + 6);
    EXPECT_EQ(after, text + 7);
    EXPECT_EQ(t.c_ptr, text);
    // Without: from the last token's start, and the cursor moves.
    EXPECT_EQ(tok_quoted_extent(&t, nullptr, &start, &end, &after), 1);
    EXPECT_EQ(start, nullptr);
    tok_get(&t, tok_delims);
    tok_get(&t, tok_delims);  // the compound string
    ASSERT_EQ(tok_quoted_extent(&t, nullptr, &start, &end, nullptr), 0);
    EXPECT_EQ(std::string(start, end), "x `\"y\"' z");
    EXPECT_EQ(t.lc_ptr, nullptr);
    EXPECT_STREQ(tok_get(&t, tok_delims), "w");
    // An unterminated string is not found.
    EXPECT_EQ(tok_quoted_extent(&t, t.c_ptr, &start, &end, &after), 1);
    EXPECT_EQ(after, nullptr);
    EXPECT_EQ(tok_quoted_extent(&t, "abc", nullptr, nullptr, nullptr), 1);
}

TEST(Tokenizer, QuoteAndBracketScanners)
{
    bool open = false;
    const char *s = "\"ab\"cd";
    EXPECT_EQ(skip_dquoted(s, &open), s + 4);
    EXPECT_FALSE(open);
    s = "\"abc";
    EXPECT_EQ(skip_dquoted(s, &open), s + 4);
    EXPECT_TRUE(open);

    int depth = -1;
    s = "`\"a `\"b\"' c\"'d";
    EXPECT_STREQ(skip_compound_quoted(s, &depth), "d");
    EXPECT_EQ(depth, 0);
    s = "`\"a `\"b\"' c";
    EXPECT_EQ(*skip_compound_quoted(s, &depth), '\0');
    EXPECT_EQ(depth, 1);

    // The range form stops at its end, and a closing pair cut by it does not
    // close: the text need not be NUL-terminated there.
    struct RangeCase {
        const char *text;
        size_t length;   // the range [text, text + length)
        size_t stop;     // where the scan ends
        int depth;
    };
    const RangeCase ranges[] = {
        {"`\"a\"'b", 6, 5, 0},
        {"`\"a `\"b\"' c\"'d", 14, 13, 0},
        {"`\"a\"'b", 4, 4, 1},   // "' cut in two
        {"`\"a\"'b", 5, 5, 0},   // ends just after the pair
        {"`\"ab", 4, 4, 1},
        {"`\"", 2, 2, 1},
    };
    for (const RangeCase &c : ranges) {
        depth = -1;
        const char *end = skip_compound_quoted(c.text, c.text + c.length, &depth);
        EXPECT_EQ(end - c.text, static_cast<ptrdiff_t>(c.stop)) << c.text << " / " << c.length;
        EXPECT_EQ(depth, c.depth) << c.text << " / " << c.length;
    }

    struct BracketCase {
        const char *text;
        bool bindcurly;
        const char *rest;  // what follows the returned pointer
        bool unbalanced;
    };
    const BracketCase cases[] = {
        {"(a(b)c) d", false, " d", false},
        {"(a[b)c] d", false, " d", false},   // kinds are not matched
        {"(a \")\" b) x", false, " x", false},
        {"(a `\")\"' b) x", false, " x", false},
        {"{a} x", true, " x", false},
        {"(a {b) c}", false, " c}", false},
        {"(a {b) c}) y", true, ") y", false},  // kinds are not matched
        {"(a (b", false, "", true},
        {"(a \"b)", false, "", true},
    };
    for (const BracketCase &c : cases) {
        bool unbalanced = !c.unbalanced;
        EXPECT_STREQ(find_closing_bracket(c.text, &unbalanced, c.bindcurly), c.rest) << c.text;
        EXPECT_EQ(unbalanced, c.unbalanced) << c.text;
    }
}

}  // namespace
