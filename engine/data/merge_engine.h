// The engine shared by _append and _merge: it combines the dataset in memory
// (the master) with a dataset file (the using data).
//
// Set-up reads the file's descriptors into a private store, classifies each
// using variable as common, new or not wanted, checks and widens storage
// types, adds the new variables (and the _merge variable) to the master,
// stages the file's characteristics and reads the using rows into the
// private store. The fills then build master observations from master rows
// and using rows; completion drops surplus observations, reads the using
// value labels and commits the characteristics.
//
// Promise: on any failure merge_cleanup leaves the master as it was when the
// command began: its variables, storage types, display formats, labels,
// values (also those changed in place by update), observations, value labels,
// characteristics and sort order. The master store is current again on
// every return.
//
// Needs: the dataset store and its cells, the dataset-file readers, the
// characteristics staging, storage-type recasting, the output primitives.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/data/dta_format.h"
#include "engine/data/dta_stream.h"
#include "engine/data/storage_type.h"

struct DsaStore;

// _merge codes.
enum MergeCode : int {
    MERGE_MASTER_ONLY = 1, MERGE_USING_ONLY = 2, MERGE_MATCHED = 3,
    MERGE_UPDATED = 4, MERGE_CONFLICT = 5,
};
constexpr int MERGE_CODES = 5;
constexpr int MERGE_NAME_SIZE = 129;

// How a using cell reaches a master cell.
enum class MergeCopy : uint8_t {
    RAW,          // same storage type: the bytes
    NUMBER,       // numeric to a wider numeric type
    STR_TO_STR,   // str# to str#
    STR_TO_STRL,  // str# to strL
    STRL_TO_STRL,
    STRL_TO_STR,
    TO_MISSING,   // string to numeric under force
    TO_EMPTY,     // numeric to string under force
};

struct MergeCell {
    int uvar;         // using variable
    int mvar;         // master variable
    MergeCopy how;
};

// One master cell as it was before update changed it.
struct MergeUndo {
    int obs;
    int var;
    size_t at;        // first byte in MergeContext::undo_bytes
    int len;
    int strl_type;    // strL cells: the value's kind (0: empty cell)
};

struct MergeContext {
    // Options.
    bool merge_mode = false;
    bool label = true;
    bool notes = true;
    bool force = false;
    bool promote = true;
    bool update = false;
    bool replace = false;
    bool keep_using = true;
    bool uniqmaster = false;
    bool uniqusing = false;
    bool warn = true;
    bool msginit = false;
    std::string keep_list;
    char merge_name[MERGE_NAME_SIZE] = "";
    std::string counts_key;
    std::vector<int> master_keys;
    std::vector<int> using_keys;
    // Numeric keys read once into arrays (index obs - 1), so that the
    // matching loop compares doubles instead of decoding cells each time.
    std::vector<std::vector<double>> master_key_values;
    std::vector<std::vector<double>> using_key_values;

    // Stores and file.
    DsaStore *master = nullptr;
    DsaStore *priv = nullptr;
    DataFile *file = nullptr;
    DtaHeader header{};
    std::string path;
    int stage = 0;
    int K0 = 0, N0 = 0;
    int UK = 0, UN = 0;
    int filled = 0;

    // Classification.
    std::vector<MergeCell> common;
    std::vector<MergeCell> added;      // new variables (using type = master type)
    bool added_raw = false;            // every new variable copies as bytes
    int n_master_only = 0;
    int merge_var = 0;
    bool master_has_strl = false;
    std::vector<int> master_strl_vars;
    std::vector<uint8_t> empty_new;     // image of the new variables' empty values
    uint32_t new_offset = 0;
    uint32_t master_width = 0;
    int64_t counts[MERGE_CODES + 1] = {};

    // Under update: master observation m's part before it was updated.
    std::vector<unsigned char> saved_row;
    std::vector<std::string> saved_strls;
    std::vector<int> saved_strl_types;

    // Undo records.
    std::vector<StorageType> orig_types;
    std::vector<std::string> orig_formats;
    std::vector<std::string> orig_vlnames;
    std::vector<std::string> orig_varlabels;
    std::vector<int16_t> orig_sort;
    std::vector<int> promoted;
    std::vector<int> relabelled;
    std::set<std::string> labels_before;
    bool labels_read = false;
    std::vector<MergeUndo> undo;
    std::vector<unsigned char> undo_bytes;
};

// Set-up: everything up to and including reading the using rows.
int merge_engine(MergeContext &c);
// A new output observation beyond filled: its number, or -rc.
int merge_add_obs(MergeContext &c);
// Master observation obs in place: update from using row u when update is
// set, the new variables from u (u = 0: their empty values), the code.
int merge_fill_existing(MergeContext &c, int obs, int u, bool update, int code);
// Observation obs (freshly added, all empty) from master observation src
// (src = -1: the saved master row; src = 0: using row u's common values),
// then update from u when update is set, the new variables from u, the code.
int merge_fill_new(MergeContext &c, int obs, int src, int u, bool update, int code);
// Under update: keeps master observation obs's part.
void merge_save_master_row(MergeContext &c, int obs);
// Key order of using observation u against master observation m (-1, 0, 1);
// without keys the observation numbers.
int merge_cmp_using_master(const MergeContext &c, int u, int m);
// Reads numeric master keys into master_key_values (nothing for string keys).
void merge_cache_master_keys(MergeContext &c);
int merge_cmp_master_master(const MergeContext &c, int a, int b);
int merge_cmp_using_using(const MergeContext &c, int a, int b);
int merge_complete(MergeContext &c);
// Undoes by stage when rc != 0, then releases everything; returns rc.
int merge_cleanup(MergeContext &c, int rc);
// The success bookkeeping both commands share.
void merge_commit_dataset(MergeContext &c);
// Paragraph writers shared with _merge.
int merge_not_unique(const MergeContext &c, const char *where, bool as_error);

// _append's row loop: the existing observations get the empty new part, the
// using observations follow them.
int append_rows(MergeContext &c);

int append_cmd(int mode);
