// Handles of the file command: named pool objects holding an open
// descriptor, a 512-byte buffer used for output or read-ahead, the byte
// order of binary values, and sticky end-of-file and error flags.
//
// A handle switches between reading and writing at its logical position:
// the descriptor's offset plus the pending output, or minus the unread
// read-ahead. Once a descriptor operation fails, `error` stays set and
// every later read, write and seek fails until the handle is closed.
// Handles named by temporary names are closed when the do-file or program
// that made the names ends (`fh_close_temps`).
//
// Needs: the named-object pool, fd_io, the temporary-name counter.
#pragma once
#include <cstdint>
#include <string>

constexpr int FH_BUF_SIZE = 512;

enum FileMode : uint8_t { FH_MODE_READ = 1, FH_MODE_WRITE = 2, FH_MODE_RW = 3 };
enum ByteOrder : uint8_t { FH_HILO = 1, FH_LOHI = 2 };
enum FileType : uint8_t { FH_TEXT = 0, FH_BINARY = 1 };

struct FileHandle {
    int fd;
    int pos;
    int len;
    uint8_t mode;
    uint8_t type;
    uint8_t byteorder;
    uint8_t bufisoutput;
    uint8_t eof;
    uint8_t error;
    uint8_t append;
    int txt_col;
    unsigned char buf[FH_BUF_SIZE];
};

// Line ends met by fh_read_line.
enum FhLineStatus { FH_LINE_EOF, FH_LINE_WIN, FH_LINE_MAC, FH_LINE_UNIX, FH_LINE_NONE, FH_LINE_SPLIT, FH_LINE_IOERR };

// 0, or 1 on failure (read-only handle, sticky error, short write).
int fh_write(FileHandle *h, const void *src, int len);
// Bytes copied (fewer at the end of the file), -1 I/O error, -2 a text
// handle with binary_only, -3 a write-only handle.
int fh_read(FileHandle *h, void *dst, int len, bool binary_only);
// The new logical position or -1; whence 0 start, 1 current, 2 end.
long long fh_seek(FileHandle *h, long long offset, int whence);
// The logical position, or -1 when the offset cannot be read.
long long fh_tell(const FileHandle *h);
// Writes pending output; 0, or 1 (sets error).
int fh_flush(FileHandle *h);
// Switches a handle to input or output at its logical position; 0 or 1.
int fh_to_input(FileHandle *h);
int fh_to_output(FileHandle *h);
// The next line (at most max bytes) into out.
FhLineStatus fh_read_line(FileHandle *h, std::string *out, int max);
// Flushes (failures ignored), closes and frees every handle named by a
// temporary name made since mark.
void fh_close_temps(int mark);
