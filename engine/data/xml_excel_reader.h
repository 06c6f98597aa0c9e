// xmluse of a SpreadsheetML 2003 workbook: each completed Row of the sheet
// asked for (the first one by default) becomes an observation; the first
// row of the range (or, with firstrow, the names row) decides the columns,
// typed String (str2045) or numeric (double; DateTime as %td dates unless
// datestring). A cell range limits rows and columns. A cell whose type does
// not fit its column fails the load unless missing is given.
//
// Needs: the XML reader, the dataset store, the compress command.
#pragma once
#include <string>

struct ExcelOptions {
    bool firstrow = false, missing = false, allstring = false, datestring = false, nocompress = false;
    std::string sheet;
    std::string cells;   // "" for the whole sheet
};

// Reads path into the empty dataset; 0, the Break code or an error code
// (the caller empties the dataset on failure).
int xml_excel_load(const char *path, const ExcelOptions &options);
