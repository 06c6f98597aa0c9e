// The 64-bit Mersenne Twister (MT19937-64) of the running engine, its state
// text (c(rngstate), set rngstate, set seed under mt64), and the two helpers
// that the state texts of both generators share: the hexadecimal field reader
// and the check value.
//
// The generator seeds itself with 123456789 on its first draw when nobody
// seeded it. Parsing a state text changes nothing unless the whole text is
// valid. The set handlers read the rest of the command line from `cmd_tok`
// and report their errors in the error class (198).
//
// Needs: `cmd_tok` (engine/interp/execute.h), the output primitives and
// `err_found_where_expected` of engine/interp.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int MT64_WORDS = 312;
// The index of a generator that was never seeded.
constexpr int MT64_INDEX_UNSEEDED = 313;
// Length of the state text (without its NUL); buffers need one byte more.
constexpr int MT64_STATE_LEN = 5011;
constexpr int MT64_STATE_SIZE = MT64_STATE_LEN + 1;

struct Mt64State {
    uint64_t words[MT64_WORDS];
    int32_t index;      // 0..311 next word, 312 block used up, 313 unseeded
    int16_t version;    // always 1
};
extern Mt64State mt64_state;

// The next tempered 64-bit output.
uint64_t mt64_next64();
inline uint64_t mt64_next() { return mt64_next64(); }
// ((x >> 12) + 0.5) * 2^-52 of the next output: in (0,1), never 0 or 1.
double mt64_uniform();
// n successive mt64_uniform draws into out[0..n).
void mt64_uniform_fill(double *out, size_t n);
// Word 0 = |v| widened as a signed value, then the published recurrence.
void mt64_seed(int v);
// Writes the 5011-character state text and its NUL into buf (MT64_STATE_SIZE
// bytes at least). Returns buf.
char *mt64_state_text(char *buf);
// 0 loaded, 1 not a valid mt64 state (state unchanged).
int mt64_state_parse(const char *text);
// set rngstate / set seed with mt64 in force: 0 or 198 (9710/909 as the
// scratch stack or tokenizer fail).
int mt64_set_rngstate();
int mt64_set_seed();
// The generator version is always 1.
int mt64_set_version(int user_version);
// The version number that c(version_rng_mt64) reports, times 100.
int mt64_version(int variant);

// Reads 2*nbytes hexadecimal digits (most significant first) into the
// nbytes-wide unsigned integer at dst (nbytes 1, 2, 4 or 8).
void hex_field_read(void *dst, const char *hex, int nbytes);
// h = byte + 31*h over len bytes in 32-bit unsigned arithmetic, mod 20009.
int rng_check_value(const char *text, int len);

// The invalid-state paragraph of set rngstate / set seed in the error class:
// the token between apostrophes (cut to its first 19 characters, "..." and
// its last 3 when shorten and longer than 25), then "is an invalid <what>".
// Returns 198.
int rng_state_invalid(const char *token, const char *what, bool shorten);
