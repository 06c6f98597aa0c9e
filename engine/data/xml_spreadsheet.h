// The SpreadsheetML 2003 workbook that xmlsave writes with doctype(excel):
// one worksheet "Sheet1" whose first row holds the variable names (bold,
// centred) and whose further rows hold one observation each, as String or
// Number cells; a missing number is an empty cell. The document declares
// UTF-8, and numbers are written with the digits that read back exactly.
//
// Needs: the XML escaper, the dataset store, the output primitives.
#pragma once
#include <vector>

// Writes the workbook of vars (1-based) and obs to fd, lines indented by
// level when legible. 0, 1 (Break) or 693 after "I/O error on write".
int xml_write_workbook(int fd, const std::vector<int> &vars, const std::vector<int> &obs, bool legible);
