// Data signatures: a short text that sums up the values of a list of
// variables over a range of observations, so that a program can tell later
// whether the data changed: "N:K(names):sum1:sum2", or "N:K:sum1:sum2"
// without the names checksum. Values are read as stored (their storage
// type's bytes; str# up to its first NUL; strL values with their kind).
// The same data give the same signature on every run and every machine of
// the same byte order. _datasignature shows it and leaves r(datasignature).
//
// Needs: the dataset store and strL values, the parse record, r() results.
#pragma once
#include <cstdint>

struct DataSignature {
    uint32_t sum1;
    uint32_t sum2;
    uint32_t names_sum;
    int variables;
    int observations;
    bool with_names;
};

// marker: NULL, or one byte per observation (index 0 unused), nonzero for
// those included. full: the second sum from a second pass over the words.
// 0, or 1 when a strL value of an unknown kind is met.
int data_signature(DataSignature *sig, const int *vars, int count, int first, int last,
                   const uint8_t *marker, bool full);
char *data_signature_text(char *out, int size, const DataSignature *sig);

int datasignature_cmd(int mode);
