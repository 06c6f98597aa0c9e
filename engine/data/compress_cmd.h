// compress (demote every listed variable to the narrowest storage type that
// holds its values exactly; coalesce repeated strL values) and _recast.
// The copying itself is var_recast (type_fit.h).
#pragma once
#include <cstdint>

int compress_cmd(int mode);
int recast_cmd(int mode);
// Offers a str# type for strL variable v: 0 and *width_out/*saved_out, or
// 1 when no str# type saves memory.
// The "variable x was long now byte" line.
void recast_note(const char *name, uint16_t oldtype, uint16_t newtype);
int strl_fits_str(int v, int *width_out, int64_t *saved_out);
// Makes equal strL values of v share storage; idx_var is a scratch long.
int strl_coalesce(int v, int idx_var, int64_t *saved_out);
