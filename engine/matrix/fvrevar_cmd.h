// fvrevar: the columns of a factor-variable or time-series varlist as plain
// variable names (r(varlist)). A column that is no plain variable gets a
// variable holding its values, marked with its text in the characteristic
// "fvrevar" (factor columns) or "tsrevar" (operated variables) so that a
// later request for the same text reuses it. tsonly replaces only the
// operated variables; list returns the variables behind the list.
//
// Needs: the term list (fv_termlist.h), characteristics, temporary names,
// the scratch-variable floor.
#pragma once
#include <string>

constexpr int FVREVAR_STUB_MAX = 16;     // characters of a stub() name
constexpr int FVREVAR_REUSE_MAX = 150;   // longer marks are never reused

int fvrevar_cmd(int mode);

struct FvToc;
struct ParseRecord;
// The variable standing for column j of a tabulated list over the in range
// of rec, made (with a temporary name) or reused: its name into *name.
// tsonly replaces only the operated variables. 0 or the code of the failed
// addition.
int fvrevar_term(const FvToc &toc, const ParseRecord *rec, int j, bool tsonly, std::string *name);
