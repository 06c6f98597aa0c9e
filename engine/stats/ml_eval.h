// mleval newvar = b [, eq(#) scalar]: the linear predictor of one equation
// of a command-language likelihood evaluator.
//
// Equation # is columns ML_fp#..ML_lp# of the row vector b; the variables
// are those its column names name (`_cons` the constant, "#.g" a level
// indicator, "L.x" an operated variable, "a#b" products; an omitted
// element adds nothing). newvar (a double) holds x b plus the offset
// ML_xo#, or the log of the exposure ML_xe#, plus the scalar ML_delta#, in
// the ML_samp sample and missing elsewhere. With scalar, a constant-only
// equation (ML_ip# beginning with 1) without offset gives the scalar
// newvar = b[fp] + delta.
//
// Needs: the model globals, the matrix store and stripes, variable
// lookup, time-series operators.
#pragma once

int mleval_cmd(int mode);
