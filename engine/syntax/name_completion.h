// Completing the word at the cursor of a command line: a file path inside an
// open double-quoted string, a variable name anywhere else. Only a unique
// completion is finished (a blank after a name, "/" after a directory, a
// closing quote after a file); an ambiguous one goes as far as the
// candidates' common prefix, compared by UTF-8 characters.
//
// Needs: the dataset's variable names, directory scans and path helpers,
// the UTF-8 decoder, the tokenizer's standard delimiters.
#pragma once

// out must hold this many bytes.
constexpr int COMPLETION_OUT_SIZE = 5288;
// Longest word completed: names, and paths.
constexpr int COMPLETION_NAME_MAX = 128;
constexpr int COMPLETION_PATH_MAX = 5286;

// The characters to insert at cursor (a byte offset into text), possibly "".
char *complete_at_cursor(const char *text, char *out, int cursor);
// The worker: also hands back the completed word and, for a path, the text
// that closes its quote (either may be null; word holds
// COMPLETION_OUT_SIZE bytes, closing 3).
char *complete_word(const char *text, char *out, int cursor, char *word, char *closing);
// 1 when exactly one variable begins with prefix (out gets it and a blank),
// else 0 (out gets the common prefix).
int complete_varname(const char *prefix, char *out);
// Completes a path; returns the length of the word's file-name part.
int complete_path(const char *word, char *out);
