// replace: writes an expression's value into an existing variable for the
// observations of the in range that pass the if condition, promoting the
// storage type when a value does not fit (unless promotion is off), and
// reports the count of changes.
//
// Needs: the parse record, option readers, the compiler/evaluator, the
// dataset store, storage-type fitting (type_fit.h), output primitives.
#pragma once
#include <cstdint>
#include "engine/data/storage_type.h"
#include "engine/interp/names.h"

constexpr int REPLACE_NAME_SIZE = NAME_SIZE;

struct ReplaceState {
    int var;
    uint8_t promote;
    StorageType type_at_start;
    StorageType working_type;
    StorageType current_type;
    int changes;
    int to_missing;
    int storage_missing;
    int truncated;
    char name[REPLACE_NAME_SIZE];
    int failure;
};

// Counters carried from by-group to by-group.
extern int replace_by_changes;
extern int replace_by_to_missing;
extern int replace_by_storage_missing;
extern int replace_by_truncated;

// The dispatcher's handler.
int replace_cmd(int mode);
// "(" n " value" plural; and ")" with the line end.
int out_value_count_open(int n);
int out_value_count_close();
