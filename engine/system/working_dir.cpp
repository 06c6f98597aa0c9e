#include "engine/system/working_dir.h"

#include <unistd.h>

#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/paths.h"

namespace {

int deprecated_notice(const char *text) {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_apply_class();
    out_text(text);
    return 0;
}

}  // namespace

int change_dir(char *path, bool quiet) {
    if (path[0] == '\0') str_copy_bounded(path, "~", PATH_BUF_SIZE);
    if (std::strcmp(path, ".") != 0 && std::strcmp(path, "..") != 0)
        path_expand_tilde_sized(path, PATH_BUF_SIZE, 1);
    if (::chdir(path) != 0) {
        if (!quiet) {
            out_error("unable to change to ");
            out_text(path);
            out_newline();
        }
        return 170;
    }
    char buf[PATH_BUF_SIZE];
    if (cwd_get(buf)) str_copy_bounded(path, buf, PATH_BUF_SIZE);
    if (!quiet) {
        const OutputStateGuard saved;
        out_class = OUT_RESULT;
        out_apply_class();
        out_text(path);
        out_newline();
    }
    return 0;
}

int cd_cmd(int) {
    if (by_state != 0) return error(190);
    char path[PATH_BUF_SIZE];
    path[0] = '\0';
    if (*tok_peek_nonblank(&cmd_tok) != '\0') {
        int rc = tok_get_filename(&cmd_tok, path);
        if (rc) return error(rc);
        if (*tok_peek_nonblank(&cmd_tok) != '\0') return error(198);
    }
    return change_dir(path, false);
}

int pwd_cmd(int) {
    if (by_state != 0) return error(190);
    if (*tok_peek_nonblank(&cmd_tok) != '\0') return error(198);
    char buf[PATH_BUF_SIZE];
    if (!cwd_get(buf)) return err_line("Unix refuses to provide that information", 9001);
    const OutputStateGuard saved;
    out_class = OUT_RESULT;
    out_apply_class();
    out_text(buf);
    return out_newline();
}

int who_cmd(int) { return deprecated_notice("-who- is a deprecated command\n"); }
int simulinit_cmd(int) { return deprecated_notice("-simulinit- is a deprecated command\n"); }
