// _xtarm, _xtmka, _xtmkz: command words of an older dynamic-panel program
// that only tell the caller to update its ado-files (always 499).
//
// Needs: the output primitives.
#pragma once

constexpr int XTAB_RC_OUTDATED = 499;

int xtab_outdated_cmd(int mode);
