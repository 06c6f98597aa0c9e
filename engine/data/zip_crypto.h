// The traditional (PKWARE) zip encryption: three 32-bit keys stirred by
// the password and by every plain byte, and the 12-byte header before a
// member's data whose last byte checks the password.
//
// Kept here rather than taken from minizip, whose Debian build reads
// zlib's CRC table with the wrong element width on 64-bit machines and so
// writes archives no tool can open, and cannot open theirs.
//
// Needs: zlib's CRC table.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ZIP_CRYPT_HEADER = 12;

class ZipCrypto {
public:
    explicit ZipCrypto(const char *password);
    void encrypt(unsigned char *bytes, size_t n);
    void decrypt(unsigned char *bytes, size_t n);
    // The encrypted header for a member whose check byte is `check` (the
    // high byte of its CRC-32).
    void make_header(unsigned char out[ZIP_CRYPT_HEADER], uint8_t check);

private:
    uint32_t k0_, k1_, k2_;
    void update(unsigned char plain);
    unsigned char stream_byte() const;
};
