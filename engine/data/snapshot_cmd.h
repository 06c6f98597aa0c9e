// snapshot: numbered copies of the data in memory, each a temporary dataset
// file with a record of the data's name, date stamp, changed state, a label
// and the time it was made. Snapshots are saved, relabelled, listed,
// restored and erased by number; the exit erases them all, and erasing a
// number always removes its file.
//
// Needs: the save writer and the dataset loader, temporary file names, the
// macro store (S_FN, S_FNDATE), r() results.
#pragma once

constexpr int SNAPSHOT_MAX = 10000;
constexpr int SNAPSHOT_LABEL_MAX = 320;

int snapshot_cmd(int mode);
// Deletes every snapshot file and record; the next snapshot is number 1.
void snapshot_erase_all();
