// Converting a text file from one encoding into another with ICU.
//
// fileconv_run reads the input in chunks, converts each to UTF-16 with the
// source converter and on with the target converter, and writes the result.
// A callback name per direction chooses what happens to input that is not
// valid or a character the target cannot take ("stop" ends the job with a
// report of the first offending byte position). The byte-order-mark mode
// drops (-1) or adds (1) a leading mark. Messages go to the error class.
//
// When input and output are one file (same device and inode, whatever the
// names), the result goes to a temporary file beside it that replaces the
// input only after a complete conversion, so the input is never lost.
//
//   _ufileconv infile outfile from_enc to_enc [from_cb [to_cb [bom]]]
//     runs a conversion from the command line; r(rc) holds its result.
//
// Needs: ICU converters, the output primitives, r() results.
#pragma once

constexpr int FILECONV_CHUNK_DEFAULT = 4096;

// 0; -1 after an invalid or unmappable character or a write failure; 198 for
// a missing name, an invalid encoding or callback, or a read error; 603 when
// a file cannot be opened. A null encoding is ICU's default converter.
int fileconv_run(const char *in_name, const char *from_enc, const char *from_cb,
                 const char *out_name, const char *to_enc, const char *to_cb,
                 int bom_mode, int chunk);

int ufileconv_cmd(int mode);
