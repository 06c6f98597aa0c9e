// _varfstd: the parameter-uncertainty term of VAR forecast-error variances
// for one horizon s, summed over the estimation sample:
//
//   _varfstd varlist [in], qt() zt() btp() theta() omh() v2() tempa()
//       tempb() tempc() work() touse(var) constant(#) step(#) eqs(#) vcols(#)
//
// omh = sum over observations with touse != 0 of qt V2 qt', where
// qt = sum over o < s of (zt btp<s-1-o>) (x) theta<o> and zt is the
// observation's regressors (a leading 1 when constant is 1), missing values
// counted as 0. btp and theta are stems; the temporaries are created here
// and dropped whatever the outcome.
//
// Needs: the VAR error-band matrix operations, the matrix store, the parse
// record and option readers, the dataset store.
#pragma once

int varfstd_cmd(int mode);
