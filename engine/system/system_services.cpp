#include "engine/system/system_services.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "console/frontend.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/system/temp_files.h"

namespace {

// Global macros naming programs are read up to this many characters.
constexpr size_t PROGRAM_MACRO_MAX = 4999;
// While the command is silent the windows get their events this often.
constexpr int IDLE_WAIT_MS = 100;

std::string shell_program() {
    char shell[PROGRAM_MACRO_MAX + 1];
    macro_get_n("S_SHELL", shell, sizeof shell);
    if (shell[0]) return shell;
    const char *env = std::getenv("SHELL");
    return env && *env ? env : "/bin/sh";
}

// Copies the child's output into the results until it closes its end;
// after a Break the rest is read and dropped.
void copy_output(int fd) {
    char buf[512];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            if (out_break) continue;
            std::string text;
            for (ssize_t i = 0; i < n; i++)
                if (buf[i] != '\0') text += buf[i];
            out_text(text.c_str());
        } else if (n == 0) {
            return;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            drain_gui_events();
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, IDLE_WAIT_MS);
        } else {
            return;
        }
    }
}

}  // namespace

int shell_run(const char *command) {
    if (!command || !*command) return 704;
    std::string shell = shell_program();
    out_newline();
    out_flush();

    int fds[2];
    if (pipe(fds) != 0) return error(703);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return error(702);
    }
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        if (in < 0) _exit(1);
        dup2(in, STDIN_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(in);
        close(fds[0]);
        close(fds[1]);
        std::signal(SIGINT, SIG_DFL);
        execl(shell.c_str(), shell.c_str(), "-c", command, static_cast<char *>(nullptr));
        _exit(1);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    copy_output(fds[0]);
    close(fds[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return out_break;
}
