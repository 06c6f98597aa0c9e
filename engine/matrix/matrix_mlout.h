// matrix mlout [, eform(text) first plus neq(#) level(#)]: the coefficient
// table of results posted with ereturn post or repost. It also fills the
// numbered legacy results (observations, coefficients, residual degrees of
// freedom) from the posted header, as estimation replays do.
//
// Needs: the posted header "gamma" and the coefficient table service.
#pragma once

constexpr int MLOUT_EFORM_MAX = 11;   // bytes of an eform() title

// 0; 301 without posted results; 1 when output was stopped; option errors.
int matrix_mlout();
