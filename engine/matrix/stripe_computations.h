// Computations over the column names of a matrix for the margins programs.
//
// _ms_dzb_dx varname, matrix(name) [eclass]: the derivative of the linear
// prediction x*b with respect to one variable, term by term.
//
// Over the column names of the matrix (with eclass, b, _b, V and VCE mean
// the coefficient names and e(b); other names e() matrices; without it
// plain matrices), r(b) is a row vector with one entry per element: an
// element that is the variable itself gives its coefficient and is renamed
// _cons; an interaction holding the variable m times gives m times its
// coefficient and loses one of those members; anything else gives 0 and
// is renamed _cons. A variable with a time-series operator matches only
// elements with that operator; one without matches any.
//
// _ms_chainrule name [if] [in] [, eclass]: per equation of the column
// names, r(chainrule) holds (first, last, z): z is the last element when
// it is _cons, else the first element whose column is neither 0 nor
// missing anywhere in the sample, else 0. r(any) and r(all) say whether
// some or every equation has such a column.
//
// _ms_means name [if] [in] [weight] [, equation(eq) eclass fill0
// ignoreomit allownotfound]: r(means) holds the weighted sample mean of
// each column of one equation (default the first); omitted elements give 0
// unless ignoreomit; fill0 spreads them over the whole stripe with zeros
// elsewhere. r(N) is the count (the sum of fweights).
//
// Needs: the term lists, the stripe-element parser and writer, the matrix store, r().
#pragma once

int ms_dzb_dx_cmd(int mode);
int ms_chainrule_cmd(int mode);
int ms_means_cmd(int mode);
