#include "engine/system/temp_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <vector>
#include <unistd.h>

int tmpfile_counter = 0;
int tempname_counter = 0;
int tmpfile_pid = 0;
char estimates_file_name[TMPNAME_SIZE] = "";

namespace {

// Room for "/S", the kind, the process id, "." and six digits behind the
// directory.
constexpr size_t TMPDIR_MAX = TMPNAME_SIZE - 40;
char tmpdir[TMPDIR_MAX + 1] = "/tmp";

constexpr char BASE34[] = "0123456789abcdefghijklmnopqrstuvwx";
constexpr char BASE36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Files made by tmpfile_create_kind, for the exit.
std::vector<std::string> &kind_files() {
    static std::vector<std::string> files;
    return files;
}

// A name that is taken is skipped; this many tries find a free one.
constexpr int CREATE_TRIES = 100;

int next_general(int n) { return n >= TMPFILE_COUNTER_MAX ? 1 : n + 1; }

int digit36(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

int open_exclusive(const char *path) {
    int fd;
    do {
        fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

void temp_dir_init() {
    // The first variable set wins; a directory too long for the names is
    // passed over, not cut.
    const char *dir = "/tmp";
    for (const char *var : {"KELVOTMP", "TMPDIR"}) {
        const char *value = std::getenv(var);
        if (value && *value && std::strlen(value) <= TMPDIR_MAX) {
            dir = value;
            break;
        }
    }
    std::snprintf(tmpdir, sizeof tmpdir, "%s", dir);
    tmpfile_pid = static_cast<int>(getpid());
    tmpname_make(estimates_file_name, 'B', 1);
}

const char *tmpdir_name() { return tmpdir; }

char *tmpname_make(char *buf, char kind, int n) {
    char digits[7];
    unsigned v = n < 0 ? 0u : static_cast<unsigned>(n);
    for (int i = 5; i >= 0; i--) {
        digits[i] = BASE34[v % 34];
        v /= 34;
    }
    digits[6] = '\0';
    std::snprintf(buf, TMPNAME_SIZE, "%s/S%c%05d.%s", tmpdir, kind, tmpfile_pid, digits);
    return buf;
}

char *tmpname_next(char *buf) {
    tmpfile_counter = next_general(tmpfile_counter);
    return tmpname_make(buf, 't', tmpfile_counter);
}

char *tmpname_for(char *buf, int n) {
    return tmpname_make(buf, 't', next_general(n));
}

void tmpfiles_unwind(int mark) {
    if (tmpfile_counter < mark) return;
    char name[TMPNAME_SIZE];
    for (int n = mark + 1; n <= tmpfile_counter; n++) unlink(tmpname_make(name, 't', n));
    tmpfile_counter = mark;
}

int tmpfile_create(char *buf) {
    for (int i = 0; i < CREATE_TRIES; i++) {
        int fd = open_exclusive(tmpname_next(buf));
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != ELOOP) break;
    }
    buf[0] = '\0';
    return -1;
}

int tmpfile_create_kind(char *buf, char kind, int n) {
    int fd = open_exclusive(tmpname_make(buf, kind, n));
    if (fd >= 0) {
        std::vector<std::string> &files = kind_files();
        bool known = false;
        for (const std::string &f : files) known = known || f == buf;
        if (!known) files.emplace_back(buf);
    }
    return fd;
}

void tmpfiles_remove_all() {
    tmpfiles_unwind(0);
    if (estimates_file_name[0]) unlink(estimates_file_name);
    for (const std::string &f : kind_files()) unlink(f.c_str());
    kind_files().clear();
}

char *tempname_next(char *buf) {
    unsigned v = static_cast<unsigned>(tempname_counter);
    buf[0] = '_';
    buf[1] = '_';
    for (int i = 7; i >= 2; i--) {
        buf[i] = BASE36[v % 36];
        v /= 36;
    }
    buf[8] = '\0';
    tempname_counter = tempname_counter >= TEMPNAME_COUNTER_MAX ? 0 : tempname_counter + 1;
    return buf;
}

bool tempname_since(const char *name, int mark) {
    if (!name || name[0] != '_' || name[1] != '_') return false;
    long long number = 0;
    for (int i = 2; i < 8; i++) {
        int d = digit36(name[i]);
        if (d < 0) return false;
        number = number * 36 + d;
    }
    if (tempname_counter >= mark) return number >= mark && number < tempname_counter;
    return number < tempname_counter || (number >= mark && number <= TEMPNAME_COUNTER_MAX);
}
