// checksum: the POSIX cksum CRC and length of a file, shown and posted in
// r() or written to a ".sum" side file ("1 length checksum\n"); and the
// check of a fetched file against its side file.
//
// Needs: the standard parse and option readers, stored results, file
// errors and path helpers.
#pragma once
#include <cstdint>

int checksum_cmd(int mode);

// CRC and length of the bytes of path: 0, 601 (cannot open) or 692 (read).
int checksum_file(const char *path, uint32_t *crc, uint32_t *length);
// Checks local_path (the copy of the file called name) against name's side
// file (name + ".sum", else the stem form of checksum_verify_stem): 0, 616
// (malformed side file), 639 (mismatch or unreadable copy) or 692.
int checksum_verify(const char *name, const char *local_path, bool noisy);
int checksum_verify_stem(const char *name, const char *local_path, bool noisy);
