#include "engine/interp/dispatch.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "engine/classes/class_refs.h"
#include "engine/interp/ado_autoload.h"
#include "engine/interp/command_table.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"

int cmd_counter = 0;

int abbrev_match(const char *word, const char *name, int min)
{
    if (word[0] != name[0])
        return 0;
    int n = 0;
    while (word[n]) {
        // A word longer than the name fails here, at the name's terminator.
        if (word[n] != name[n])
            return 0;
        ++n;
    }
    return n >= min ? 1 : 0;
}

namespace {

int fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// A word that names no built-in (or a built-in not built yet): a defined
// program, or an ado-file along the ado path.
int cmd_unrecognized()
{
    return cmd_run_unrecognized();
}

bool row_in_force(const CmdRow &row)
{
    if (row.win_only && !cmd_table_windowed)
        return false;
    return version_in_force >= row.ver_min && version_in_force < row.ver_below;
}

// Runs the command word; reduced: only the set that runs while lines are read
// without being executed, where every other word is skipped.
int run_word(bool reduced)
{
    unsigned char c = static_cast<unsigned char>(cmd_word[0]);
    if (c == '{') {
        if (cmd_block_handler)
            return cmd_call(cmd_block_handler, 0);
        return reduced ? 0 : cmd_unrecognized();
    }
    if (c == '!')
        return reduced ? 0 : cmd_call(cmd_shell_escape_handler, 0);

    const CmdRow *row = cmd_row_find(cmd_word, reduced);
    if (row && row->handler)
        return cmd_call(row->handler, row->mode);
    if (reduced)
        return 0;
    // A built-in whose work is done by an ado-file is found under its full
    // name, so its abbreviations work as they do for every built-in; so is
    // a command of the base ado library.
    const char *full = row ? row->name : ado_library_name(cmd_word);
    if (full)
        std::snprintf(cmd_word, sizeof cmd_word, "%s", full);
    return cmd_unrecognized();
}

}  // namespace

int abbrev_match_nocase(const char *word, const char *name, int min)
{
    if (fold(static_cast<unsigned char>(word[0])) != fold(static_cast<unsigned char>(name[0])))
        return 0;
    int n = 0;
    while (word[n]) {
        if (fold(static_cast<unsigned char>(word[n])) != fold(static_cast<unsigned char>(name[n])))
            return 0;
        ++n;
    }
    return n >= min ? 1 : 0;
}

const CmdRow *cmd_row_find(const char *word, bool reduced)
{
    unsigned char c = static_cast<unsigned char>(word[0]);
    CmdChain chain = reduced ? cmd_chain_reduced(c) : cmd_chain_full(c);
    for (int i = 0; i < chain.count; ++i) {
        const CmdRow &row = chain.rows[i];
        if (row_in_force(row) && abbrev_match(word, row.name, row.min))
            return &row;
    }
    return nullptr;
}

const char *ado_library_name(const char *word)
{
    const CmdChain chain = cmd_chain_ado_library();
    for (int i = 0; i < chain.count; ++i) {
        const CmdRow &row = chain.rows[i];
        if (row_in_force(row) && abbrev_match(word, row.name, row.min))
            return row.name;
    }
    return nullptr;
}

int cmd_call(CmdHandler handler, int mode)
{
    // A container that exceeds its maximum size is out of memory as well.
    try {
        return handler(mode);
    } catch (const std::bad_alloc &) {
        return error(909);
    } catch (const std::length_error &) {
        return error(909);
    }
}

int cmd_dispatch()
{
    cmd_state_reset();
    if (++cmd_counter >= CMD_COUNTER_WRAP)
        cmd_counter = 1;

    if (cmd_word[0] == '\0' || cmd_word[0] == '*')
        return 0;
    bool reduced = cmd_execute == 0;

    if (cmd_word[0] == '.') {
        if (cmd_word[1] != '\0')
            return reduced ? 0 : cls_object_cmd();
        // A lone period: the next word is the command.
        std::snprintf(cmd_word, sizeof cmd_word, "%.*s", CMD_WORD_MAX,
                      tok_get(&cmd_tok, tok_delims));
        if (cmd_word[0] == '\0')
            return 0;
    }
    return run_word(reduced);
}
