#include "engine/data/dir_cmd.h"

#include <glob.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/shell_escape_cmd.h"

namespace {

bool has_glob_chars(const char *s) { return std::strpbrk(s, "*?[") != nullptr; }

}  // namespace

int dir_cmd(int) {
    tok_push_back(&cmd_tok, "using");
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_SPECIAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const int wide = opt_switch(&cmd_tok, rec, "wide", 1, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    std::vector<std::string> argv = {"ls", "-F", wide ? "-C" : "-l"};
    const bool named = !(rec->using_name[0] == ' ' && rec->using_name[1] == '\0') && rec->using_name[0];
    if (named) {
        char path[PATH_BUF_SIZE];
        str_copy_bounded(path, rec->using_name, sizeof path);
        path_make_absolute_sized(path, sizeof path);
        glob_t g{};
        if (has_glob_chars(path) && glob(path, GLOB_NOCHECK, nullptr, &g) == 0) {
            for (size_t i = 0; i < g.gl_pathc; ++i) argv.emplace_back(g.gl_pathv[i]);
        } else {
            argv.emplace_back(path);
        }
        globfree(&g);
    }
    // "--" ends ls's options: a file whose name begins with "-" is a name.
    argv.insert(argv.begin() + 3, "--");
    return os_run_copy_output(argv);
}
