// Temporary files and temporary object names of the process.
//
// Temporary files live in one directory (KELVOTMP, else TMPDIR, else /tmp)
// under names "S" + kind letter + process id ("%05d") + "." + six base-34
// digits (0-9, a-x), so that kinds and processes never collide and a process
// can delete its own files by number. General files (kind 't') are numbered
// by `tmpfile_counter` (1 .. TMPFILE_COUNTER_MAX, then 1 again).
// Temporary object names are "__" + six base-36 digits (0-9, A-Z) of
// `tempname_counter` (0 .. TEMPNAME_COUNTER_MAX, then 0 again).
//
// The name writers only make names. Files must be created with
// `tmpfile_create` / `tmpfile_create_kind`, which open them exclusively,
// never through a symbolic link, readable by the owner only; a name that is
// already taken is skipped, never reused.
//
// Every name buffer must hold TMPNAME_SIZE bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/system/paths.h"

constexpr int TMPNAME_SIZE = PATH_BUF_SIZE;
constexpr int TMPFILE_COUNTER_MAX = 1544000000;
constexpr int TEMPNAME_COUNTER_MAX = 2146483646;
// "__" + 6 digits + terminator.
constexpr int TEMPNAME_SIZE = 9;

extern int tmpfile_counter;
extern int tempname_counter;
// The process id used in file names.
extern int tmpfile_pid;
// The estimates file: kind 'B', number 1.
extern char estimates_file_name[TMPNAME_SIZE];

// Picks the directory, takes the process id, names the estimates file.
void temp_dir_init();
// The directory chosen for temporary files.
const char *tmpdir_name();

// Advances the general counter and writes the kind 't' name of the new
// number. Returns buf.
char *tmpname_next(char *buf);
// The name of kind `kind` and number n; no counter changes.
char *tmpname_make(char *buf, char kind, int n);
// The name tmpname_next would give after the counter value n.
char *tmpname_for(char *buf, int n);
// Deletes the general files numbered mark+1 .. counter and sets the counter
// back to mark; nothing when the counter is below mark. 0 deletes them all.
void tmpfiles_unwind(int mark);

// Creates the next general temporary file (its name in buf) and returns its
// descriptor, open for reading and writing; -1 when no file could be made.
int tmpfile_create(char *buf);
// Creates the file of kind `kind` and number n; -1 when it exists already
// or cannot be made. The process remembers the name for its exit.
int tmpfile_create_kind(char *buf, char kind, int n);
// At exit: deletes every general file (tmpfiles_unwind(0)), the estimates
// file and every file made by tmpfile_create_kind that still exists.
void tmpfiles_remove_all();

// Writes the temporary object name of the current counter into buf
// (TEMPNAME_SIZE bytes) and advances the counter. Returns buf.
char *tempname_next(char *buf);
// True when name is a temporary object name numbered in [mark, counter),
// allowing for the counter having wrapped below mark.
bool tempname_since(const char *name, int mark);
