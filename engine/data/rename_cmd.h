// rename/_rename oldname newname, and var_rename: the variable label and
// the characteristics move with the name; _dta[_TStvar]/[_TSpanel] follow.
#pragma once

int rename_cmd(int mode);
int var_rename(int var, const char *newname);
