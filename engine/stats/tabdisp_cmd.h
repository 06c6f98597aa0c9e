// tabdisp rowvar [colvar [supercolvar]], cellvar(varlist) [by(varlist)]:
// a table of values already in the dataset, each cell showing the cell
// variables at the first selected observation with the cell's combination
// of classification values. Nothing is computed.
//
// Needs: tabdisp_state.h, the parse record, the option readers, the dataset
// store, labels and number formats.
#pragma once

int tabdisp_cmd(int mode);
