// The file command: open, read, write, seek, set, query, close and debug
// of named file handles (file_handles.h) from the command language.
//
// file open H using F, read|write [text|binary] [replace|append] [all];
// file write H directives; file read H macname (text) or binary
// directives; file seek H {tof|eof|query|#}; file set H byteorder
// {hilo|lohi|1|2}; file query; file close {H|_all}; file debug H.
// Results: r(N) (query), r(eof) and r(status) (read), r(loc) (seek).
// Files created for writing get the user's umask.
//
// Needs: the file handles and directives, the standard parse, the pool,
// r() results and the output primitives.
#pragma once

int file_cmd(int mode);
