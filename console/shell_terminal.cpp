#include "console/shell_terminal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/terminal.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/system/startup.h"

namespace {

constexpr size_t SHELL_MACRO_MAX = 5000;

std::string shell_program() {
    char shell[SHELL_MACRO_MAX + 1];
    macro_get_n("S_SHELL", shell, sizeof shell);
    if (shell[0]) return shell;
    const char *env = std::getenv("SHELL");
    return env && *env ? env : "/bin/sh";
}

}  // namespace

int console_shell_terminal(const char *command) {
    if (plain_output) return error(8002);
    out_flush();
    term_flush();
    const std::string shell = shell_program();
    const bool interactive = !command || !*command;
    term_keypad_off();
    // fork, not vfork: the child only sets a signal and execs, but a
    // fork keeps the parent's state out of the child's reach.
    const pid_t pid = fork();
    if (pid < 0) {
        term_keypad_on();
        return error(702);
    }
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        if (interactive) execl(shell.c_str(), shell.c_str(), static_cast<char *>(nullptr));
        else execl(shell.c_str(), shell.c_str(), "-c", command, static_cast<char *>(nullptr));
        _exit(1);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    term_keypad_on();
    return 0;
}
