// The panel sums of the dynamic-panel GMM estimator, left as named matrices
// for the calling program (which inverts, multiplies and posts them):
//
//   _xtzw y, <common> aname() zwname() zyname() wvmac() wwords(#)
//       A = sum Zi' H Zi (L x L), ZW = sum Zi' Wi (L x n), Zy = sum Zi' yi
//   _xta2 e, <common> a2name() hzname()
//       A2 = sum (Zi' ei)(Zi' ei)'; hzname keeps the last panel's Zi' ei
//   _xtwhw w, <common> zhname() wwname() wvmac() wwords(#) [res1(u)]
//       ww = sum Wi' wi (1 x n), zh = sum Zi' H wi (or Zi' ui (ui' wi)),
//       r(wHw)
//   _xtzv v, <common> zvname()
//       zv = sum Zi' vi
//
// <common> are the options of the instrument set-up (dynpanel_instruments).
// Only the first variable of the list is used, over time indices
// tmin..tmax of each panel; H is the tridiagonal matrix with 1 on the
// diagonal and -0.5 beside it. The options hztname(), zitname(), hwname()
// and wtname() name work matrices, which, like zimat(), are dropped at the
// end. On failure no output survives (hzname of _xta2 excepted).
//
// Needs: the instrument set-up, the matrix store, r() results.
#pragma once

int xtzw_cmd(int mode);
int xta2_cmd(int mode);
int xtwhw_cmd(int mode);
int xtzv_cmd(int mode);
