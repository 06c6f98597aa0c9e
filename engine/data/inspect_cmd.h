// inspect: per numeric variable, counts of negative, zero, positive and
// missing observations with their whole numbers, a five-bar histogram, the
// range, the number of distinct values (up to 99) and, for a labelled
// variable, how many observations hold values the label does not define.
// The figures of the last variable are posted in r().
//
// Needs: the standard parse, cells, value and variable labels, a scratch
// marker variable, stored results.
#pragma once

int inspect_cmd(int mode);
