// Upgrade of the legacy storage types (one missing value each) of the
// current dataset to the modern types with the extended missing values.
//
// Needs: the current store's cells and var_recast (type_fit.h) for integer
// variables whose values do not fit the modern type.
#pragma once

// 0, or the first nonzero result of dsa_upgrade_legacy_var over 1..K.
int dsa_upgrade_legacy_types();
// Variable v (1-based) of the current store; other types are left alone.
int dsa_upgrade_legacy_var(int v);
