// format: sets the display format of variables (format varlist %fmt or
// format %fmt varlist) or lists the formats in force (format [varlist]).
#pragma once

int format_cmd(int mode);
