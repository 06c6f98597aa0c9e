// Reads and writes of a file descriptor: in chunks, where a transfer goes
// on through short counts and interrupted calls until it is done, at end of
// file, or failed; and a writer whose first failure sticks.
#pragma once
#include <cstddef>

constexpr int FD_CHUNK = 1048576;
constexpr int FD_BIG_ONE_CALL = 32768;
constexpr int FD_BIG_CHUNK = 16384;
// Bytes done (fewer at end of file for reads), 0 for len <= 0, or -1.
int fd_write_all(int fd, const void *buf, int len);
int fd_write_chunked(int fd, const void *buf, int len);
int fd_read_all(int fd, void *buf, int len);
int fd_read_chunked(int fd, void *buf, int len);
// Up to FD_BIG_ONE_CALL bytes in one read, larger sizes in FD_BIG_CHUNK
// pieces: the size, the bytes before end of file, or the failing result.
int fd_read_big(int fd, void *buf, int len);

// Writes all bytes unless an earlier call failed since the last reset:
// 0 written, 1 failed (a short write sets the sticky error).
int fd_write_sticky(int fd, const void *buf, size_t len);
void fd_write_sticky_reset(int fd);
int fd_write_sticky_error();
