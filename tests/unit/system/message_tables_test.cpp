#include "engine/system/message_tables.h"

#include "engine/interp/output_prims.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MessageTables, PiecesByNumber) {
    struct Row { int n; const char *text; };
    const Row rows[] = {
        {0, "not possible on xp data\n"}, {4, "syntax"}, {12, "too few "},
        {27, ""}, {40, "name"}, {65, "'%s' found where %s expected\n"},
        {70, "may not use noninteger frequency weights\n"}, {72, "nothing"},
        // Past the end: the last piece.
        {73, "nothing"}, {100, "nothing"}, {-1, "nothing"},
    };
    for (const Row &r : rows) {
        char buf[ERRMSG_PIECE_SIZE];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(errmsg_piece(buf, r.n), r.text) << r.n;
    }
}

// The numbered output texts live with the output primitives; start-up
// reports its failures with texts 6 and 7.
TEST(MessageTables, OutputTextsByNumber) {
    struct Row { int n; const char *text; };
    const Row rows[] = {
        {0, ""}, {1, "     (8087 support included)\r\n"}, {5, "Invalid option(s)\r\n"},
        {6, "\r\nInitialization failure.\r\n"}, {7, "\r\nAllocation failure.\r\n"},
        {11, "nvar %d nobs %d\n"}, {26, "chi2(x) = x%8.4fx  Prob>chi2 = x%5.3f\n"},
        {40, ""}, {54, " predicts %s perfectly"}, {82, "(Type exit to return to Kelvo)"},
        {97, "A new version of Kelvo is available\n"}, {103, "iterated principal factors"},
        {104, "Component    Eigenvalue     Difference    Proportion    Cumulative\n"},
    };
    for (const Row &r : rows) {
        char buf[MESSAGE_TEXT_SIZE];
        EXPECT_STREQ(message_text(buf, r.n), r.text) << r.n;
    }
}

}  // namespace
