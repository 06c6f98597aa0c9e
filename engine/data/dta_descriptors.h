// The six descriptor sections of a dataset file: variable_types, varnames,
// sortlist, formats, value_label_names and variable_labels. Each operation
// takes the open stream and the file's header, returns 0 or a return code
// (its message printed) and leaves the stream after what it read or wrote.
// Names and value-label names travel in 129-byte slots, formats in 57-byte
// slots, types as 16-bit storage codes.
//
// Needs: the dataset-file primitives, the dataset store, variable labels.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/data/dta_format.h"
#include "engine/data/storage_type.h"

struct DsaStore;

// Element widths of a release.
int dta_vartype_width(int release);
int dta_varname_width(int release);
int dta_format_width(int release);
int dta_vlname_width(int release);
int dta_varlabel_width(int release);

int vartype_to_byte_code(StorageType t);
StorageType vartype_from_byte_code(int code);
bool dta_release_has_legacy_types(int release);

int64_t dta_vartypes_body_size(const DtaHeader *h);
int64_t dta_varnames_body_size(const DtaHeader *h);
int64_t dta_sortlist_body_size(const DtaHeader *h);
int64_t dta_formats_body_size(const DtaHeader *h);
int64_t dta_vlnames_body_size(const DtaHeader *h);
int64_t dta_varlabels_body_size(const DtaHeader *h);

// types: K entries; row_length (may be NULL) gets the row width in bytes.
int dta_vartypes_read(DataFile *f, DtaHeader *h, int legacy, StorageType *types, int64_t *row_length);
// Adds one variable per code to the current dataset (names come later).
int dta_vartypes_read_add(DataFile *f, DtaHeader *h, int64_t *row_length);
int dta_vartypes_write(DataFile *f, DtaHeader *h, int K, const StorageType *types);

int dta_varnames_read(DataFile *f, DtaHeader *h, char *names);
int dta_varnames_write(DataFile *f, DtaHeader *h, const char *names, int K);
// list: K + 1 entries, the last forced to 0.
int dta_sortlist_read(DataFile *f, DtaHeader *h, int16_t *list);
int dta_sortlist_write(DataFile *f, DtaHeader *h, const int16_t *list, int K);
int dta_formats_read(DataFile *f, DtaHeader *h, int K, char *formats);
int dta_formats_write(DataFile *f, DtaHeader *h, const char *formats, int K);
int dta_format_write_one(DataFile *f, DtaHeader *h, const char *format);
int dta_format_read_one(DataFile *f, DtaHeader *h, char *out);
int dta_formats_skip(DataFile *f, DtaHeader *h, int n);
int dta_vlnames_read(DataFile *f, DtaHeader *h, char *names);
int dta_vlnames_write(DataFile *f, DtaHeader *h, const char *names, int K);
int dta_vlname_read_one(DataFile *f, DtaHeader *h, char *out);
int dta_vlnames_skip(DataFile *f, DtaHeader *h, int n);
// Reads the labels straight into the current dataset's variables 1..K.
int dta_varlabels_read(DataFile *f, DtaHeader *h);
int dta_varlabels_write(DataFile *f, DtaHeader *h, int K, int empty);
int dta_varlabel_read_one(DataFile *f, DtaHeader *h, char *out, int outsize);
int dta_varlabels_skip(DataFile *f, DtaHeader *h, int n);

// Reads the types, names, sort list, formats and value-label names and adds
// the K variables to s (strL placeholders as strL) with their sort order.
// types gets the K file types as read (for the rows that follow), row_length
// the file's row width.
int dta_descriptors_read_vars(DataFile *f, DtaHeader *h, DsaStore *s, std::vector<StorageType> *types,
                              int64_t *row_length);

// Characteristics (notes among them). Reading defines each one with char_set;
// attached_only keeps only those of _dta and of variables in memory that
// their owner does not have yet; hold stages them for a merge or append
// (char_stage). Entry lengths are checked against the release's bounds
// (688). Writing lists every characteristic, or none when empty is set.
int dta_chars_read(DataFile *f, DtaHeader *h, int attached_only, int hold);
int dta_chars_write(DataFile *f, DtaHeader *h, int empty);
