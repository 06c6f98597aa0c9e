#include "engine/data/discard_cmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/data/str_list.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/program_cmd.h"

void discard_state() {
    pool_free_type(POOL_VARLIST);
    pool_free_type(POOL_BUSINESS_CALENDAR);
    str_list_free_all();
    pool_free_type(POOL_LAST_COMMAND);
    pool_free_type(POOL_POSTFILE);
    // Collect first: dropping while walking would break the walk.
    std::vector<std::string> estimation_globals;
    char name[POOL_NAME_SIZE];
    for (const void *p = macro_next(nullptr, name); p; p = macro_next(p, name))
        if (std::strncmp(name, "S_E_", 4) == 0) estimation_globals.emplace_back(name);
    for (const std::string &n : estimation_globals) macro_drop(n.c_str());
    rresult_reset();
    programs_discard_auto();
}

int discard_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    discard_state();
    return 0;
}
