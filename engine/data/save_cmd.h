// save: writes the dataset in memory to a dataset file. The file is built
// beside the target under a temporary name and renamed over it only after a
// complete, flushed write, so a failure never loses the old file. Success
// sets S_FN, S_FNDATE and the dataset's file name and marks the data
// unchanged.
//
// Needs: the parse record and options, the dataset-file layers, the store.
#pragma once
#include <cstdint>

#include "engine/data/dta_stream.h"
#include "engine/data/dta_format.h"

struct SaveOptions {
    uint8_t replace;
    uint8_t all;
    uint8_t label;
    uint8_t orphans;
    uint8_t release;
    int K;
    int N;
    DataFile *file;
    DtaHeader header;
};

// The dispatcher handler of save.
int save_cmd(int mode);
// Writes the current dataset to the using file of the global parse record.
int save_dataset(SaveOptions *o);
int save_dataset_args(int replace, int label, int orphans, int release, int all);
// Writes the current dataset to path (completed with ".dta"); for callers
// and tests that have no parse record at hand.
int save_dataset_path(const char *path, SaveOptions *o);
