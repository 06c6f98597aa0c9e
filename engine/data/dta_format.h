// The dataset-file layout: the frame of tags, the header and the map of
// section positions of releases 116-118, the binary headers of releases 102-108
// and 110-115 (115 also written), the data-section tags, and the primitives
// every section reader and writer goes through. The primitives
// turn the stream's own messages off and print the dataset-file messages
// instead; each returns 0 or a return code (the either-tag reader 1/2 or
// minus a code).
//
// Counts and lengths read from a file are never trusted: negative or
// oversized values give the bad-format codes (610, 612, 688, 909, 1001)
// before anything is allocated from them. Files are written LSF.
//
// Needs: DataFile, the output primitives, error reporting, the dataset store.
#pragma once
#include <cstdint>

#include "engine/data/dta_stream.h"

constexpr int DTA_RELEASE_DEFAULT = 118;
constexpr int DTA_RELEASE_MIN_WRITE = 115;
constexpr int DTA_BYTE_MSF = 1;
constexpr int DTA_BYTE_LSF = 2;
constexpr int DTA_LABEL_SIZE = 321;
constexpr int DTA_TIMESTAMP_SIZE = 18;
constexpr int DTA_MAP_ENTRIES = 14;
constexpr int32_t DTA_MAX_OBS = 2147483620;
// Rows move between the store and a data file in chunks of about this size.
constexpr int64_t DTA_IO_CHUNK_BYTES = int64_t{1} << 20;
constexpr int DTA_OLD_LABEL_MAX = 80;

// Map entries.
enum DtaMapEntry : int {
    DTA_MAP_KELVO_DTA = 0, DTA_MAP_MAP = 1, DTA_MAP_VARIABLE_TYPES = 2, DTA_MAP_VARNAMES = 3,
    DTA_MAP_SORTLIST = 4, DTA_MAP_FORMATS = 5, DTA_MAP_VALUE_LABEL_NAMES = 6,
    DTA_MAP_VARIABLE_LABELS = 7, DTA_MAP_CHARACTERISTICS = 8, DTA_MAP_DATA = 9,
    DTA_MAP_STRLS = 10, DTA_MAP_VALUE_LABELS = 11, DTA_MAP_END_TAG = 12, DTA_MAP_EOF = 13,
};

struct DtaHeader {
    uint8_t release;
    uint8_t byte_order;
    uint8_t file_type;
    uint8_t reserved;
    int32_t K;
    int32_t N;
    char label[DTA_LABEL_SIZE];
    char timestamp[DTA_TIMESTAMP_SIZE];
    int64_t map[DTA_MAP_ENTRIES];
};

struct DtaSectionIndex {
    int64_t start[8];
    int64_t body[8];
};

// True when values in the file must be byte-reversed on this host.
bool dta_needs_swap(const DtaHeader *h);

// Primitives.
int dta_write_bytes(DataFile *f, const void *buf, int64_t len);
int dta_write_tag(DataFile *f, const char *text);
int dta_write_str1(DataFile *f, const char *text);
int dta_write_str2(DataFile *f, const char *text);
int dta_write_u64(DataFile *f, int64_t value);
int dta_write_i16(DataFile *f, int v);
int dta_write_i32(DataFile *f, int32_t v);
int dta_read_bytes(DataFile *f, void *buf, int64_t len);
int dta_expect_tag(DataFile *f, const char *text);
int dta_expect_either_tag(DataFile *f, const char *text1, const char *text2);
int dta_read_str1(DataFile *f, char *buf, int size);
int dta_read_str2(DataFile *f, char *buf, int size, int byte_order);
int dta_read_u64(DataFile *f, int64_t *out, int byte_order, int is_count);
int dta_read_i32(DataFile *f, const DtaHeader *h, int32_t *out);
int dta_read_i16(DataFile *f, const DtaHeader *h, int16_t *out);
int dtatell(DataFile *f, int64_t *out);
int dta_expect_pos(DataFile *f, int64_t position, const char *what);
int dta_seek(DataFile *f, int64_t offset, int whence);
int dta_skip(DataFile *f, int64_t count, int64_t width);
int64_t dta_write_raw(DataFile *f, const void *buf, int64_t len);
int64_t dta_read_raw(DataFile *f, void *buf, int64_t len);

// Bytes between the stream's position and the end of the file (-1 when
// unknown): lengths read from a file are checked against it before any
// memory is set aside for them.
int64_t dta_bytes_left(DataFile *f);
// The ended-early message; returns 612.
int dta_ended_early();

// Old-format checks for releases below 118.
int dta_check_old_name(const char *name, int width, const char *what);
int dta_check_old_text(const char *text, int width, const char *what);
void dta_note_unicode(const char *text, const char *what, int plural);

// The trace line of a section routine while debug is on.
void dta_trace(const char *tag);

// Section open/close helpers: open-read checks the map position (117 and
// later, unless check_pos is false) and the tag (116 and later); open-write
// records the map entry and writes the tag.
int dta_open_read(DataFile *f, const DtaHeader *h, int map_entry, const char *tag, bool check_pos = true);
int dta_close_read(DataFile *f, const DtaHeader *h, const char *tag);
int dta_open_write(DataFile *f, DtaHeader *h, int map_entry, const char *tag);
int dta_close_write(DataFile *f, const DtaHeader *h, const char *tag);

// Header, map and frame.
void dta_header_reset(DtaHeader *h);
void dta_header_init(DtaHeader *h);
void dta_timestamp_now(char *buffer);
int dta_check_writable_release(int release);
int dta_read_header(DataFile *f, DtaHeader *h);
int dta_write_header(DataFile *f, DtaHeader *h, int use_dataset_label);
int dta_read_data_begin(DataFile *f, DtaHeader *h);
int dta_read_data_end(DataFile *f, DtaHeader *h);
int dta_write_data_begin(DataFile *f, DtaHeader *h);
int dta_write_data_end(DataFile *f, DtaHeader *h);
int dta_read_end(DataFile *f, DtaHeader *h);
int dta_write_end(DataFile *f, DtaHeader *h);
int dta_write_tail(DataFile *f, DtaHeader *h);
int dta_hdr_replace_N(DataFile *f, DtaHeader *h, int deltaN);
// Binary releases: 102-108 and 110-115 are read, 115 written.
int dta_read_old_header(DataFile *f, DtaHeader *h);
int dta_write_old_header(DataFile *f, DtaHeader *h, int use_dataset_label);
int dta_scan_sections(DataFile *f, DtaHeader *h, DtaSectionIndex *idx);

// Message of a strL cross link or a table that does not hold together.
void dta_corrupt_message(const char *line1, const char *line2);
