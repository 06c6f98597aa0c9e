// fdause and fdadescribe: SAS transport files into the dataset, and a
// listing of what such a file holds.
//
// fdause FILE [, clear replace member(NAME) novallabels] replaces the
// dataset with one member (the first by default), its value labels taken
// from formats.xpf (or FORMATS.xpf) beside the file; a failed fdause leaves
// an empty dataset. fdadescribe FILE [, member(NAME)] lists every member, or
// the named one, and posts r(N), r(k), r(size), and for the whole library
// r(n_members) and r(members).
//
// Needs: the XPORT records (xport_format.h), the standard parse, the
// dataset store and value labels, r() results, the output primitives.
#pragma once

int fdause_cmd(int mode);
int fdadescribe_cmd(int mode);
