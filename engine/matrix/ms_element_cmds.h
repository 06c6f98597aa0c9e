// Internal commands with which the coefficient-table, margins and contrast
// programs ask about one element or one equation of a matrix stripe:
//
//   _ms_element_info, element(#) [equation(eq) row matrix(name) layout and
//       display options]: the element's type, term names, operators,
//       levels, note ("(base)", "(empty)", "(omitted)") and, for the
//       coefficient names, its coefficient and standard error in r();
//   _ms_display, the same options: also writes the element's row label as
//       a coefficient table shows it, r(output) 1 when it was shown;
//   _ms_eq_display, equation(#) [astext aux diparm row matrix(name)
//       layout options]: writes the title of one equation (r(eq),
//       r(eqprefix), r(eq1).., r(k), r(output));
//   _ms_parse_parts spec: one element text taken apart (r(type), r(name),
//       r(op), r(level), r(base), r(ts_op), numbered forms, r(k_names),
//       r(omit));
//   _msparse spec [, eq ivar full reallyfull quote bracket noomit noisily
//       debug]: one element text rendered back (r(stripe), r(omit));
//   _msdebug name kind: dumps the stripes of a name (kind E, e, r or u).
//
// The matrix defaults to the coefficient names (e(b)); a missing stripe is
// "matrix not found" (111) for them too. Element texts are read with the
// stripe-element parser under the 14.2 rules.
//
// Needs: the stripe store, the stripe-element parser and writer, row
// labels of the coefficient table, r() results.
#pragma once

int ms_element_info_cmd(int mode);
int ms_display_cmd(int mode);
int ms_eq_display_cmd(int mode);
int ms_parse_parts_cmd(int mode);
int msparse_cmd(int mode);
int msdebug_cmd(int mode);
