// The _parse command: subcommands that rearrange the text of a caller's
// local into other locals. Here the dispatch and comma, expand and
// canonicalize; the option rewriting subcommands are in
// parse_option_rewrite.h.
//
// Needs: the tokenizer, macro store, names, standard parse and option
// readers, errors and output.
#pragma once
#include <cstdint>

#include "engine/interp/names.h"

constexpr int COMMON_OPTION_MAX = 200;
constexpr int COMMON_NAME_MAX = NAME_MAX_BYTES;
constexpr int COMMON_ARG_MAX = 2048;

struct CommonOption {
    uint8_t min_abbrev;
    uint8_t is_switch;
    char name[COMMON_NAME_MAX + 1];
};
struct CommonOptionList {
    int32_t count;
    CommonOption entries[COMMON_OPTION_MAX];
};

int parse_private_cmd(int mode = 0);
// Offset of the dividing comma of text (outside double quotes and ( [ groups,
// with bindcurly also {), or its length.
int parse_comma_split(const char *text, bool bindcurly);

int parse_comma_sub();
int parse_expand_sub();
int parse_canonicalize_sub();

// Shared with the rewriting subcommands: reads "name" as a local macro name
// into key ("_" + name, 130 bytes). 0, 197 (nothing there) or 198.
int parse_read_local_name(char *key);
// The next token must be ":". 0 or 197.
int parse_expect_colon();
