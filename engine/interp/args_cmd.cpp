#include "engine/interp/args_cmd.h"

#include <cstdio>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"

int args_cmd(int)
{
    char *block = scratch_line_alloc();
    if (!block)
        return 9710;
    struct Release {
        char *block;
        ~Release() { scratch_release(block); }
    } release{block};

    for (int n = 1;; ++n) {
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (*t == '\0')
            break;
        std::string key = std::string("_") + t;
        if (int rc = name_check(key.c_str(), true))
            return rc;
        char pos[24];
        std::snprintf(pos, sizeof pos, "_%d", n);
        macro_get_copy(pos, block);
        if (int rc = macro_set(key.c_str(), block))
            return rc;
    }
    return out_break ? 1 : 0;
}
