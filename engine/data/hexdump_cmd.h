// hexdump FILE [, analyze tabulate results noextended ebcdic from(#) to(#)
// dmm(#)]: the bytes of a file (or of a pool object with dmm) as a
// hexadecimal dump with a character column, or an analysis of line ends,
// line lengths and character classes that judges the file ASCII, EXTENDED
// ASCII or BINARY and posts its counts in r().
//
// Needs: fd_io, the pool, r() results, the number formats and the output
// primitives.
#pragma once

int hexdump_cmd(int mode);
