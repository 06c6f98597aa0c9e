// The level step of the latent-variable model programs:
//
//   _gllamm_lnu, levno(#) lintlv(var) lintprv(var) lprodlv(var) lfaclv(var)
//       lfacprv(var) extra(var) lnf(name) prvsort(varlist) sortlst(varlist)
//       first(#) what(#)
//
// At quadrature level levno it turns the finished integral of the level
// below into log contributions (levno 3 and up), sums them within units
// (sortlst groups, the sum kept at each group's last observation), adds the
// current point's log prior weight (the HG_lzpr rule: lzprobf, lzprobg or
// lzprobm) and folds the point into this level's running integral, kept
// scaled by exp(lfaclv) to stay finite; with what(1) the posterior
// moments, with what(2) the class probabilities move along. Structure comes
// from the HG_ globals and the M_ matrices. A missing operand makes a
// result missing.
//
// Needs: the option readers, the globals, the matrix store and scalars,
// the dataset.
#pragma once

int gllamm_lnu_cmd(int mode);
