// datatimer: an internal benchmark that reads or writes dataset cells many
// times, to time the cell-access paths.
//
// Needs: the standard parse and evaluator, cells, the event pump.
#pragma once

int datatimer_cmd(int mode);
