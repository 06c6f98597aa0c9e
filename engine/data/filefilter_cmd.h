// filefilter OLD NEW, from(SEQ) to(SEQ) [replace] | ascii2ebcdic |
// ascii2altebcdic | ebcdic2ascii [replace]: copies a file replacing every
// occurrence of one byte sequence by another, left to right without
// overlap, or converting every byte between ASCII and EBCDIC. Posts
// r(occurrences), r(bytes_from) and r(bytes_to).
//
// The sequences take escapes (\###d, \##h, \BS, \LQ, \RQ, \Q, \M, \r, \U,
// \n, \t, \W, \$). The file streams through a fixed buffer, so a sequence
// that straddles two reads is still found. NEW may not be OLD, whether
// named alike or reached through another path or link; a read failure
// removes NEW.
//
// Needs: the file-name tokenizer, the standard parse, fd_io, r() results,
// the output primitives.
#pragma once
#include <cstdint>
#include <string>

// Resolves the escapes of text in place: 0, or 198 after the message.
int filefilter_unescape(std::string *text);
// The conversion tables (256 entries each).
extern const uint8_t FILEFILTER_ASCII_TO_EBCDIC[256];

int filefilter_cmd(int mode);
