// use: replaces the dataset in memory with one read from a dataset file:
// whole, or the variables of a list and the observations that an if
// condition and an in range select. The file is loaded whole and then cut
// down, so the if condition and the list see the file's own variables.
// A failed use leaves an empty dataset (a variable-list use whose file has
// no readable header leaves the data as they were).
//
// Needs: the parse record and options, the dataset-file layers, the store.
#pragma once
#include <cstdint>

#include "engine/data/dta_stream.h"
#include "engine/data/dta_format.h"
#include "engine/data/storage_type.h"

struct DtaLoadRequest {
    char path[DFILE_PATH_SIZE];
    uint8_t clear;
    uint8_t load_labels;
    uint8_t filtered;
    DataFile *file;
    DtaHeader header;
    int64_t row_width;
};

// The dispatcher handler of use.
int use_cmd(int mode);
// Loads the using file of the global parse record: (1, 1, 0) from snapshot
// and restore.
int dta_load_file(int clear, int load_labels, int filtered);
// Loads a file by path (no command parsing); 0 or the code, dataset empty on
// failure.
int dta_load_path(const char *path, int clear, int load_labels);

// A cell of a file row written in the other byte order, reversed in place
// (strL references in their two parts).
void dta_swap_cell(unsigned char *p, StorageType t, int release);
// The (v, o) strL reference held in a file row's cell.
void dta_decode_strl_ref(const unsigned char *p, int release, uint32_t *v, uint32_t *o);
