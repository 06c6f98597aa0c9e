#include "engine/interp/errors.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

// Wrapped paragraph text as one line: runs of blanks and line ends become one
// blank.
std::string flat(const std::string &text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

struct CodeCase {
    int code;
    int returns;
    const char *shown;  // the rendered message, lines joined by "\n"
};

// What error() shows and hands back, for the codes it maps and a sample of
// the others (help links render as their text).
constexpr CodeCase kCodes[] = {
    {0, 0, ""},
    {1, 1, ""},
    {601, 601, ""},
    {2, 2, "connection timed out -- see help r(2) for troubleshooting"},
    {3, 3, "no dataset in use"},
    {102, 102, "too few variables specified"},
    {107, 107, "not possible with numeric variable"},
    {120, 120, "invalid %format"},
    {125, 125, "invalid numlist has elements outside of allowed range"},
    {131, 131, "not possible with test"},
    {197, 197, "invalid syntax"},
    {198, 198, "invalid syntax"},
    {199, 199, "unrecognized command"},
    {301, 301, "last estimates not found"},
    {302, 302, "last test not found"},
    {305, 305, "ml model not found"},
    {411, 411, "nonpositive values encountered"},
    {677, 677, "remote connection failed -- see help r(677) for troubleshooting"},
    {913, 913,
     "op. sys. refuses to provide sufficient memory;\n"
     "    op. sys. provided base request, but then refused to provide\n"
     "    sufficient memory for matsize"},
    {1002, 1002, "too many by variables"},
    {2000, 0, "no observations"},
    {2001, 2001, "insufficient observations"},
    {3000, 3000, "Tolva compile-time error"},
    {3001, 3001, "Tolva run-time error"},
    {3999, 3999, "Tolva run-time error"},
    {4024, 4024, "creators new, clone, clone1, copy, and reference may not be combined with super"},
    {6101, 101, "time-series operators not allowed"},
    {6102, 101, "factor variables not allowed"},
    {6103, 101, "interaction operators not allowed"},
    {6104, 101, "factor variables and time-series operators not allowed"},
    {6105, 101, "o. operator not allowed"},
    {6106, 101, "iweights not allowed with robust"},
    {7196, 180, "invalid attempt to modify label"},
    {7197, 198, "invalid file specification"},
    {7198, 198, "multiple by's not allowed"},
    {8001, 0, "irrelevant under Unix"},
    {8002, 0, "request ignored because of batch mode"},
    {8005, 0, "note: not possible in Kelvo(console)"},
    {9196, 9196, "could not restore sort index -- system header not found"},
    {9202, 9202, ""},
};

TEST(ErrorsTest, CodesShowTheirMessageAndReturnTheirCode) {
    for (const CodeCase &c : kCodes) {
        Capture cap;
        out_class = OUT_RESULT;
        EXPECT_EQ(error(c.code), c.returns) << "code " << c.code;
        EXPECT_EQ(cap.text(), c.shown) << "code " << c.code;
        EXPECT_EQ(out_class, OUT_RESULT) << "error() must restore the class, code " << c.code;
    }
}

TEST(ErrorsTest, ErrorsAreInTheErrorStyleAndNotesAreNot) {
    {
        Capture cap;
        error(198);
        EXPECT_NE(cap.markup().find("{err}invalid syntax"), std::string::npos) << cap.markup();
    }
    {
        Capture cap;
        error(8001);
        EXPECT_EQ(cap.markup().find("{err}"), std::string::npos) << cap.markup();
    }
}

TEST(ErrorsTest, HelpLinksGoOutAsMarkup) {
    Capture cap;
    error(663);
    const std::string m = cap.markup();
    EXPECT_NE(m.find("{err}remote connection to proxy failed -- see help {help r(663)} for troubleshooting"),
              std::string::npos) << m;
}

TEST(ErrorsTest, NoObservationsIsANoteUnderBy) {
    const int saved = by_state;
    by_state = 1;
    {
        Capture cap;
        EXPECT_EQ(error(2000), 0);
        EXPECT_EQ(error(2001), 2001);
        EXPECT_EQ(cap.text(), "no observations\ninsufficient observations");
        EXPECT_EQ(cap.markup().find("{err}"), std::string::npos) << cap.markup();
    }
    by_state = saved;
}

TEST(ErrorsTest, QuietLevelsDropTheMessageButNotTheCode) {
    {
        Capture cap;
        out_quiet_level = QUIET_QUIETLY;
        EXPECT_EQ(error(198), 198);
        EXPECT_EQ(cap.text(), "invalid syntax");  // errors pass quietly
        EXPECT_EQ(error(8002), 0);
        EXPECT_EQ(cap.text(), "invalid syntax");  // notes do not
    }
    {
        Capture cap;
        out_quiet_level = QUIET_CAPTURE;
        EXPECT_EQ(error(6102), 101);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(ErrorsTest, ErrorInContextIsOneParagraph) {
    {
        Capture cap;
        EXPECT_EQ(error_in_context("option x", 198, 1), 198);
        EXPECT_EQ(cap.text(), "option x: invalid syntax");
    }
    {
        Capture cap;
        EXPECT_EQ(error_in_context("", 198, 1), 198);
        EXPECT_EQ(cap.text(), "invalid syntax");
        EXPECT_EQ(error_in_context(nullptr, 7198, 0), 198);
    }
    EXPECT_EQ(error_reset_flag, 1);
}

struct FixedCase {
    const char *name;
    ReturnCode (*call)();
    int returns;
    const char *shown;
};

TEST(ErrorsTest, FixedMessagesLeaveTheErrorClass) {
    const FixedCase cases[] = {
        {"brace", [] { return err_close_brace_missing(); }, 198,
         "program error:  matching close brace not found"},
        {"quotes", [] { return err_quotes_unbalanced(); }, 198, "quotes unbalanced"},
        {"unmatched", [] { return err_unmatched_quote(); }, 198, "unmatched quote"},
        {"after {", [] { return err_code_after_brace('{'); }, 198,
         "program error:  code follows on the same line as open brace"},
        {"after }", [] { return err_code_after_brace('}'); }, 198,
         "program error:  code follows on the same line as close brace"},
        {"op", [] { return err_operator_invalid("L."); }, 198, "L.:  operator invalid"},
        {"op null", [] { return err_operator_invalid(nullptr); }, 198, "operator invalid"},
        {"d20", [] { return err_operator_d20("D21."); }, 198,
         "D21.:  operator invalid:  D20 is maximum allowed difference"},
        {"too long", [] { return err_operator_too_long("LLLL."); }, 1000, "LLLL.:  operator too long"},
        {"not found", [] { return err_not_found("foo"); }, 111, "foo not found"},
        {"equation", [] { return err_equation_unknown("eq1"); }, 111, "equation eq1 not found"},
        {"variable", [] { return err_variable_not_found("mpg"); }, 111, "variable mpg not found"},
        {"ambiguous", [] { return err_ambiguous_abbrev("m"); }, 111, "m ambiguous abbreviation"},
        {"local", [] { return err_macro_not_found("_x"); }, 111, "local macro `x' not found"},
        {"global", [] { return err_macro_not_found("S_1"); }, 111, "global macro $S_1 not found"},
        {"regressor", [] { return err_regressor_not_found("z"); }, 111, "regressor z not found"},
        {"label", [] { return err_label_not_found("lab"); }, 111, "label lab not found"},
        {"matrix", [] { return err_matrix_not_found("A"); }, 111, "matrix A not found"},
        {"eq303", [] { return err_equation_not_found("e2"); }, 303, "equation e2 not found"},
        {"eq303 null", [] { return err_equation_not_found(nullptr); }, 303, "equation not found"},
        {"required", [] { return err_required("varlist"); }, 100, "varlist required"},
        {"not allowed", [] { return err_not_allowed("weights"); }, 101, "weights not allowed"},
        {"invalid", [] { return err_invalid("name"); }, 198, "invalid name"},
    };
    for (const FixedCase &c : cases) {
        Capture cap;
        out_class = OUT_RESULT;
        EXPECT_EQ(c.call(), c.returns) << c.name;
        EXPECT_EQ(cap.text(), c.shown) << c.name;
        EXPECT_EQ(out_class, OUT_ERROR) << c.name;
    }
}

TEST(ErrorsTest, VariableNamesAreSetOffInBold) {
    Capture cap;
    err_variable_not_found("mpg");
    const std::string m = cap.markup();
    EXPECT_NE(m.find("{bf}"), std::string::npos) << m;
    EXPECT_NE(m.find("{sf} not found"), std::string::npos) << m;
}

TEST(ErrorsTest, LongOperatorsEndTheLine) {
    const std::string op30(30, 'L');
    const std::string op29(29, 'L');
    {
        Capture cap;
        err_operator_invalid(op30.c_str());
        EXPECT_EQ(cap.text(), op30 + "\noperator invalid");
    }
    {
        Capture cap;
        err_operator_invalid(op29.c_str());
        EXPECT_EQ(cap.text(), op29 + ":  operator invalid");
    }
}

TEST(ErrorsTest, NameErrorKinds) {
    struct Case {
        int kind;
        const char *name;
        int returns;
        const char *shown;
    };
    const Case cases[] = {
        {1, "1x", 198, "1x invalid name"},
        {1, "", 198, "invalid name"},
        {2, "a-b", 198, "a-b invalid varname"},
        {3, "x", 110, "x already defined"},
        {4, "m", 111, "m ambiguous abbreviation"},
        {5, "y", 111, "y not found"},
        {6, "rep78", 182, "rep78 not labeled"},
        {0, "z", 9202, ""},
    };
    for (const Case &c : cases) {
        Capture cap;
        out_class = OUT_TEXT;
        EXPECT_EQ(name_error(c.kind, c.name), c.returns) << c.kind;
        EXPECT_EQ(cap.text(), c.shown) << c.kind;
        EXPECT_EQ(out_class, OUT_TEXT) << c.kind;
    }
}

TEST(ErrorsTest, FoundWhereExpected) {
    {
        Capture cap;
        EXPECT_EQ(err_found_where_expected("abcdefghijklmnopqrstuvwxy", 1, "varname", 0), 198);
        EXPECT_EQ(cap.text(), "'abcdefghijklmnopqrs...wxy' found where varname expected");
    }
    {
        Capture cap;
        err_found_where_expected("", 1, "varname", 1);
        EXPECT_EQ(cap.text(), "nothing found where 'varname' expected");
    }
    {
        Capture cap;
        err_found_where_expected("(", 1, nullptr, 1);
        EXPECT_EQ(cap.text(), "'(' found where nothing expected");
    }
    {
        // A brace typed by the user shows as itself.
        Capture cap;
        err_found_where_expected("{", 1, "varlist", 0);
        EXPECT_EQ(cap.text(), "'{' found where varlist expected");
    }
}

TEST(ErrorsTest, NumlistMessages) {
    struct Case {
        int code;
        int single;
        int returns;
        const char *shown;
    };
    const Case cases[] = {
        {121, 0, 121, "invalid numlist"},
        {121, 1, 121, "invalid number"},
        {122, 1, 122, "number required"},
        {123, 1, 123, "single number required"},
        {124, 1, 124, "invalid numlist has elements out of order"},
        {125, 1, 125, "invalid number, outside of allowed range"},
        {125, 0, 125, "invalid numlist has elements outside of allowed range"},
        {126, 1, 126, "invalid number, noninteger value"},
        {127, 0, 127, "invalid numlist has missing values"},
        {127, 1, 127, "invalid number, missing not allowed"},
        {120, 0, 0, ""},
        {128, 1, 0, ""},
    };
    for (const Case &c : cases) {
        Capture cap;
        EXPECT_EQ(numlist_error(c.code, c.single), c.returns) << c.code;
        EXPECT_EQ(cap.text(), c.shown) << c.code << " " << c.single;
    }
}

TEST(ErrorsTest, NoteNoObservationsLeavesTheTextClass) {
    Capture cap;
    EXPECT_EQ(note_no_observations(), 0);
    EXPECT_EQ(cap.text(), "no observations");
    EXPECT_EQ(out_class, OUT_TEXT);
}

TEST(ErrorsTest, MessagePieces) {
    {
        Capture cap;
        EXPECT_EQ(err_format_piece("weights", 25, 101), 101);
        EXPECT_EQ(cap.text(), "weights not allowed");
    }
    {
        // A piece with other directives is filled as a pattern, not a format.
        Capture cap;
        EXPECT_EQ(err_format_piece("x", 67, 9), 9);
        EXPECT_EQ(cap.text(), "obs was %d, now %d");
    }
    {
        Capture cap;
        err_name_prefix("myvar");
        err_piece(41);
        EXPECT_EQ(cap.text(), "myvar no variables defined");
    }
}

TEST(ErrorsTest, AdviceParagraphs) {
    const int saved = matsize;
    matsize = 400;
    {
        Capture cap;
        EXPECT_EQ(error(908), 908);
        const std::string t = flat(cap.text());
        EXPECT_EQ(cap.lines().front(), "matsize too small");
        EXPECT_NE(t.find("You need to increase matsize; it is currently 400."), std::string::npos) << t;
        EXPECT_NE(t.find("Use set matsize; see help matsize."), std::string::npos) << t;
        EXPECT_NE(t.find("Use the c. operator on such variables."), std::string::npos) << t;
        EXPECT_NE(cap.markup().find("{help set emptycells}"), std::string::npos);
    }
    matsize = saved;
    {
        Capture cap;
        error(907);
        const std::string t = flat(cap.text());
        EXPECT_NE(t.find("You have attempted to use an interaction with too many levels"),
                  std::string::npos) << t;
        EXPECT_NE(t.find("either increase maxvar or set emptycells drop to"), std::string::npos) << t;
    }
    {
        Capture cap;
        error(914);
        const auto &l = cap.lines();
        ASSERT_EQ(l.size(), 5u);
        EXPECT_EQ(l[0], "op. sys. refused to allow Kelvo to open temporary file.");
        EXPECT_EQ(l[1].rfind("    Unix told Kelvo the temporary directory is \"", 0), 0u) << l[1];
        EXPECT_EQ(l[4], "    Unix environment variable TMPDIR.");
    }
}

}  // namespace
