// anovadef: the columns of the design matrix of the last anova or manova.
//
//   anovadef [, showorder | alt]
//
// Column p is "1" for the constant or its cells' variables joined by "*":
// a continuous variable by its name, a categorical one as (name==level).
// Stored as r(tid#); showorder prints the list instead; alt stores the
// names as r(tn#) and the levels (c for continuous) as r(tl#).
//
// Needs: the stored anova and manova designs, r() results.
#pragma once

#include "engine/stats/anova_design.h"

int anovadef_cmd(int mode);
// The numbered listing of a design's columns; ndeps above 1 adds the note
// that the columns repeat for each dependent variable.
int anova_order_show(const YanovaDesign &d, int ndeps);
