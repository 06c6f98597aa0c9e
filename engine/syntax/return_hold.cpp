#include "engine/syntax/return_hold.h"

#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/temp_files.h"

namespace {

static_assert(RETURN_HOLDS_MAX == RRESULT_HOLD_SLOTS);

void *hold_find(const char *name, int *index)
{
    int32_t user = -1;
    void *entry = pool_lookup(name, RETURN_HOLD_KIND, &user);
    if (entry != nullptr && index != nullptr)
        *index = user;
    return entry;
}

void hold_release(void *entry)
{
    const int32_t index = pool_entry(entry)->user;
    if (index >= 0 && index < RETURN_HOLDS_MAX) {
        rresult_free_slot(index);
    }
    pool_free(entry);
}

int hold_message(const char *name, const char *what, int rc)
{
    out_class = OUT_ERROR;
    out_text("_return ");
    out_text(name);
    out_text(what);
    return rc;
}

int rhold_hold()
{
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(name.c_str(), true))
        return rc;
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0')
        return error(198);
    if (hold_find(name.c_str(), nullptr) != nullptr)
        return hold_message(name.c_str(), " already exists\n", 110);
    bool used[RETURN_HOLDS_MAX] = {};
    int32_t user = 0;
    for (const void *p = pool_next(nullptr, nullptr, RETURN_HOLD_KIND, &user); p != nullptr;
         p = pool_next(p, nullptr, RETURN_HOLD_KIND, &user))
        if (user >= 0 && user < RETURN_HOLDS_MAX)
            used[user] = true;
    int index = 0;
    while (index < RETURN_HOLDS_MAX && used[index])
        ++index;
    if (index == RETURN_HOLDS_MAX) {
        out_error("too many _returns held\n");
        return 1000;
    }
    void *entry = pool_create(name.c_str(), RETURN_HOLD_KIND, index, 0);
    if (entry == nullptr)
        return error(950);
    if (int rc = rresult_hold_slot(index)) {
        pool_free(entry);
        return error(rc);
    }
    return 0;
}

int rhold_restore()
{
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(name.c_str(), true))
        return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec))
        return rc;
    const bool keep = opt_switch(&cmd_tok, rec, "hold", 1, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec))
        return rc;
    int index = -1;
    void *entry = hold_find(name.c_str(), &index);
    if (entry == nullptr || index < 0 || index >= RETURN_HOLDS_MAX)
        return hold_message(name.c_str(), " not found\n", 111);
    if (keep) {
        if (int rc = rresult_copy_slot(index))
            return error(rc);
        return 0;
    }
    rresult_unhold_slot(index);
    pool_free(entry);
    return 0;
}

int rhold_drop()
{
    std::string name = tok_get(&cmd_tok, tok_delims);
    const bool all = name == "_all";
    if (!all) {
        if (int rc = name_check(name.c_str(), true))
            return rc;
    }
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0')
        return error(198);
    if (all) {
        while (void *p = pool_next(nullptr, nullptr, RETURN_HOLD_KIND, nullptr))
            hold_release(p);
        return 0;
    }
    void *entry = hold_find(name.c_str(), nullptr);
    if (entry == nullptr)
        return hold_message(name.c_str(), " not found\n", 111);
    hold_release(entry);
    return 0;
}

int rhold_dir()
{
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0')
        return error(198);
    char name[POOL_NAME_SIZE];
    out_class = OUT_TEXT;
    for (const void *p = pool_next(nullptr, name, RETURN_HOLD_KIND, nullptr); p != nullptr;
         p = pool_next(p, name, RETURN_HOLD_KIND, nullptr)) {
        out_text(name);
        if (out_newline())
            break;
    }
    return out_break;
}

}  // namespace

int return_hold_cmd(int)
{
    const std::string sub = tok_get(&cmd_tok, tok_delims);
    if (sub == "hold")
        return rhold_hold();
    if (!sub.empty() && abbrev_match(sub.c_str(), "restore", 3))
        return rhold_restore();
    if (sub == "drop")
        return rhold_drop();
    if (sub == "dir")
        return rhold_dir();
    return error(198);
}

void return_hold_drop_since(int mark)
{
    char name[POOL_NAME_SIZE];
    void *entry = pool_next(nullptr, name, RETURN_HOLD_KIND, nullptr);
    while (entry != nullptr) {
        void *next = pool_next(entry, nullptr, RETURN_HOLD_KIND, nullptr);
        if (tempname_since(name, mark))
            hold_release(entry);
        entry = next;
        if (entry != nullptr)
            std::memcpy(name, pool_entry(entry)->name, POOL_NAME_SIZE);
    }
}
