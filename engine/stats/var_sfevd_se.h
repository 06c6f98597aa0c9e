// _sfevdstd: the delta-method variances of a structural VAR's
// forecast-error variance decomposition over steps 0..im1, for the program
// that prepares the ingredient matrices:
//
//   _sfevdstd, stdsfevdm() biga() svari() svarmid() tempa() bigj() tempb()
//       v2() svarg() tempc() svarq4j() svarsighb() svarq4i() svarsig0()
//       svarz() tempd() tempe() worka() workb() workc() eqs(#) im1(#)
//
// For the pair of variable j and shock i (r = (j-1) n + i), element (i, j)
// of stdsfevdm becomes the sum over steps k and l of
// z_k[r] (G_k V2 G_l' + Q_k S0 Q_l') z_l[r]', with Q_k = svari (x)
// (J A_k J'), z_k[r] row r of svarz<k>. biga, svarg and svarz are stems.
// stdsfevdm must be a dense matrix of at least n x n; the temporaries are
// created and dropped here whatever the outcome.
//
// Needs: the VAR error-band matrix operations, the matrix store, the option
// readers.
#pragma once

int sfevdstd_cmd(int mode);
