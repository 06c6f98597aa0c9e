// _spctest: repeats one basic engine operation r() times so that its cost
// can be timed from outside: compiling an expression (compexp), evaluating
// it (xeq), reading or storing every numeric cell of some variables through
// the store's routines (data, store) or with the cell decoding written out
// in the loop (inlinedata, inlinestore; smartsegmentlogic looks the segment
// up once per observation). Writes nothing; the store tests set the cells
// to system missing.
#pragma once

int spctest_cmd(int mode);
