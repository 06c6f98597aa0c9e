#include "engine/interp/builtin_cmds.h"

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"

// No extended macro function exists yet, so every function word is one the
// dispatcher of those functions does not know.
int ext_macro_fn(char *out)
{
    out[0] = '\0';
    const char *word = tok_get(&cmd_tok, tok_delims);
    return err_not_allowed(word);
}
