// preserve and restore: a copy of the dataset kept in memory, with the
// data's name (S_FN, c(filename)), date stamp (S_FNDATE) and data-changed
// number, so that restore brings back the data exactly as they were. The
// level machinery restores a pending preserve when a do-file or program
// level ends (restore_data(0)).
//
// A failed restore keeps the preserved copy: the user is never left with
// neither the data nor the copy.
//
// Needs: the dataset store, the pool, macro store, settings (filename),
// change counters, the level machinery's preserve_mark.
#pragma once
#include <cstdint>

constexpr int PRESERVE_STAMP_SIZE = 18;
// restore_data flags.
constexpr int RESTORE_NOT = 1;        // discard the copy, keep the data
constexpr int RESTORE_KEEP = 2;       // keep the copy for another restore

struct PreserveRecord {
    int changed_number;
    uint8_t copy_written;
    uint8_t copy_written2;
    char date_stamp[PRESERVE_STAMP_SIZE];
    // S_FN follows.
};

// The level's marker: -1 when nothing is preserved (the level machinery's
// preserve_mark).
extern int &preserve_marker;

int preserve_cmd(int mode);
int restore_cmd(int mode);
int preserve_data(bool write_copy);
int restore_data(int flags);
// Frees every kept copy (exit, clear all).
void preserve_discard_all();
// The strL accounting bytes of the kept copies, which live beside the data
// in memory: what the dataset's own size leaves out.
uint64_t preserve_copies_strl_bytes();
