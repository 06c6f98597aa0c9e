// The directives of file write and file read: on a text handle quoted
// strings, formatted expressions and layout (_n, _tab, _skip, _col, _page,
// _char, _dup, %fmt); on a binary handle fixed-width fields (%#s, %4z,
// %8z, %1b..%4b with missing codes, the s and u forms) in the handle's
// byte order, written from expressions and read into scalars and local
// macros. They read the rest of the command line from cmd_tok.
//
// Needs: the file handles, the expression compiler and evaluator, the
// number formats, the storage codes of num_convert.h, scalars and macros.
#pragma once

struct FileHandle;

int file_write_text(FileHandle *h);
int file_write_binary(FileHandle *h);
int file_read_binary(FileHandle *h);
