// The system directory and the ado path.
//
// Kelvo finds its installation directory (the system directory, which holds
// the marker file iskelvo.140) once, derives from it the standard
// directories of the ado path, and publishes the search path as the global
// macro S_ADO with the other start-up globals. The directory texts end in
// "/" and keep a leading "~" unexpanded; the file lookup along the path
// (engine/data/file_services.h) expands code words with `sysdir_expand`.
//
// Candidates for the system directory, in order: $SYSDIR_KELVO, the running
// program's own directory, a "/distn/linux" build tree's kelvo/ folder,
// /usr/local/kelvo<version>/ in three spellings and /usr/local/kelvo/, each
// entry of $PATH, and finally the working directory.
//
// Needs: the macro store, settings (version, batch mode), file tests.
#pragma once
#include <cstddef>

#include "engine/system/paths.h"

// The release number in the marker file's name ("iskelvo.%03d").
constexpr int SYSDIR_MARKER_RELEASE = 140;
// A directory text holds at most this many characters.
constexpr int SYSDIR_PATH_MAX = PATH_TEXT_MAX;
constexpr int SYSDIR_BUF_SIZE = SYSDIR_PATH_MAX + 1;
// The standard directories are left unset when the installation directory
// is this long or longer (its length plus 12 must stay below 5287).
constexpr int SYSDIR_INSTALL_MAX = 5275;
// The ado path text: at most 5399 characters.
constexpr int ADOPATH_TEXT_MAX = 5399;
constexpr int ADOPATH_BUF_SIZE = ADOPATH_TEXT_MAX + 1;

// The default ado path.
extern const char adopath_default[];

// Directory texts, each "" until set up.
extern char sysdir_path[SYSDIR_BUF_SIZE];      // KELVO
extern char sysdir_updates[SYSDIR_BUF_SIZE];   // UPDATES
extern char sysdir_base[SYSDIR_BUF_SIZE];      // BASE
extern char sysdir_site[SYSDIR_BUF_SIZE];      // SITE
extern char sysdir_plus[SYSDIR_BUF_SIZE];      // PLUS and KTBPLUS
extern char sysdir_personal[SYSDIR_BUF_SIZE];  // PERSONAL
extern char sysdir_oldplace[SYSDIR_BUF_SIZE];  // OLDPLACE

// The ado path used by lookups made during start-up, before S_ADO exists;
// emptied when the macro is defined.
extern char adopath_early[ADOPATH_BUF_SIZE];

// 0 found, 1 not found (sysdir_path then holds the working directory).
int sysdir_find();
// 1 when the marker file opens for reading in dir (a text ending in "/").
int sysdir_has_marker(const char *dir);
// The lazy set-up of lookups during start-up; works once. 0 ready, 1 when
// the system directory cannot be found (tried again at the next call).
int adopath_dirs_init();
// The start-up step: directory texts and the start-up globals (S_ADO, S_OS,
// F1..F8, ...). 0, or 1 when the installation directory is too long.
int adopath_setup();

// The names other subsystems use for the same two steps.
int sysdir_init();   // = adopath_dirs_init
int sysdirs_init();  // = adopath_dirs_init
int adopath_init();  // = adopath_setup

// The directory text of a code word (KELVO, UPDATES, BASE, SITE, KTBPLUS,
// PLUS, PERSONAL, OLDPLACE; exact capitals, the whole word), or null.
const char *sysdir_of_code(const char *word);
// In place, in a buffer of size bytes: a code word becomes its directory,
// any other non-empty text gets a trailing "/" when it lacks one; an empty
// text stays empty. A result that would not fit leaves dir unchanged.
// Returns dir.
char *sysdir_expand(char *dir, size_t size);

// Tests: forget that the lazy set-up was done.
void adopath_dirs_reset();
