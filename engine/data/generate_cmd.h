// generate: creates a new variable from an expression over the in range
// where the if condition holds (other observations get missing) and notes
// the count of missing values generated. A bare "str" type makes a string
// variable that grows to fit; before()/after() place the new variable.
//
// Needs: the parse record (it creates the variable), option readers, the
// compiler/evaluator, the dataset store, storage-type fitting.
#pragma once
#include <cstdint>

struct GenerateState {
    int var;
    int missing;
    uint8_t auto_width;
    int failure;
};

// Carried across by-groups.
extern int generate_by_missing;

int generate_cmd(int mode);
// "(" n " missing value[s] generated)" when n > 0 and output is not off.
int out_missing_generated(int n);
