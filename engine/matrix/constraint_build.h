// Turning defined constraints into rows of the posted constraint matrix
// "Cns", and showing "Cns" as equations over the coefficient names. A
// constraint text "lhs = rhs" is two linear expressions of coefficients
// (names, _cons, [eq]name or _b[eq:name]). Without "=" the text lists
// coefficients each constrained to 0 ("x [eq]y"; a name without an
// equation in every equation that has it), all coefficients but _cons of
// one equation ("[eq]"), or their equality across two equations
// ("[eq1=eq2]", "[eq1=eq2]: x y"). Rows go below those already in "Cns".
//
// Needs: the defined constraints, the expression compiler and its linear
// reading, the constraint-row appender, the coefficient stripe and "_b".
#pragma once
#include <vector>

// Adds the row of the defined constraint text to "Cns": 0; 9502 without
// a coefficient stripe, 9503 without "_b" (both silent); 198 for a
// malformed text, 303 for an unknown equation, 111 for an unknown
// coefficient, 302 when a list yields no row; the compiler's, the linear
// reading's and the appender's codes. An empty text, or one starting with a comma, adds
// nothing.
int cns_add_defined(const char *text);

// The rows [R | r], each k+1 wide, of a coefficient list, "[eq]",
// "[eq]: list", "[eq1=eq2]" or "[eq1=eq2]: list" over the current
// coefficients, for tests of them: constant keeps _cons in the bracket
// forms, common lets [eq1=eq2] pair only the coefficients both equations
// have. The codes of cns_add_defined; 198 also for a linear equation or an
// empty text.
int cns_list_rows(const char *text, bool constant, bool common, std::vector<std::vector<double>> *rows);

// Shows each row of "Cns" as " (n)  terms = rhs"; with post_r the rows go
// to r(cns1), r(cns2), ... and their number to r(k) instead. 0, 9502,
// 9503, 950, or the Break code.
int cns_show(bool post_r);
