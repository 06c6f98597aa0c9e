// The tokenize command: splits a text into the positional locals 1, 2, ...
// at blanks or at the characters of parse(). Also the split itself, shared
// with the parse command.
//
// Needs: the tokenizer, macro store, standard parse, option readers.
#pragma once

int tokenize_cmd(int mode = 0);

// Deletes every local of the current level named by digits (first 1-9).
void positional_locals_drop();
// Drops the positional locals, then stores the tokens of text (cut at the
// delimiter set) as locals 1, 2, ... 0, 950 or 9710.
int positional_locals_split(const char *text, const char *delims);
// Takes the text at the start of rest (blanks skipped): a compound- or
// double-quoted string is cut at its closing quote (overwritten by a NUL)
// and *after points past it; otherwise *text is null and *after is rest.
// 0 or 198 (error printed) for an unterminated quote.
int quoted_argument(char *rest, char **text, char **after);
// Reads the options after the text, where only parse("chars") is allowed,
// into chars (PARSE_CHARS_SIZE bytes; empty when not given). 0 or the code.
int parse_chars_option(char *after, char *chars);
