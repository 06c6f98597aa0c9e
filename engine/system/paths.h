// Paths: the working directory, completion against it, tilde expansion and
// default extensions, in place, in buffers of PATH_BUF_SIZE bytes (at most
// PATH_TEXT_MAX characters).
//
// Needs: the standard parse record's using-file name (engine/syntax).
#pragma once
#include <cstddef>

constexpr int PATH_TEXT_MAX = 5286;
// A path and its NUL.
constexpr int PATH_SIZE = PATH_TEXT_MAX + 1;
constexpr int PATH_BUF_SIZE = 5288;

// The working directory in buf (PATH_BUF_SIZE bytes); on failure buf is
// emptied and NULL returned.
char *cwd_get(char *buf);

// Puts the working directory and a '/' in front of a path that does not
// begin with '/', in place, cut at PATH_TEXT_MAX characters (the sized form:
// at size - 1).
void path_make_absolute(char *path);
void path_make_absolute_sized(char *path, size_t size);
// Expands a leading "~" ($HOME) or "~user" (that user's home directory) in
// place; unchanged when HOME is unset or the user unknown. Returns keep when
// it is set; otherwise removes one trailing '.' and returns the length the
// path had before. The sized form bounds the result by size bytes.
int path_expand_tilde(char *path, int keep);
int path_expand_tilde_sized(char *path, size_t size, int keep);
// Completes a using-file name in place (size bytes): made absolute; then,
// unless empty or ending in ':', "." and ext are appended when its last
// component (after the last '/' or '\') has no '.'.
void path_complete_ext(char *path, size_t size, const char *ext);
// The same for the using-file name of a parse record.
struct ParseRecord;
void parse_using_path_complete(ParseRecord *rec, const char *ext);
