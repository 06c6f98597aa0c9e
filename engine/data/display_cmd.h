// The display command in its least form:
//   display ["text" | `"text"' | _newline[(#)] | _skip(#) | as style | exp] ...
// Quoted strings are shown as they stand; _newline (_n) ends lines and
// _skip(#) writes blanks; "as text", "as result", "as error" and "as input"
// switch the output class for what follows; anything else is an expression,
// shown as its value (the expression compiler reports when it cannot).
// The line ends with a new line.
#pragma once

int display_cmd(int mode);
