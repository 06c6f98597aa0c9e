#include "engine/data/zip_crypto.h"

#include <zlib.h>

#include <random>

namespace {

constexpr uint32_t KEY0 = 0x12345678U, KEY1 = 0x23456789U, KEY2 = 0x34567890U;
constexpr uint32_t KEY_MULTIPLIER = 134775813U;

uint32_t crc_step(uint32_t crc, unsigned char b) {
    static const z_crc_t *table = get_crc_table();
    return static_cast<uint32_t>(table[(crc ^ b) & 0xFFU]) ^ (crc >> 8);
}

}  // namespace

ZipCrypto::ZipCrypto(const char *password) : k0_(KEY0), k1_(KEY1), k2_(KEY2) {
    for (const char *p = password ? password : ""; *p; ++p) update(static_cast<unsigned char>(*p));
}

void ZipCrypto::update(unsigned char plain) {
    k0_ = crc_step(k0_, plain);
    k1_ = (k1_ + (k0_ & 0xFFU)) * KEY_MULTIPLIER + 1;
    k2_ = crc_step(k2_, static_cast<unsigned char>(k1_ >> 24));
}

unsigned char ZipCrypto::stream_byte() const {
    const uint32_t t = (k2_ | 2U) & 0xFFFFU;
    return static_cast<unsigned char>(((t * (t ^ 1U)) >> 8) & 0xFFU);
}

void ZipCrypto::encrypt(unsigned char *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char plain = bytes[i];
        bytes[i] = static_cast<unsigned char>(plain ^ stream_byte());
        update(plain);
    }
}

void ZipCrypto::decrypt(unsigned char *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char plain = static_cast<unsigned char>(bytes[i] ^ stream_byte());
        update(plain);
        bytes[i] = plain;
    }
}

void ZipCrypto::make_header(unsigned char out[ZIP_CRYPT_HEADER], uint8_t check) {
    std::random_device rd;
    for (int i = 0; i < ZIP_CRYPT_HEADER - 1; ++i) out[i] = static_cast<unsigned char>(rd());
    out[ZIP_CRYPT_HEADER - 1] = check;
    encrypt(out, ZIP_CRYPT_HEADER);
}
