#include "engine/system/terminal_keys.h"

#include <cstring>

UserKey user_keys[USER_KEY_MAX];
int user_key_count = 0;

int user_key_find(const char *seq, int n) {
    if (n <= 0 || n > USER_KEY_SEQ_MAX) return 0;
    for (int i = 0; i < user_key_count; i++) {
        const UserKey &k = user_keys[i];
        if (k.code != 0 && static_cast<int>(std::strlen(k.seq)) == n && std::memcmp(k.seq, seq, n) == 0)
            return k.code;
    }
    return 0;
}

bool user_key_prefix(const char *seq, int n) {
    if (n <= 0) return false;
    for (int i = 0; i < user_key_count; i++) {
        const UserKey &k = user_keys[i];
        if (k.code != 0 && static_cast<int>(std::strlen(k.seq)) > n && std::memcmp(k.seq, seq, n) == 0)
            return true;
    }
    return false;
}
