#include "engine/data/erase_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "engine/data/file_services.h"
#include "engine/interp/execute.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"

namespace {

// Letters followed by "://".
bool has_url_scheme(const char *s) {
    const char *p = s;
    while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
    return p > s && std::strncmp(p, "://", 3) == 0;
}

}  // namespace

int erase_cmd(int) {
    tok_push_back(&cmd_tok, "using");
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    char path[PATH_BUF_SIZE];
    str_copy_bounded(path, rec->using_name, sizeof path);
    if (has_url_scheme(path)) return file_error_report(608, path);
    path_expand_tilde_sized(path, sizeof path, 1);
    path_make_absolute_sized(path, sizeof path);
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return file_error_report(601, path);
    ::close(fd);
    return file_erase(path, true);
}
