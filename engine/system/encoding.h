// Encoding conversion, least form: windows-1252 text to UTF-8.
#pragma once

// Converts len bytes of windows-1252 text (len < 0: up to the NUL) into out
// (size bytes, terminated). Returns the UTF-8 length, or -1 when the result
// does not fit (out is then empty).
int windows1252_to_utf8(const char *text, int len, char *out, int size);
