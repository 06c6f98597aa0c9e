// The parse command: with parse("chars") it splits a text into the
// positional locals 1, 2, ...; without, it runs the clause engine
// (clause_engine.h) on the text against the caller's specification locals.
// The text is a quoted string after the word, or local 0 (version 6 on).
//
// Needs: the tokenizer, macro store, standard parse, clause engine.
#pragma once

// Buffer of the parse() characters.
constexpr int PARSE_CHARS_SIZE = 79;

int parse_cmd(int mode = 0);
