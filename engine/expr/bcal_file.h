// Business calendar files (.kvbcal): one calendar per file, named by the
// file's base name. The reader turns the statements of a file (version,
// purpose, dateformat, range, centerdate and the omit statements with their
// from/to prefixes, offsets and conditions) into the inputs of bcal_define.
//
// Promises: 0 when the calendar was built and stored; 601 when the file
// cannot be opened, 691 on a read error, 197 for an error in the file, or
// what bcal_define returns. Messages print only when noisy, except the two
// "undefined" messages of a file that ends without range or centerdate.
// Needs: bcal_object.h, datetime_from_string, the output primitives.
#pragma once

constexpr int BCAL_LINE_MAX = 998;

int bcal_load_file(const char *path, const char *name, bool noisy, bool debug);
