// _fevdstd: one forecast step of the delta-method variances of a VAR's
// forecast-error variance decomposition, for the program that prepares the
// ingredient matrices and calls it for steps im1 = 0, 1, 2, ...:
//
//   _fevdstd, zp2a() et() phi() ftempa() eqs(#) im1(#) zp2() sigu() mse()
//       z3() gname() k2p(#) ftempb() ftempc() ftempd() ksum(#) dname() z6()
//       worka() theta() omegas() omegab() z1name() z4name() zp0name()
//       pname() ftempe() ftempf() ftempg() hname() littled() dbar() v2()
//       sigsig() omegaerr() workb() workc()
//
// et, phi, gname, theta, z3 and z6 are stems (phi2 is step 2's Phi). Each
// call adds the step to mse (each variable's forecast MSE), z3<j>, z6<j>
// and omegas, and rewrites omegab (the decomposition) and omegaerr (its
// variances). The temporaries (zp2a ... workc) are created and dropped here
// whatever the outcome.
//
// Needs: the VAR error-band matrix operations, the matrix store, the option
// readers.
#pragma once

int fevdstd_cmd(int mode);
