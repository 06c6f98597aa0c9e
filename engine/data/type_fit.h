// Storage-type fitting: the type a numeric variable needs to hold a value,
// promotion of a variable to that type, widening of string variables, and
// the change of a variable's storage type over its observations.
//
// Integer types hold: byte -127..100, int -32767..32740, long
// -2147483647..2147483620 (the codes above are missing values). An integer
// climbs byte, int, long, double; a fraction moves byte or int to float and
// long to double; float and double never move.
//
// Needs: the dataset store (cells, growth, removal), labels, change counters,
// the poll counter of the output primitives.
#pragma once
#include <cstdint>
#include "engine/data/storage_type.h"

// 1 for byte, int and long (either family), else 0.
int is_integer_storage_type(StorageType t);
// The type a numeric variable of type t needs to hold x.
StorageType storage_type_for_value(StorageType t, double x);
// Promotes variable var of the current dataset to storage_type_for_value of
// its type and x. 0 or the recast's code; *type_out gets the type it has now.
int var_promote_for_value(double x, int var, uint16_t *type_out);
// Widens string variable var to width (32767: strL; above 2045 cut to 2045),
// converting observations 1..nobs. The recast's code on failure, else -1 when
// the width was cut, else 0. Success counts one storage-type change.
int var_widen_str(int var, int width, int nobs);
// Changes the storage type of variable var of the current dataset to type,
// converting observations 1..nobs (later string cells are left empty, later
// numeric cells "."). Name, display format (a default one follows the new
// type), value-label name, variable label and the sort list are kept.
// 0, or 903 when the wider variable cannot be made (data unchanged).
int var_recast(int var, StorageType type, int nobs);
// The default display format of a storage type into buf (16 bytes).
const char *storage_type_default_format(StorageType t, char *buf, int size);
