// The user key table of the terminal keys: key sequences that `set inkey`
// defines and the key codes they stand for. The line reader
// (engine/system/line_input.h) decodes keys through it.
#pragma once

constexpr int USER_KEY_MAX = 24;
// A sequence holds at most this many characters.
constexpr int USER_KEY_SEQ_MAX = 11;

struct UserKey {
    char seq[USER_KEY_SEQ_MAX + 1];
    int code;
};

extern UserKey user_keys[USER_KEY_MAX];
extern int user_key_count;

// The code of the entry whose sequence equals seq (n bytes), 0 when none.
int user_key_find(const char *seq, int n);
// True when some entry with a code begins with seq (n bytes) and is longer.
bool user_key_prefix(const char *seq, int n);
