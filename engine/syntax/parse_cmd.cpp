#include "engine/syntax/parse_cmd.h"

#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/scope_guard.h"
#include "engine/syntax/clause_engine.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tokenize_cmd.h"
#include "engine/system/settings.h"

namespace {

// Local 0 became the text of parse from this version on.
constexpr int LOCAL0_VERSION = 600;

}  // namespace

int parse_cmd(int) {
    char *text = nullptr;
    char *after = nullptr;
    if (int rc = quoted_argument(tok_rest(&cmd_tok), &text, &after)) return rc;

    char *copy = scratch_line_alloc();
    if (copy == nullptr) return 9710;
    char *work = scratch_line_alloc();
    if (work == nullptr) {
        scratch_release(copy);
        return 9710;
    }
    auto release = on_scope_exit([copy] { scratch_release(copy); });

    if (text != nullptr) {
        const size_t n = strnlen(text, static_cast<size_t>(line_max - 1));
        std::memcpy(copy, text, n);
        copy[n] = 0;
    } else {
        if (version_in_force < LOCAL0_VERSION) return error(198);
        macro_get_copy("_0", copy);
    }

    char chars[PARSE_CHARS_SIZE];
    if (int rc = parse_chars_option(after, chars)) return rc;

    if (chars[0] != 0) return positional_locals_split(copy, chars);

    parse_record_reset_specs(&cmd_parse);
    tok_init(&cmd_tok, copy);
    return parse_clauses(work);
}
