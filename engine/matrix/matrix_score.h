// matrix score [type] newvar = b [if] [in] [, equation(eq) missval(#)
// replace forcezero]: newvar = the sum over the elements of one equation of
// the row vector b of b[1,k] x the variable named by column k ("_cons" is
// the constant 1). A column name "#.var" stands for the indicator of level
// # of var, "c.var" for var itself, "L.var" and the other time-series
// operators for the operated variable (the time-series settings must
// load); "o." marks an omitted term, which adds nothing. With forcezero, names that are not variables are skipped
// instead of failing with 111.
//
// An observation with a missing value in a used variable scores missing,
// or uses missval(#) for that value. Without replace, observations out of
// the sample are missing; with replace they keep their values.
//
// Needs: the parse record, the dataset, the matrix store and stripes.
#pragma once

int matrix_score_cmd();
