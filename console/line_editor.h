// The console's line editor: reads one command line from the terminal in
// raw mode and echoes it itself. Lines longer than a row continue on rows
// that begin with "> " (columns - 3 characters a row, the last screen column
// never written). Keys: arrows, Home/End, Backspace/Delete, Ctrl-U erase,
// Ctrl-X clear to end, Insert (Ctrl-E) toggles insert mode, Tab completes
// the variable name (or, inside an open quote, the file path) before the
// cursor, Page Up/Down (Ctrl-R/Ctrl-B) and the up/down arrows on the
// first/last row walk the review buffer, n Ctrl-W recalls entry n, F1-F10
// (Ctrl-F digit) type the global macros F1-F10 (a final ";" runs the line
// at once). A window-size change redraws the line at the new width.
//
// Used only when standard input and output are both a terminal.
//
// Needs: the terminal (console/terminal.h), name completion, the review
// buffer, the macro store, the dataset store (surplus memory is released
// while typing).
#pragma once

// Length of the line read into buf (size bytes), or -1 at end of input.
int console_edit_line(char *buf, int size);
// True when the editor can drive this terminal.
bool console_editor_usable();
