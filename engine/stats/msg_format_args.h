// A formatted message from a text made of a message pattern followed by its
// arguments: the text is cut into words with the standard delimiters; the
// first word is the pattern (an ICU MessageFormat pattern, numbered places
// {0}, {1} ...), the others its arguments; a word that begins with a double
// quote (a quoted string) is taken without it. A text of no words is copied
// unchanged. What the plug-in interface and the dialog labels format.
//
// Needs: the tokenizer, the UI-language message formatter.
#pragma once

// out (outlen bytes, NUL-terminated), or null when the pattern cannot be
// formatted.
char *msg_format_args(char *out, int outlen, const char *text);
