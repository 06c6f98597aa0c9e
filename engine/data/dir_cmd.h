// dir (also ls) [filespec] [, wide]: lists files with the system's ls.
// The program is run directly with an argument vector, never through a
// shell, so no file name can become shell syntax; a pattern is expanded
// here (glob) the way a shell would have expanded it.
//
// Needs: the standard parse, path helpers, os_run_copy_output.
#pragma once

int dir_cmd(int mode);
