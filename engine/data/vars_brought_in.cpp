#include "engine/data/vars_brought_in.h"

#include "engine/interp/execute.h"
#include "engine/data/dsa_store.h"

void ds_vars_brought_in()
{
    scratch_var_floor = cur_K;
}
