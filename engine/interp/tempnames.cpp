#include "engine/interp/tempnames.h"

#include <cstring>
#include <string>

#include "engine/interp/break_poll.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

namespace {

// Name requests since the last Break poll.
int poll_count = 0;

}  // namespace

int tempnames_cmd(int mode)
{
    for (;;) {
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (*t == '\0')
            break;
        std::string key = std::string("_") + t;
        if (int rc = name_check(key.c_str(), true))
            return rc;
        char name[TMPNAME_SIZE];
        if (mode == 1)
            tempname_next(name);
        else
            tmpname_next(name);
        if (macro_set(key.c_str(), name) != 0)
            return 950;
    }
    break_poll(&poll_count);
    return out_break;
}

char *cwd_text(char *buffer)
{
    buffer[0] = 'j';
    buffer[1] = '\0';
    path_make_absolute_sized(buffer, CWD_TEXT_SIZE);
    size_t n = std::strlen(buffer);
    buffer[n >= 2 ? n - 2 : 0] = '\0';
    return buffer;
}
