// expand [=]exp [if] [in] [, generate(newvar)]: each observation is kept
// and copies of it are appended at the end of the dataset.
#pragma once
struct StrlVarInfo;

int expand_cmd(int mode);
int expand_run(StrlVarInfo *strls);
