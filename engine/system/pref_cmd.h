// The pref maintenance command over three preference stores of its own
// (never made current), and the value scrambler the front end uses for the
// proxy password.
//
// The scrambler only keeps a value from being read at a glance in the
// preferences file; the file's owner-only permissions are what protect it.
//
// Needs: the preferences store, the tokenizer, r() results.
#pragma once

// Slots of the pref command's store table.
constexpr int PREF_CMD_SLOTS = 3;
// Longest text pref_encrypt takes.
constexpr int PREF_SCRAMBLE_TEXT_MAX = 79;
// Header bytes before the scrambled text: a 4-byte salt, the length and a
// check byte.
constexpr int PREF_SCRAMBLE_HEADER = 6;
// A scrambled text has fewer hexadecimal digits than this.
constexpr int PREF_SCRAMBLE_HEX_LIMIT = 173;
// Smallest decoded size accepted.
constexpr int PREF_SCRAMBLE_MIN_BYTES = 5;
// Room for pref_encrypt's output and pref_decrypt's.
constexpr int PREF_SCRAMBLE_OUT_SIZE = PREF_SCRAMBLE_HEX_LIMIT + 1;

// out receives 2 * (n + 6) lower-case hexadecimal digits for a text of n
// bytes; two calls on one text give different results. 1 when text is
// longer than PREF_SCRAMBLE_TEXT_MAX bytes.
int pref_encrypt(char *out, const char *text);
// 0 with the text in out, or 1 with out empty when hex is not a product of
// pref_encrypt.
int pref_decrypt(char *out, const char *hex);

int pref_cmd(int mode);
