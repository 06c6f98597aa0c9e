// Remembered command arguments: given, they are kept; omitted, the line is
// rewritten with them and the tokenizer reads them. The printer's line copy
// copies exactly the length its first two bytes state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/data/pool.h"
#include "engine/data/remembered_args.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"

namespace {

void put_line(const char *text)
{
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", text);
    tok_init(&cmd_tok, line_buf);
    tok_get(&cmd_tok, tok_delims);   // the command word
}

TEST(RememberedArgs, KeptThenSuppliedAgain)
{
    pool_free(pool_find("oldgraph", POOL_LAST_COMMAND));
    // Never given: nothing happens.
    put_line("oldgraph");
    cmd_args_remember("oldgraph");
    EXPECT_STREQ(line_buf, "oldgraph");
    put_line("oldgraph   y x, by(g)");
    cmd_args_remember("oldgraph");
    EXPECT_STREQ(tok_get(&cmd_tok, tok_delims), "y");
    put_line("oldgraph");
    cmd_args_remember("oldgraph");
    EXPECT_STREQ(line_buf, "oldgraph y x, by(g)");
    EXPECT_STREQ(tok_get(&cmd_tok, tok_delims), "y");
    // New arguments replace the old ones.
    put_line("oldgraph z");
    cmd_args_remember("oldgraph");
    put_line("oldgraph");
    cmd_args_remember("oldgraph");
    EXPECT_STREQ(line_buf, "oldgraph z");
    pool_free(pool_find("oldgraph", POOL_LAST_COMMAND));
}

TEST(LineCopySink, CopiesTheStatedLength)
{
    struct Case {
        unsigned char line[8];
        int code;
        size_t copied;
    };
    const Case cases[] = {
        {{5, 0, 'a', 'b', 'c', 'x', 'x', 'x'}, 1, 5},
        {{2, 0, 'a', 'b', 'c', 'x', 'x', 'x'}, 1, 2},   // only the length field
        {{5, 0, 'a', 'b', 'c', 'x', 'x', 'x'}, 0, 0},   // not a finished line
    };
    for (const Case &c : cases) {
        unsigned char dst[8];
        std::memset(dst, '-', sizeof dst);
        EXPECT_EQ(line_copy_sink(dst, c.line, c.code), 0);
        for (size_t k = 0; k < sizeof dst; ++k)
            EXPECT_EQ(dst[k], k < c.copied ? c.line[k] : '-') << k;
    }
}

}  // namespace
