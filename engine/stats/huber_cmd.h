// _huber r_var b_var [weight] [if] [in] [, eform(text) group(varname)
// depname(name) level(#)]: replaces the variance of the last linear
// regression by the Huber/White sandwich built from a score residual and
// an inner-product factor per observation (clustered by runs of equal
// group() values), posts it as "VCE" with the regressor means "mns", and
// shows the coefficient table. Without a varlist it redisplays its own
// results.
//
// 301 without usable regression results or when the names carry
// operators, 102/103 for a varlist of other than two variables, 950
// (silently) without a varlist after other results.
//
// Needs: the sandwich kernel, the coefficient table, e() results.
#pragma once

// Estimation kind of results made by _huber.
constexpr int EST_KIND_HUBER = 12;

int huber_cmd(int mode);
