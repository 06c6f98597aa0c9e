// _unab varlist [, row needbase matrix(name)]: the varlist unabbreviated
// against the names of a matrix (by default the coefficient names of the
// estimation results), posted as r(varlist). Against a stripe the list's
// factor variables are bound to its factor terms and the list is written
// as the columns it stands for (1b.a 2.a 3.a, 1.a#c.x); needbase lists the
// base level of every factor and refuses factors without one. Without
// estimation results and without matrix() the list is unabbreviated
// against the dataset, where operators are refused (101).
//
// Needs: the term lists of varlists, the stripe binding, r() results.
#pragma once

int unab_cmd(int mode);
