#include "engine/data/remembered_args.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/review.h"

namespace {

constexpr int LINE_CODE_FINISHED = 1;

}  // namespace

void cmd_args_remember(const char *cmd)
{
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    const char *word = tok_get(&cmd_tok, tok_delims);
    const bool given = word && *word;
    tok_restore_pos(&cmd_tok, &pos);
    if (given) {
        const char *rest = cmd_tok.c_ptr;
        while (*rest == ' ' || *rest == '\t') ++rest;
        pool_free(pool_find(cmd, POOL_LAST_COMMAND));
        pool_create_from(cmd, POOL_LAST_COMMAND, 0, rest, static_cast<int32_t>(std::strlen(rest) + 1));
        return;
    }
    const char *kept = static_cast<const char *>(pool_find(cmd, POOL_LAST_COMMAND));
    if (!kept) return;
    // The kept text is copied first: line_buf is about to be rewritten.
    const std::string args = kept;
    const int n = std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s %s", cmd, args.c_str());
    if (!in_program) review_add(line_buf, 1);
    const size_t skip = std::strlen(cmd) + 1;
    tok_init(&cmd_tok, line_buf + (n > 0 && static_cast<size_t>(n) >= skip ? skip : std::strlen(line_buf)));
}

int line_copy_sink(void *dst, const unsigned char *line, int code)
{
    if (code != LINE_CODE_FINISHED) return 0;
    const size_t len = static_cast<size_t>(line[0]) | static_cast<size_t>(line[1]) << 8;
    std::memcpy(dst, line, len);
    return 0;
}
