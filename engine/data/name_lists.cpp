#include "engine/data/name_lists.h"

#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

int object_name_list(int kind, bool allow_empty, bool allow_trailing, const char *kind_word) {
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    bool all = false;
    int given = 0;
    TokenPos after;
    for (;;) {
        tok_save_pos(&cmd_tok, &after);
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (!t[0] || is_varlist_end(t)) break;
        ++given;
        if (std::strcmp(t, "_all") == 0) {
            all = true;
            continue;
        }
        const std::string name = t;
        if (int rc = name_check(name.c_str(), true)) return rc;
        if (!pool_find(name.c_str(), static_cast<PoolObjectType>(kind))) {
            out_tagl_reset();
            const OutputStateGuard saved;
            out_class = OUT_ERROR;
            out_tagl((std::string(kind_word) + " {bf}" + name + "{sf} not found\n").c_str());
            return 111;
        }
    }
    if (allow_trailing) {
        tok_restore_pos(&cmd_tok, &after);
    } else {
        tok_restore_pos(&cmd_tok, &after);
        if (tok_get(&cmd_tok, tok_delims)[0]) return error(198);
        tok_restore_pos(&cmd_tok, &start);
    }
    if (given) return all ? NAMELIST_ALL : NAMELIST_GIVEN;
    if (allow_empty) return NAMELIST_EMPTY;
    return err_required("name or _all");
}
