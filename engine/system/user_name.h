// The login name of the user running the engine.
#pragma once

constexpr int USER_NAME_MAX = 31;
// The login name cut to USER_NAME_MAX characters ("" when unknown); dst
// holds USER_NAME_MAX + 1 bytes. Returns dst.
char *user_name(char *dst);
