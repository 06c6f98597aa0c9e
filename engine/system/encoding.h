// Encoding conversion, least form: windows-1252 text to UTF-8; and the
// output entry points of the text-encoding services.
//
// Needs: the output primitives (engine/interp/output_prims.h).
#pragma once

// Converts len bytes of windows-1252 text (len < 0: up to the NUL) into out
// (size bytes, terminated). Returns the UTF-8 length, or -1 when the result
// does not fit (out is then empty).
int windows1252_to_utf8(const char *text, int len, char *out, int size);

// For the text-encoding services: tagl, plain text, and the error class.
int enc_out_tagl(const char *tagl);
int enc_out_text(const char *text);
void enc_out_error_class();
