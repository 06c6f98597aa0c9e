#include "engine/data/rename_cmd.h"

#include <cstdio>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/varlist.h"

int var_rename(int var, const char *newname) {
    // Adding a variable of the new name runs every check a new name needs.
    if (int rc = var_add(newname, ST_BYTE)) return rc;
    const std::string oldname = dsa_var_name(dsa_current, var);
    ds_var_changed(var);
    ds_var_changed(cur_K);
    if (void *lab = pool_find(oldname.c_str(), POOL_VAR_LABEL)) pool_rename(lab, newname);
    for (void *c = pool_find(oldname.c_str(), POOL_CHARACTERISTIC); c;) {
        void *next = pool_next_same_name(c, POOL_CHARACTERISTIC);
        pool_rename(c, newname);
        c = next;
    }
    dsa_truncate_vars(dsa_current, cur_K - 1);
    std::snprintf(dsa_var_name(dsa_current, var), DSA_NAME_SIZE, "%s", newname);
    ++ds_rename_count;
    return 0;
}

int rename_cmd(int) {
    if (by_state) return error(190);
    const char *t = tok_get(&cmd_tok, tok_delims_notilde);
    if (!t[0]) return err_required("varname");
    const std::string oldname = t;
    const int v = var_lookup_tilde(oldname.c_str());
    if (v < 0) return -v;
    t = tok_get(&cmd_tok, tok_delims);
    if (!t[0]) return err_required("varname");
    const std::string newname = t;
    if (int rc = name_check(newname.c_str(), true)) return rc;
    t = tok_get(&cmd_tok, tok_delims);
    if (t[0]) return err_not_allowed(t);
    return var_rename(v, newname.c_str());
}
