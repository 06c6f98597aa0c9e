// The KISS32 random-number generator (Marsaglia's KISS: a linear
// congruential part, a 3-shift xorshift and two multiply-with-carry parts),
// one state for the whole engine, with its seeding, its 41-character state
// text and the set seed / set rngstate handlers used while it is in force.
//
// The version code (1..5) records which behaviour the stream follows; only
// code 5 changes the draw (zero uniforms are rejected). It is set from the
// version in force at every seeding and restored from a state text.
//
// Needs: `version_in_force` (engine/system/settings.h), `rng_check_value`,
// `hex_field_read` and `rng_state_invalid` (engine/system/mt64.h), `cmd_tok`
// and the error output of engine/interp.
#pragma once
#include <cstdint>

// State text length (without its NUL) and the size of its buffer.
constexpr int KISS32_STATE_LEN = 41;
constexpr int KISS32_STATE_SIZE = KISS32_STATE_LEN + 1;
// The older form without a version code.
constexpr int KISS32_STATE_LEN_OLD = 37;
// set seed / set rngstate tokens of this many characters or more are refused.
constexpr int KISS32_TOKEN_LIMIT = 256;

struct Kiss32State {
    uint32_t x;  // linear congruential part
    uint32_t y;  // xorshift part
    uint32_t z;  // first multiply-with-carry part
    uint32_t w;  // second multiply-with-carry part
};
extern Kiss32State kiss32_state;
// The version code in force (1..5).
extern int16_t kiss32_variant;

// Advances the state once; the raw 32-bit output.
uint32_t kiss32_next32();
inline uint32_t kiss32_next() { return kiss32_next32(); }
// output / 2^32; with code 5 zero draws are repeated, so the result is in
// (0,1), else in [0,1).
double kiss32_uniform();
// |seed| = 123456789 restores the initial state; anything else starts from
// x = |seed| and discards 100 draws. Then the code follows the version.
void kiss32_seed(int seed);
// Writes the 41-character state text and its NUL. Returns out.
char *kiss32_state_text(char *out);
// 0 loaded, 1 invalid (nothing changed). Accepts the 37- and 41-character
// forms.
int kiss32_state_parse(const char *text);

// Version number (times 100) <-> version code.
int kiss32_version_of_code(int code);
int kiss32_code_of_version(int version);
inline int kiss32_variant_version(int variant) { return kiss32_version_of_code(variant); }
inline int version_level(int version) { return kiss32_code_of_version(version); }
// Sets the code from the version in force (start-up and version changes).
void kiss32_set_version(int version);

// set rngstate / set seed while KISS32 is in force; they read the rest of
// the command line from cmd_tok. 0 or 198.
int set_rngstate_kiss32();
int set_seed_kiss32();
inline int kiss32_set_rngstate() { return set_rngstate_kiss32(); }
inline int kiss32_set_seed() { return set_seed_kiss32(); }
