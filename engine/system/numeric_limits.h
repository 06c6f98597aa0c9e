// Missing-value codes of every storage type and the engine's numeric limits.
//
// Every storage type keeps its top 27 values for the missing values ".",
// ".a", ..., ".z" (code k = 0 for ".", 1 for ".a", ... 26 for ".z"). Missing
// values order by code and lie above every non-missing value of their type.
// `MissingValue` holds the encodings; the globals below hold the limits that
// c() reports and the evaluator, dataset store and file readers use. They are
// constant-initialised, so they are right before start-up too;
// `init_numeric_limits` sets them again at start-up and succeeds only on its
// first call in a process.
//
// The conversions between stored forms and doubles belong to the expression
// language; they follow the encodings here.
#pragma once
#include <bit>
#include <cstdint>

struct MissingValue {
    static constexpr int CODE_COUNT = 27;  // ".", ".a" .. ".z"

    // double: 2^1023 * (1 + k/4096); bits 40-47 hold the code.
    static constexpr uint64_t DOUBLE_DOT_BITS = 0x7FE0000000000000ULL;
    static constexpr double DOUBLE_DOT = 0x1p1023;
    static constexpr double DOUBLE_Z = std::bit_cast<double>(DOUBLE_DOT_BITS + (26ULL << 40));
    static constexpr double DOUBLE_MAX = std::bit_cast<double>(DOUBLE_DOT_BITS - 1);

    // float (4 bytes): 2^127 plus k * 0x800 in the bits.
    static constexpr uint32_t FLOAT_DOT_BITS = 0x7F000000U;
    static constexpr float FLOAT_DOT = 0x1p127f;
    static constexpr float FLOAT_MAX = std::bit_cast<float>(FLOAT_DOT_BITS - 1);

    // long (4 bytes), int (2 bytes), byte (1 byte): "." is the first code.
    static constexpr int32_t LONG_MIN_VALUE = -2147483647;
    static constexpr int32_t LONG_MAX_VALUE = 2147483620;
    static constexpr int32_t LONG_DOT = 2147483621;
    static constexpr int16_t INT_MIN_VALUE = -32767;
    static constexpr int16_t INT_MAX_VALUE = 32740;
    static constexpr int16_t INT_DOT = 32741;
    static constexpr int8_t BYTE_MIN_VALUE = -127;
    static constexpr int8_t BYTE_MAX_VALUE = 100;
    static constexpr int8_t BYTE_DOT = 101;

    // The missing value with code k (0..26) of each type.
    static constexpr double of_double(int k) {
        return std::bit_cast<double>(DOUBLE_DOT_BITS + (static_cast<uint64_t>(k) << 40));
    }
    static constexpr float of_float(int k) {
        return std::bit_cast<float>(FLOAT_DOT_BITS + static_cast<uint32_t>(k) * 0x800U);
    }
    static constexpr int32_t of_long(int k) { return LONG_DOT + k; }
    static constexpr int16_t of_int(int k) { return static_cast<int16_t>(INT_DOT + k); }
    static constexpr int8_t of_byte(int k) { return static_cast<int8_t>(BYTE_DOT + k); }

    // A double is missing exactly when it is at least "." (NaN is not).
    static constexpr bool is_missing(double x) { return x >= DOUBLE_DOT; }
    // The code of a missing double: bits 40-47, a code above 26 counting as
    // "."; -1 for a non-missing value.
    static constexpr int code_of(double x) {
        if (!is_missing(x)) return -1;
        uint64_t bits = std::bit_cast<uint64_t>(x);
        if ((bits >> 52) != 0x7FE) return 0;
        int k = static_cast<int>((bits >> 40) & 0xFF);
        return k > 26 ? 0 : k;
    }
};

// The two missing-value tests. num_is_missing, where NaN is not missing:
// stored values and arguments where a NaN has its own meaning.
// num_is_missing_or_nan, where it is: kernels, whose NaN from arithmetic is
// a missing result.
constexpr bool num_is_missing(double x) { return MissingValue::is_missing(x); }
constexpr bool num_is_missing_or_nan(double x) { return !(x < MissingValue::DOUBLE_DOT); }

// Missing values and limits (c() names in brackets).
extern double system_missing;        // "."
extern double missing_z;             // ".z", the largest missing value
extern float float_missing;          // float "."
extern double float_missing_double;  // the same as a double (2^127)
extern double legacy_missing;        // missing value of old-format datasets
extern float legacy_missing_float;   // its float pair
extern double num_maxdouble;         // [maxdouble] largest non-missing double
extern double num_mindouble;         // [mindouble]
extern double num_most_negative;     // start of maximum searches
extern double num_smallestdouble;    // [smallestdouble] least positive normal
extern double num_epsdouble;         // [epsdouble] 2^-52
extern double num_least_positive;    // least positive (subnormal) double
extern double num_maxfloat;          // [maxfloat]
extern double num_minfloat;          // [minfloat]
extern double num_epsfloat;          // [epsfloat] 2^-23
extern double two_pi;
extern double ln_two_pi;
// The value of PATH at start-up, for the start-up file finder.
extern const char *startup_path_env;

inline double maxdouble() { return num_maxdouble; }
inline double mindouble() { return num_mindouble; }
inline double smallestdouble() { return num_smallestdouble; }
inline double epsdouble() { return num_epsdouble; }
inline double maxfloat() { return num_maxfloat; }
inline double minfloat() { return num_minfloat; }
inline double epsfloat() { return num_epsfloat; }

// 0 success, 1 failure (any call after the first in a process).
int init_numeric_limits();
