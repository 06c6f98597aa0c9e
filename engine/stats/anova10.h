// _anova10: anova as it was below version 11, fitted by the command itself.
//
//   _anova10 depvar term [term ...] [/ term ...] [if] [in] [weight]
//            [, partial sequential category(varlist) class(varlist)
//            continuous(varlist) noconstant regress anova nooutput]
//
// A term is up to 8 variable names joined by "*" (interaction) or "|"
// (nesting); a "/" makes the next term the error term of the terms before
// it. Variables are categorical unless classified continuous. Each term is
// coded by indicators of the level combinations seen (times its continuous
// variables); levels numbered by value when they are integers 1 to 99,
// else by rank. The coefficients come constant first, then the terms by
// their number of variables, each term's cells in level order, and a sweep
// in that order drops the later of two collinear columns. Without a model
// the last such fit is shown again.
//
// Needs: the dataset, the parse record, the design, sums of squares and
// table, estimation posting.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

struct ParseRecord;

int anova10_cmd(int mode);
// The category() (or class()) and continuous() options: each model
// variable's kind, 0 categorical and 1 continuous. 0, 142, 143, 144.
int anova10_classify(ParseRecord *rec, const std::vector<int32_t> &model_vars, std::map<int32_t, uint8_t> *kind);
