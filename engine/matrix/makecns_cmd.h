// _makecns [clist | matname] [, nocnsnotes displaycns fullcnsreport r nullok]
//
// Builds e(Cns) of the current estimation results before a fit: one
// automatic row (coefficient = 0) for each omitted coefficient of a stripe
// in factor-variable notation, counted in e(k_autoCns), then the defined
// constraints given by number or the rows of a constraint matrix. A
// constraint that fails is noted and left out; the command goes on.
// Results: r(clist) (numbers applied, or the matrix name), r(k_autoCns),
// and with r the shown constraints.
//
// Needs: the coefficient stripe and "_b", the defined constraints, the
// constraint-row builder and display, the matrix store.
#pragma once

int makecns_cmd(int mode);
