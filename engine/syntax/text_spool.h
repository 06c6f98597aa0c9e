// The line spool and the buffered read file.
//
// A `TextSpool` keeps an unbounded sequence of variable-length records (the
// rendered lines of a help display, for instance) in a temporary file, so
// that any record can be fetched again by its number without holding them
// all in memory. File format, native byte order: each record is a back-link
// (int32: the length of the record before it, -1 for record 0), its length
// (int32) and its bytes; record 0 is empty and written at creation, records
// are numbered from 1. A fetch walks from the nearest of the start, the end
// and the record fetched last.
//
// The file is made owner-only, with an exclusive and unpredictable name in
// the temporary directory, and removed when the spool is freed.
//
// An `RFile` reads a text file byte by byte with CR LF and lone CR read as LF.
//
// Spool operations report failure by their results and print nothing.
//
// Needs: the temporary directory of engine/system, the ado-path lookup and
// file error message of engine/data, the error routines.
#pragma once
#include <cstdint>

struct TextSpool;
struct RFile;

// A record length that starts a record: its data come with the next put.
constexpr int TEXTSPOOL_OPEN_RECORD = -3;
// Bytes read at a time by an RFile.
constexpr int RFILE_BUF_SIZE = 512;

// capacity below 2 is taken as 2. NULL when memory is short or no file
// could be made.
TextSpool *textspool_new(int capacity);
void textspool_free(TextSpool *spool);
// 0 when the descriptor is open or could be reopened; 1 for NULL or failure.
int textspool_reopen(TextSpool *spool);
void textspool_close_fd(TextSpool *spool);
// Empties the spool (a new file with record 0). 0, or 1 on failure or NULL.
int textspool_reset(TextSpool *spool);
// Appends a record: 1 written, 0 for NULL, a length above the capacity or a
// file that cannot be reopened.
int textspool_put(TextSpool *spool, const char *data, int length);
// Drops the last record (when there is one beyond record 0), then appends.
int textspool_replace_last(TextSpool *spool, const char *data, int length);
// Record index (1 .. count-1) in the spool's buffer, valid until the next
// fetch; NULL for NULL, an index out of range or an unreadable file.
const char *textspool_get(TextSpool *spool, int index, int *length);
// Records held, counting record 0.
int textspool_count(const TextSpool *spool);

// NULL with *rc the open's code (601), or 909 when memory is short.
RFile *rfile_open(const char *path, int *rc);
// As rfile_open; when path does not open, its last component is looked for
// along the ado path. The path opened goes to found (at least 5400 bytes).
// Neither: the file-not-found message and *rc 601.
RFile *rfile_open_search(const char *path, char *found, int *rc);
// The next byte (-1 at the end: *status -1; after a read error: -2).
int rfile_getc(RFile *file, int *status);
void rfile_close(RFile *file);

// For each character of set in turn, its first position in text; the first
// one found gives the result; -1 when none occurs or set is empty.
int str_find_any(const char *text, const char *set);
