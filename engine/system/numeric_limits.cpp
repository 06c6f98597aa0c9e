#include "engine/system/numeric_limits.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr double from_bits(uint64_t bits) { return std::bit_cast<double>(bits); }

// The limits as bit patterns; the constant initialisers below and the
// start-up step use the same table.
constexpr uint64_t BITS_FLOAT_DOT_AS_DOUBLE = 0x47E0000000000000ULL;
constexpr uint64_t BITS_DOT = 0x7FE0000000000000ULL;
constexpr uint64_t BITS_DOT_Z = 0x7FE01A0000000000ULL;
constexpr uint64_t BITS_LEGACY_DOT = 0x54C0000000000000ULL;
constexpr uint64_t BITS_MAXDOUBLE = 0x7FDFFFFFFFFFFFFFULL;
constexpr uint64_t BITS_MINDOUBLE = 0xFFDFFFFFFFFFFFFFULL;
constexpr uint64_t BITS_MOST_NEGATIVE = 0xFFEFFFFFFFFFFFFFULL;
constexpr uint64_t BITS_SMALLESTDOUBLE = 0x0010000000000000ULL;
constexpr uint64_t BITS_EPSDOUBLE = 0x3CB0000000000000ULL;
constexpr uint64_t BITS_LEAST_POSITIVE = 0x0000000000000001ULL;
constexpr uint64_t BITS_MAXFLOAT = 0x47DFFFFFE0000000ULL;
constexpr uint64_t BITS_MINFLOAT = 0xC7DFFFFFE0000000ULL;
constexpr uint64_t BITS_EPSFLOAT = 0x3E80000000000000ULL;

static_assert(from_bits(BITS_DOT) == MissingValue::DOUBLE_DOT);
static_assert(from_bits(BITS_DOT_Z) == MissingValue::DOUBLE_Z);
static_assert(from_bits(BITS_MAXDOUBLE) == MissingValue::DOUBLE_MAX);
static_assert(from_bits(BITS_FLOAT_DOT_AS_DOUBLE) == static_cast<double>(MissingValue::FLOAT_DOT));
static_assert(from_bits(BITS_MAXFLOAT) == static_cast<double>(MissingValue::FLOAT_MAX));

// The start-up step runs once per process: each guard is spent as it is
// passed, so a second call fails.
double guard_a = 0.01, guard_b = 0.01, guard_c = 0.02;
const double guard_d = 0.02;

}  // namespace

double system_missing = from_bits(BITS_DOT);
double missing_z = from_bits(BITS_DOT_Z);
float float_missing = MissingValue::FLOAT_DOT;
double float_missing_double = from_bits(BITS_FLOAT_DOT_AS_DOUBLE);
double legacy_missing = from_bits(BITS_LEGACY_DOT);
float legacy_missing_float = MissingValue::FLOAT_DOT;
double num_maxdouble = from_bits(BITS_MAXDOUBLE);
double num_mindouble = from_bits(BITS_MINDOUBLE);
double num_most_negative = from_bits(BITS_MOST_NEGATIVE);
double num_smallestdouble = from_bits(BITS_SMALLESTDOUBLE);
double num_epsdouble = from_bits(BITS_EPSDOUBLE);
double num_least_positive = from_bits(BITS_LEAST_POSITIVE);
double num_maxfloat = from_bits(BITS_MAXFLOAT);
double num_minfloat = from_bits(BITS_MINFLOAT);
double num_epsfloat = from_bits(BITS_EPSFLOAT);
double two_pi = 2.0 * std::numbers::pi;
double ln_two_pi = 1.8378770664093453;
const char *startup_path_env = nullptr;

int init_numeric_limits() {
    if (guard_a == 0) return 1;
    guard_a = 0;
    if (guard_b == 0) return 1;
    guard_b = 0;
    if (guard_c == 0) return 1;
    guard_c = 0;
    if (guard_d == 0) return 1;

    float_missing = static_cast<float>(from_bits(BITS_FLOAT_DOT_AS_DOUBLE));
    float_missing_double = from_bits(BITS_FLOAT_DOT_AS_DOUBLE);
    system_missing = from_bits(BITS_DOT);
    missing_z = from_bits(BITS_DOT_Z);
    legacy_missing = from_bits(BITS_LEGACY_DOT);
    legacy_missing_float = float_missing;
    num_maxdouble = from_bits(BITS_MAXDOUBLE);
    num_mindouble = from_bits(BITS_MINDOUBLE);
    num_most_negative = from_bits(BITS_MOST_NEGATIVE);
    num_smallestdouble = from_bits(BITS_SMALLESTDOUBLE);
    num_epsdouble = from_bits(BITS_EPSDOUBLE);
    num_least_positive = from_bits(BITS_LEAST_POSITIVE);
    num_maxfloat = from_bits(BITS_MAXFLOAT);
    num_minfloat = from_bits(BITS_MINFLOAT);
    num_epsfloat = from_bits(BITS_EPSFLOAT);

    rresult_clear();
    two_pi = 2.0 * std::numbers::pi;
    ln_two_pi = std::log(two_pi);

    // The standard parse record's expression slots and variable tables.
    if (cmd_parse_startup() != 0) return 1;

    startup_path_env = std::getenv("PATH");
    return 0;
}
