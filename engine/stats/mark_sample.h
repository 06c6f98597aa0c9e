// The sample-marking commands that command-language estimators build their
// samples with:
//
// - mark newvar [weight] [if] [in] [, zeroweight noby]: a byte marker, 1 for
//   the selected observations with a usable weight, 0 elsewhere;
// - markout marker [varlist] [, strok sysmissok]: turns the marker to 0 where
//   a listed variable is missing (strings: empty, with strok);
// - marksample lclname [, zeroweight strok novarlist noby]: mark and markout
//   in one call from the syntax command's locals, the marker under a
//   temporary name stored in lclname;
// - markin [if] [in] [, name(lclname) noby]: the narrowest "in f/l" covering
//   the selection, stored in a local (default `in').
//
// Needs: the parse record, options, the dataset store, the macro store, the
// by-call state of the running program, temporary names.
#pragma once

int mark_cmd(int);
int markout_cmd(int);
int marksample_cmd(int);
int markin_cmd(int);
