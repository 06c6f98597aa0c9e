// File-system services the whole engine shares.
//
// Finding files along the ado path (the global macro S_ADO: entries separated
// by ";", each a code word for a system directory, "." or a directory, in
// double or compound quotes when it holds blanks or ";"), where each
// directory may keep a file in its letter subdirectory (the file name's
// first character; style/, jar/ and resource/ for those suffixes); listing
// files of one suffix along the path; the Java class path; file tests and
// erasing; directory scans; absolute paths; the start-up do-files; the ICU
// data directory. Before start-up has set S_ADO (stage 15) the lookups use
// the default path of the system-directory set-up (engine/interp/ado_path.h).
//
// Nothing here allocates for its result: paths go to caller buffers of
// PATH_SERVICE_BUF bytes unless a size is given. Only `file_erase` and
// `icu_data_check` print messages.
//
// Also here, for lack of a package-management module: the small path helpers
// that the ado-path walks use (`ado_subdir_of`, `path_get_suffix`,
// `path_strip_suffix`, `path_split`, `path_join`) and `file_error_report`.
//
// Needs: the macro store, the system directories, settings (start-up stage),
// the tilde expansion of engine/system/paths.h, the output primitives.
#pragma once
#include <dirent.h>

#include <cstddef>

#include "engine/system/paths.h"

// Longest path text, and the buffers that hold one.
constexpr int FILE_PATH_MAX = PATH_TEXT_MAX;
constexpr int FILE_PATH_BUF = FILE_PATH_MAX + 1;
// The engine's path buffers (ado path lookups write into these).
constexpr int PATH_SERVICE_BUF = 5400;
// Ado path entries are limited to this many characters less the length of
// the extension the walk appends.
constexpr int ADOPATH_ENTRY_LIMIT = 5156;
// `getcwd_slash` needs this many bytes.
constexpr int CWD_SLASH_BUF = PATH_BUF_SIZE;
// DirEntry names.
constexpr int DIR_ENTRY_NAME_SIZE = PATH_BUF_SIZE;

// --- Ado-path search ----------------------------------------------------

// The nth (from 1) match of stem[.ext] along the ado path, each entry's
// directory before its letter subdirectory; the path goes to out
// (PATH_SERVICE_BUF bytes). 1 found, 0 not (out then unspecified).
int adopath_find_file(const char *stem, const char *ext, int nth, char *out);
// adopath_find_file(name, no extension, 1) with name itself as out.
int adopath_resolve(char *name);
// In each place the file name.ext1, else name.ext2; one match per place.
int adopath_find_either(const char *name, const char *ext1, const char *ext2, int nth,
                        char *out);
// Entries taken literally (no code words); the first match goes to the
// using-file field of the global parse record.
int adopath_find_using(const char *name, const char *ext);
// The first entry (no subdirectory) holding name; the path replaces name
// (PATH_SERVICE_BUF bytes). An empty entry means the root directory.
bool adopath_first(char *name);
// The base names of every file with suffix ext along the path into names
// (maxnames slots of namelen bytes); the count.
int adopath_list_files(char **names, int namelen, int maxnames, const char *ext);
// Adds newnames to names, sorts by bytes and keeps each name once.
int name_list_merge(char **names, int count, int maxnames, char **newnames, int newcount,
                    int namelen);
// The Java class path from the ado path into buf (len bytes): 0, or 5001
// when it does not fit (buf then holds the complete elements so far).
int adopath_jar_classpath(char *buf, int len);

// --- File tests and removal ---------------------------------------------

// 1 when path opens read-only (a directory counts); the path is used as is.
int file_exists(const char *path);
// 0 erased, 608 when not; noisy reports the failure.
int file_erase(const char *path, bool noisy);

// --- Directory scans ----------------------------------------------------

struct DirScan {
    DIR *dir = nullptr;
    int pathlen = 0;
    unsigned char open = 0;
    char path[FILE_PATH_BUF] = {};
};

enum DirEntryKind { DIRENT_END = 0, DIRENT_FILE = 1, DIRENT_DIR = 2, DIRENT_OTHER = 3 };

struct DirEntry {
    char name[DIR_ENTRY_NAME_SIZE];
    int kind;
};

// 0 open, 1 failure. null or "" is ".".
int dir_open(DirScan *s, const char *path);
// kind -1 any, 1 regular files, 2 directories. 0 with the next entry, 1 at
// the end. "." and ".." are never returned.
int dir_next(DirScan *s, int kind, DirEntry *out);
void dir_close(DirScan *s);
// 1 when the directory opens (~ expanded; null or "" is ".").
int dir_exists(const char *path);
int dir_probe(const char *path);

// --- Paths and the working directory ------------------------------------

// In place (path holds PATH_SERVICE_BUF bytes; the sized form size bytes):
// a path beginning with neither '/' nor '~' gets the working directory in
// front (a leading "./" dropped); a trailing "/." is removed.
void path_abs_from_cwd(char *path);
void path_abs_from_cwd_sized(char *path, size_t size);
// The working directory with a trailing '/' into buf (CWD_SLASH_BUF bytes);
// "" when it cannot be read. Returns buf.
char *getcwd_slash(char *buf);
// An existing file for name (PATH_SERVICE_BUF bytes): the system directory
// first (sysdir_first), name itself made absolute, each $PATH entry, the
// system directory. 1 found (the path replaces name).
int path_locate(char *name, bool sysdir_first);
// The start-up do-file name ("sysprofile.do", "profile.do"): path_locate
// with the system directory first, else adopath_first. 1 found.
int startup_dofile_locate(char *name);

// --- ICU data -----------------------------------------------------------

// Points ICU at the system directory's "utilities" folder once; 1 when the
// system directory is unknown.
int icu_data_dir_init();
// 1 when ICU's data can be had, else 0 (noisy: a warning).
int icu_data_check(bool noisy);

// --- Path helpers of the ado tree ---------------------------------------

constexpr int ADO_SUBDIR_SIZE = 9;
// The ado-tree subdirectory of a file name into out (ADO_SUBDIR_SIZE bytes):
// "style", "jar", "resource" for those suffixes, else the first character.
char *ado_subdir_of(const char *name, char *out);
// The suffix (".ext") of the last path component into out (size bytes);
// "" when none. A '.' is looked for among the last 14 characters.
char *path_get_suffix(char *out, const char *path, size_t size);
// Removes the suffix of the last component in place.
void path_strip_suffix(char *path);
// The last path component (a pointer into path).
const char *path_split(const char *path);
// dir and name joined by one '/' into out (size bytes); null when it does
// not fit.
char *path_join(char *out, size_t size, const char *dir, const char *name);

// Writes the file error of rc for path in the error class (601: "file "
// path " not found") and returns rc.
int file_error_report(int rc, const char *path);
