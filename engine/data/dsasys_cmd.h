// _dsasys: inspects and tunes the data-storage manager of the current
// dataset: reports of its tuning, tables and layout, the history ring, and
// the limits and layout parameters (segments, row width, maximum memory,
// niceness, variable and row limits), a restart with another segment size,
// and an immediate downsize.
//
// Needs: the dataset store and its growth, memory, history and map
// modules, stored results, the number formats.
#pragma once

int dsasys_cmd(int mode);
