// _export_delimited [varlist] using FILE [if] [in] [, options]: the dataset
// as delimited text, one line per observation after an optional line of
// names. Fields are quoted when they hold the delimiter or a double quote
// (or always with quote, never with noquote); embedded double quotes are
// doubled; value labels replace the numbers they label; numbers are written
// with a period whatever the decimal-comma setting. A failure after the
// file was opened removes it.
//
// Needs: the standard parse, the dataset store and value labels, the
// number formats, the output primitives.
#pragma once

int export_delimited_cmd(int mode);
