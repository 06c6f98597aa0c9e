// Storage types of dataset variables: the 16-bit code per variable, its cell
// width and its name.
//
//   1..2045        str#: a text of at most # bytes, NUL-terminated when shorter
//   32767          strL: the cell holds a pointer to its Dsablob (null = empty)
//   32768          strL of a dataset file being loaded
//   65526..65530   double, float, long, int, byte (missing ".", ".a".. ".z")
//   65531..65535   their legacy forms (one missing value each)
//   0              no type
#pragma once
#include <cstdint>

using StorageType = uint16_t;

constexpr StorageType ST_NONE = 0;
constexpr StorageType ST_STR_MAX = 2045;        // widest str#
constexpr StorageType ST_STRL = 32767;
constexpr StorageType ST_STRL_LOADING = 32768;
constexpr StorageType ST_DOUBLE = 65526;
constexpr StorageType ST_FLOAT = 65527;
constexpr StorageType ST_LONG = 65528;
constexpr StorageType ST_INT = 65529;
constexpr StorageType ST_BYTE = 65530;
constexpr StorageType ST_LEGACY_DOUBLE = 65531;
constexpr StorageType ST_LEGACY_FLOAT = 65532;
constexpr StorageType ST_LEGACY_LONG = 65533;
constexpr StorageType ST_LEGACY_INT = 65534;
constexpr StorageType ST_LEGACY_BYTE = 65535;

constexpr bool vartype_is_str(StorageType t) { return t >= 1 && t <= ST_STR_MAX; }
constexpr bool vartype_is_strl(StorageType t) { return t == ST_STRL || t == ST_STRL_LOADING; }
constexpr bool vartype_is_string(StorageType t) { return vartype_is_str(t) || vartype_is_strl(t); }
constexpr bool vartype_is_numeric(StorageType t) { return t >= ST_DOUBLE; }

// Cell bytes: 8, 4, 4, 2, 1 for double, float, long, int, byte (both
// families), 8 for strL, else the code itself.
int vartype_width(StorageType t);
// "double", "float", "long", "int", "byte", "strL" or "str#". A str# name
// lives in a shared buffer valid until the next call.
const char *vartype_name(StorageType t);
// Exact type words, and "str" followed by a whole number 1..2045; else 0.
StorageType vartype_from_name(const char *name);
// Legacy codes become their modern codes; others are returned unchanged.
StorageType vartype_modernize(StorageType t);
