#include "engine/system/shell_escape_cmd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/frontend.h"
#include "engine/interp/ado_path.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"

namespace {

// While the child is silent the windows get their events this often.
constexpr int IDLE_WAIT_MS = 100;
// Waiting for a detached start's intermediate child failed.
constexpr int RC_WAIT_FAILED = 9763;

std::string macro_or(const char *name, const char *fallback)
{
    char value[SHELL_MACRO_MAX + 1];
    macro_get_n(name, value, sizeof value);
    return value[0] ? value : fallback;
}

// argv as the exec functions want it; the strings stay owned by words.
std::vector<char *> exec_argv(const std::vector<std::string> &words)
{
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (const std::string &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Copies the child's output into the results until it closes its end; after
// a Break the rest is read and dropped. A NUL byte would end the text early,
// so it is left out.
void copy_output(int fd)
{
    char buf[512];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            if (out_break)
                continue;
            std::string text;
            for (ssize_t i = 0; i < n; i++)
                if (buf[i] != '\0')
                    text += buf[i];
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

pid_t wait_for(pid_t pid)
{
    pid_t got;
    do {
        got = waitpid(pid, nullptr, 0);
    } while (got < 0 && errno == EINTR);
    return got;
}

}  // namespace

bool shell_words_split(const char *text, std::vector<std::string> *words)
{
    const char *p = text ? text : "";
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return true;
        const char *end = p;
        while (*end && *end != ' ')
            ++end;
        if (static_cast<int>(words->size()) >= SHELL_ARGV_MAX)
            return false;
        words->emplace_back(p, end);
        p = end;
    }
}

int os_run_copy_output(const std::vector<std::string> &words)
{
    if (words.empty())
        return 704;
    std::vector<char *> argv = exec_argv(words);
    out_flush();
    int fds[2];
    if (pipe(fds) != 0)
        return error(703);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return error(702);
    }
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        if (in < 0)
            _exit(1);
        dup2(in, STDIN_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(in);
        close(fds[0]);
        close(fds[1]);
        std::signal(SIGINT, SIG_DFL);
        execvp(argv[0], argv.data());
        _exit(1);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    copy_output(fds[0]);
    close(fds[0]);
    wait_for(pid);
    return out_break;
}

int xshell_run(const char *cmd)
{
    bool has_cmd = cmd && *cmd;
    std::string terminal = has_cmd ? macro_or("S_XSHELL2", "xterm -e") : macro_or("S_XSHELL", "xterm");
    std::vector<std::string> words;
    if (!shell_words_split(terminal.c_str(), &words) || !shell_words_split(cmd, &words))
        return error(1004);
    if (words.empty())
        return error(702);
    int rc = os_run_copy_output(words);
    drain_gui_events();
    return rc;
}

int winexec_run(const char *cmd)
{
    out_flush();
    std::vector<std::string> words;
    if (!shell_words_split(cmd, &words))
        return error(1004);
    if (words.empty())
        return error(198);
    std::vector<char *> argv = exec_argv(words);
    pid_t pid = fork();
    if (pid < 0)
        return error(702);
    if (pid == 0) {
        // The grandchild runs the program; this child ends at once so that
        // nobody waits for the program.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            std::signal(SIGINT, SIG_DFL);
            execvp(argv[0], argv.data());
            _exit(1);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    if (wait_for(pid) != pid)
        return RC_WAIT_FAILED;
    return out_break;
}

char *path_in_sysdir(const char *name, char *out, size_t size)
{
    if (size == 0)
        return out;
    std::string path = sysdir_path;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name ? name : "";
    size_t len = std::min(path.size(), size - 1);
    std::memcpy(out, path.data(), len);
    out[len] = '\0';
    return out;
}

int more_getkey()
{
    unsigned char c;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? c : '\n';
}
