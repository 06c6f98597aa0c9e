// fdasave: the dataset, or some of its variables and observations, as a
// SAS transport file, with the value labels it uses as formats.xpf beside
// it and/or as a SAS program.
//
// fdasave [varlist] using FILE [if] [in] [, replace rename vallabfile(xpf|
// sascode|both|none)], or fdasave FILE ... for every variable. Names are
// cut to 8 upper-case characters and made unique; a name that must change
// stops the save unless rename is given. Strings wider than 200 bytes,
// doubles of 2^249 or more and strings with trailing blanks are refused
// before anything is written.
//
// Needs: the XPORT writer (xport_format.h), the standard parse, the dataset
// store, value labels, file erasing, the output primitives.
#pragma once

int fdasave_cmd(int mode);
