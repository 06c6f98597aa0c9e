// The value-label section of a dataset file: the reader that defines the
// file's value labels in the pool and the writer that save and postfile call.
// Every table read is checked against its length before it is kept (count,
// text size, offsets and terminators); a table that does not hold together
// gives the corrupt-file message and 688.
//
// Needs: the dataset-file primitives, the pool, value labels.
#pragma once
#include "engine/data/dta_format.h"

constexpr int DTA_VLAB_TEXT_MAX = 32000;

int dta_vlabels_read(DataFile *f, DtaHeader *h, int attached_only, int skip);
int dta_vlabels_write(DataFile *f, DtaHeader *h, int all, int empty);
// Named by a variable of the current dataset.
bool vlab_is_used(const char *name);
