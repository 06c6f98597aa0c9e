// Inner loops of the latent-variable model programs:
//
//   _gllamm_fl L mu, y(var) xb(var) zu(var) family(words) link(words)
//       [denom(var) st(var) fv(var) lv(var) comp(#) cluster(varlist) oth(name)]
//     the mean through each link (eta = xb + zu; with lv() only where lv
//     equals the link's entry of oth()), composite links over the HG_co#
//     variables within clusters, and the conditional log likelihood of each
//     observation for its family (with fv() the family numbered by fv).
//   _gllamm_ord out, y(var) xb(varlist) zu(var) nlog(#) link(words)
//       olog(name) nresp(name) resp(name) [st(var) lv(var)]
//     the log probability of each ordinal response's observed category
//     (cumulative ologit, oprobit, ocll or soprobit; the thresholds are the
//     xb variables after the first, n - 1 per response); an observation
//     left without a usable value gets -100.
//   _gllamm_nom: nothing (the Break code when one is pending).
//
// Word lists split at blanks and at punctuation other than "." and "_".
// A macro naming a variable must exist ("Global macro %s missing", 198).
//
// Needs: the option readers, the globals, the matrix store, the dataset,
// the log-gamma and normal functions.
#pragma once

int gllamm_fl_cmd(int mode);
int gllamm_ord_cmd(int mode);
int gllamm_nom_cmd(int mode);
