#include "engine/interp/builtin_cmds.h"

#include <cstring>

#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_list.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/set_cmd.h"

// Only the list, set, log and char functions exist so far; every other
// function word is one the dispatcher does not know.
int ext_macro_fn(char *out)
{
    out[0] = '\0';
    const char *word = tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(word, "list") == 0)
        return macro_list_fn(&cmd_tok, out);
    if (std::strcmp(word, "set") == 0)
        return macro_fn_set(&cmd_tok, out);
    if (std::strcmp(word, "log") == 0)
        return macro_fn_log(&cmd_tok, out);
    if (std::strcmp(word, "char") == 0)
        return char_macro_value(&cmd_tok, out);
    return err_not_allowed(word);
}
