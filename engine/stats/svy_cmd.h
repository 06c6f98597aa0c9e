// _svy varlist [pweight|iweight] [if] [in] [, strata(v) psu(v) fpc(v)
//   by(v) nby(#) novariance jknife type(words) b(name) variance(name)
//   vsrs(name|*) obs(name) npop(name) srssubpop]
//
// The survey means, totals and ratios of svy_variance.h. type() gives one
// word per variable group of the list, "(a b) (c d)": m... means, t...
// totals, r... ratios (numerator, denominator pairs); without it every
// variable is a mean. by() holds each observation's group 0..nby. The
// named matrices get default row and column names; vsrs(*) computes the
// srs variance without storing it. r(N), r(N_strata), r(N_psu), r(N_pop),
// with by() r(N_by) (and for nby 1 r(N_sub), r(N_subpop)), for a single
// estimate r(estimate), r(Var) and r(Var_srs), and r(errcode). Weights
// without a kind are probability weights.
//
// Needs: the parse record, the matrix store and stripes, r().
#pragma once

constexpr int SVY_TYPE_TEXT_MAX = 19;   // characters of the type() words
constexpr int SVY_VAR_GROUPS_MAX = 3;

int svy_cmd(int mode);
