#include "engine/system/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include "engine/interp/str_copy.h"

char *user_name(char *dst)
{
    dst[0] = '\0';
    const char *name = nullptr;
    char buf[256];
    struct passwd pw;
    struct passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr)
        name = found->pw_name;
    char login[256];
    if (name == nullptr && getlogin_r(login, sizeof login) == 0)
        name = login;
    if (name != nullptr)
        str_copy_bounded(dst, name, USER_NAME_MAX + 1);
    return dst;
}
