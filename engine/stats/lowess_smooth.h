// _LOWESS yvar xvar [if] [in], lowess(resultvar) bwidth(#) [noweight mean]
//
// One-pass locally weighted smooth of y on x into an existing numeric
// variable: each observation's window is the k = trunc((f N - 0.5) / 2)
// sample neighbours on either side in x order (ties in data order),
// tricube-weighted by distance scaled to 1.0001 times the farthest one, and
// the smooth is the window's weighted mean (mean) or weighted straight line
// at the observation's x. Observations outside the sample get ".". No
// robustness iterations.
//
// Needs: the parse record, options, the dataset store.
#pragma once

int lowess_cmd(int);
