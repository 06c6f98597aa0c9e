#include "console/console_print.h"

#include <unistd.h>

#include <cstring>

#include "engine/interp/scope_guard.h"
#include "engine/system/system_services.h"

namespace {

// Inside single quotes the shell takes every byte literally except the
// closing quote itself, which is written as '\''.
std::string shell_quoted(const char *s) {
    std::string q = "'";
    for (; *s; ++s) {
        if (*s == '\'') q += "'\\''";
        else q += *s;
    }
    q += '\'';
    return q;
}

}  // namespace

std::string console_print_command_text(const char *command, const char *path) {
    if (!command) command = CONSOLE_PRINT_COMMAND_DEFAULT;
    if (!*command) return "";
    const std::string name = shell_quoted(path);
    const char *at = std::strchr(command, '@');
    if (!at) return std::string(command) + " " + name;
    return std::string(command, static_cast<size_t>(at - command)) + name + (at + 1);
}

int console_print_file(const char *command, const char *path) {
    auto remove = on_scope_exit([&] { ::unlink(path); });
    const std::string text = console_print_command_text(command, path);
    return shell_run(text.c_str());
}
