// Preferences store: persistent settings as (section, key) -> value entries
// of one text file ("kelvo14.rc"), one "section key value" line each, in
// ascending unsigned byte order.
//
// At open the file is copied into a private scratch file of NUL-ended
// records; reads look in a small cache of changes first, then bisect the
// scratch file. Changes gather in the cache and are merged into the scratch
// file when it fills. The preferences file itself is rewritten only by a
// flush, through a ".new" file renamed over it (the old one kept as ".bak"),
// so an interrupted save never leaves a cut file. The store never prints;
// every failure falls back to defaults.
//
// The file, its companions and the directories made for it are private to
// the owner (0600 / 0700): the store holds proxy credentials.
//
// Needs: tmpname_make of engine/system/temp_files.h.
#pragma once
#include <cstdint>

#include "engine/system/paths.h"

constexpr int PREF_CACHE_ENTRIES = 200;
constexpr int PREF_CACHE_POOL = 5400;
constexpr int PREF_BASEDIR_MAX = PATH_TEXT_MAX;
constexpr int PREF_BASEFILE_MAX = 128;
constexpr int PREF_VALUE_MAX = 5286;
// Section and key lengths together (the blank between them excluded).
constexpr int PREF_NAMES_MAX = 383;
// A line with its terminator is shorter than this.
constexpr int PREF_LINE_MAX = 6060;
// Window of the sequential and bisecting scratch readers.
constexpr int PREF_WINDOW = 12122;
constexpr const char PREF_DELETED[] = "__I_am_a_deleted_entry__";
constexpr const char PREF_BASEFILE[] = "kelvo14.rc";

struct PrefSlot {
    int32_t section;  // offsets into the pool
    int32_t key;
    int32_t value;
};

struct PrefCache {
    int32_t n;
    int32_t cpos;
    int32_t order[PREF_CACHE_ENTRIES];
    PrefSlot slots[PREF_CACHE_ENTRIES];
    char pool[PREF_CACHE_POOL];
};

struct PrefFile {
    char basedir[PREF_BASEDIR_MAX + 1];
    char basefile[PREF_BASEFILE_MAX + 1];
    uint8_t fileexists;
    uint8_t updated;
    int32_t tmpfino;
    int32_t tmpfino2;
    int tmpfd;  // 0 when closed
    uint8_t texists;
    PrefCache cache;
};

// The program's own store (NULL when none is open).
extern PrefFile *pref_current;
// Scratch numbers handed out so far.
extern int32_t pref_scratch_counter;

// Opens the console program's store, HOME/.kelvo14/console/kelvo14.rc, and
// makes it current (NULL on any failure).
void pref_file_open();
PrefFile *pref_open_at(const char *basedir, const char *basefile);
void pref_close(PrefFile *store);
void pref_close_current();
// 0 written (or nothing to write), 1 failure or NULL store.
int pref_flush(PrefFile *store);
int pref_flush_current(int none_result);
// out (PREF_BASEDIR_MAX + 1 bytes) = HOME + "/.kelvo14"; 1 without HOME.
int pref_home_dir(char *out);
void pref_scratch_cleanup();

// The value (cut to outsize - 1 bytes) or dflt; NULL (out untouched) when
// absent and dflt is NULL.
char *pref_get(PrefFile *store, const char *section, const char *key,
               const char *dflt, char *out, int outsize);
int pref_set(PrefFile *store, const char *section, const char *key,
             const char *value);
// A NULL or empty key deletes the whole section.
int pref_delete(PrefFile *store, const char *section, const char *key);

int pref_get_int(const char *section, const char *key, int dflt);
unsigned pref_get_uint(const char *section, const char *key, unsigned dflt);
int pref_set_int(const char *section, const char *key, int value);

// Internals exposed for the tests and the pref command.
int pref_load(PrefFile *store);
int pref_save(PrefFile *store);
int pref_check_order(PrefFile *store);
int pref_cache_put(PrefFile *store, const char *section, const char *key,
                   const char *value);
int pref_write_cache(PrefFile *store);
// 1 found (value cut into out, PREF_VALUE_MAX + 1 bytes), 0 not.
int pref_scratch_find(PrefFile *store, const char *section, const char *key,
                      char *out);
