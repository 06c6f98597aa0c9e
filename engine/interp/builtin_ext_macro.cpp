#include "engine/interp/builtin_cmds.h"

#include <cstring>

#include "engine/data/display_cmd.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_list.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_ref_text.h"
#include "engine/system/set_cmd.h"

// Only the list, set, log, char and display functions exist so far; every
// other function word is one the dispatcher does not know.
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
    if (abbrev_match(word, "display", 2))
        return display_text_fn(out);
    const int rc = matrix_ext_macro_fn(word, out);
    if (rc >= 0)
        return rc;
    return err_not_allowed(word);
}
