// Console forms of commands whose windowed forms open windows: view is not
// available; the graph editor and SEM builder commands _gedi and _sedi do
// nothing.
//
// Needs: the output primitives.
#pragma once

int console_view_cmd(int mode);
int console_nothing_cmd(int mode);
