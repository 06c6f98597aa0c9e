// The by-group Hessian sums of command-language likelihood evaluators:
//
//   mlmatbysum scalar matrix a b [c] [if], by(g) [eq(# [#])]
//   _mlmatbysum scalar matrix [if], by(g) a(v) b(v) [c(v)] [eq(# [#])]
//
// Over runs of equal g (all observations in data order, sample or not),
// with d = sum of w a (a missing a counts as 0), u = sum of b x and v =
// sum of c z over a group's contributing observations, the result is the
// sum over groups of d u u' (one equation) or d u v' (two). mlmatbysum
// wants g to lead the sort order and a numeric g; _mlmatbysum checks
// neither. Missing x, z, b, c or w mark the result as the ml sums do.
//
// Needs: the model globals and equation loader, the matrix and scalar
// stores.
#pragma once

int mlmatbysum_cmd(int mode);
int mlmatbysum_internal_cmd(int mode);
