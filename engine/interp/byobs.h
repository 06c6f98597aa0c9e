// _byobs: a group of value assignments run in one pass over the
// observations.
//
//   _byobs {
//       update varname = exp [if] [, missval(#)]
//       score varname = matname [if] [, missval(#) equation(eq) missvec(matname)]
//   } [if] [in]
//
// At each observation that the block's if and in select, every subcommand
// runs in order before the next observation, so a later subcommand sees what
// earlier ones stored at the same and earlier observations. The block may
// stand on one line. While lines are skipped (cmd_execute 0) the block is
// only consumed up to its closing brace.
//
// The data count as sorted only by the sort keys before the first target.
//
// Needs: the line reader and macro substitution, the parse record, the
// expression compiler and evaluator, the dataset store, name checks and
// variable lookup, the event pump.
#pragma once

// Subcommands one block may hold.
constexpr int BYOBS_MAX_SUBCOMMANDS = 128;

// Dispatcher handler.
int byobs_cmd(int mode);
