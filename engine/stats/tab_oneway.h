// tabulate with one variable: frequency, percent and cumulative percent of
// each distinct value (or a bar of stars), indicator variables on request.
// Posts r(N) and r(r).
//
// Needs: tab_blocks.h, the option readers, variable creation, r().
#pragma once

// *post_flag is cleared once r() has been reset and posted.
int tab_oneway(int *post_flag);
