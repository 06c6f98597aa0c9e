// The strL section of a dataset file: "<strls>" holding one "GSO" record
// per distinct value, (v, o) cell references in the data rows, and the
// writer's de-duplication of shared values.
//
// Record: "GSO", v (4 bytes), o (8 bytes in 118, 4 in 117), type (1 byte:
// 129 binary, 130 text with its NUL), length (4 bytes), the bytes.
//
// Needs: the dataset-file primitives, the dataset store's strL cells.
#pragma once
#include <cstdint>

#include "engine/data/dta_format.h"

struct DsaStore;

// Writes an empty "<strls></strls>".
int dta_strls_write_empty(DataFile *f, DtaHeader *h);
// Reads "<strls></strls>" (or "<blobs></blobs>" for the reading side of
// release 116, which this writer never produces).
int dta_strls_read_empty(DataFile *f, DtaHeader *h);
// Steps over a whole strls section whatever it holds.
int dta_strls_skip(DataFile *f, DtaHeader *h);

// Writes the data rows of variables 1..K and observations 1..N of the store
// and the strls section that follows "</data>", de-duplicating shared strL
// values. Used by save.
int dta_write_rows_and_strls(DataFile *f, DtaHeader *h, DsaStore *s, int K, int N);
// Reads the strls section after "</data>" and gives the store's strL cells
// their values. vo holds the file's (v, o) reference of every strL cell,
// observation by observation, strl_vars[0..nstrl) in variable order within
// each (vo[2 * (obs0 * nstrl + j)] = v, then o). The cells are empty strL
// cells of type 32767 on entry.
int dta_strls_resolve(DataFile *f, DtaHeader *h, DsaStore *s, const uint32_t *vo,
                      const int *strl_vars, int nstrl, int N);
