// DataFile: the buffered, seekable byte stream through which dataset files
// are read and written. One buffer serves either read-ahead or pending
// output; every failure is sticky (later calls return -error at once).
//
// Positions are 64-bit. Operations return a count or position (>= 0) or the
// negative return code; dfile_truncate and dfile_close return 0 or a code.
// With noisy 0 the stream's own messages are suppressed.
//
// Writing a new file never touches the named file until the very end: the
// bytes go to a temporary file created exclusively (mode 0600) in the same
// directory, and a successful dfile_close flushes it to disk, gives it the
// user's umask mode and renames it over the name (with DFILE_REPLACE) or
// links it in only if the name is still free. A failed write, or a stream
// abandoned with dfile_abandon, removes the temporary file, so the old file
// survives any failure.
//
// Needs: the output primitives and error reporting.
#pragma once
#include <cstdint>

#include "engine/system/paths.h"

constexpr int DFILE_PATH_SIZE = PATH_SIZE;
constexpr int DFILE_WRITE = 0x01;        // create a new file (read-write)
constexpr int DFILE_REPLACE = 0x10;      // with DFILE_WRITE: an existing file may be replaced
constexpr int DFILE_READ = 0x400;        // open an existing file read-only
constexpr int DFILE_BUF_DTA = 65536;
constexpr int DFILE_BUF_POST = 8192;

struct DataFile {
    int fd;
    int flags;
    char path[DFILE_PATH_SIZE];
    char opened_path[DFILE_PATH_SIZE];   // the file actually open (the temporary file while writing a new one)
    uint8_t noisy;
    uint8_t writing;
    uint8_t delete_on_error;
    uint8_t failed;
    uint8_t is_temp;                      // opened_path is a temporary file to rename at close
    unsigned char *buffer;
    int bufsize;
    int fill;
    int pos;
    int64_t file_pos;
    int64_t flushed_to;                   // a new file's bytes below this are on their way to disk
    int error;
};

DataFile *dfile_open(const char *path, int flags, int bufsize, int noisy, int *rc);
// An existing file: read-write when flags has DFILE_WRITE, else read-only;
// a missing file gives 601 and "file ... not found".
DataFile *dfile_open_existing(const char *path, int flags, int bufsize, int noisy, int *rc);
// A second, independent read stream on the file src has open.
DataFile *dfile_reopen(DataFile *src, int *rc);

int64_t dfile_read(DataFile *f, void *dst, int64_t len);
int64_t dfile_read_exact(DataFile *f, void *dst, int64_t len);
int64_t dfile_write(DataFile *f, const void *src, int64_t len);
int64_t dfile_seek(DataFile *f, int64_t offset, int whence);
int64_t dfile_tell(DataFile *f);
int64_t dfile_flush(DataFile *f);
int dfile_truncate(DataFile *f, int64_t length);
int dfile_set_bufsize(DataFile *f, int size);
int dfile_set_noisy(DataFile *f, int noisy);
// Closes and frees; a new file is committed to its name only when nothing
// failed. NULL gives 0.
int dfile_close(DataFile *f);
// Closes and frees without committing: a new file's temporary copy is
// removed and the named file is left as it was.
void dfile_abandon(DataFile *f);

// Test hook: when >= 0, raw writes fail once this many bytes have been
// written by any stream (counts down). -1: off.
extern int64_t dfile_fail_after_bytes;
// With the hook: set, only the first refused write fails and the hook turns
// itself off, as when space comes back after a full disk.
extern bool dfile_fail_once;
