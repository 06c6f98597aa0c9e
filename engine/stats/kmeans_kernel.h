// Partition clustering by k means or k medians. The last k observations of
// the dataset hold the starting centres and must be kept out of the sample
// by the if condition; their clustering variables are overwritten with the
// centres as they move, so they hold the final centres afterwards. Every
// selected observation gets its cluster number (1..k) in the new long
// variable named by generate(). Rounds of assignment and centre update run
// until an assignment changes nothing or iterate() rounds have passed; an
// empty cluster takes the farthest member of the most spread cluster.
//
// Options read from the current line: generate(newvar) means|medians
// iterate(#).
//
// Needs: the parse record and options, the dissimilarity measure codes,
// the dataset.
#pragma once

// k clusters under the measure code (1..24 of dissimilarity.h) with power
// for L(#) and Lpower(#). 0, 198 with its message, 459, 909, an internal
// code (9386, 9387, 9389, 9390, 9399) or the Break code.
int kmeans_cmd(int k, int measure, double power);
