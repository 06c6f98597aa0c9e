#include "engine/system/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/syntax/parse_record.h"

namespace {

// Each part of a tilde expansion (user name, home directory) is at most
// this long.
constexpr size_t TILDE_PART_MAX = 511;

bool cut_copy(char *dst, size_t size, const std::string &src) {
    if (size == 0) return false;
    size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
    return n == src.size();
}

// Home directory of a user from the password database; empty when unknown.
std::string user_home(const std::string &user) {
    std::string buf(16384, '\0');
    struct passwd pw;
    struct passwd *found = nullptr;
    if (getpwnam_r(user.c_str(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

}  // namespace

char *cwd_get(char *buf) {
    if (!getcwd(buf, PATH_BUF_SIZE - 1)) {
        buf[0] = '\0';
        return nullptr;
    }
    return buf;
}

void path_make_absolute(char *path) { path_make_absolute_sized(path, PATH_TEXT_MAX + 1); }

void path_make_absolute_sized(char *path, size_t size) {
    if (!path || path[0] == '/') return;
    char cwd[PATH_BUF_SIZE];
    if (!cwd_get(cwd)) return;
    std::string full = cwd;
    if (full.empty() || full.back() != '/') full += '/';
    full += path;
    cut_copy(path, std::min(size, static_cast<size_t>(PATH_TEXT_MAX + 1)), full);
}

int path_expand_tilde_sized(char *path, size_t size, int keep) {
    if (!path || size == 0) return keep;
    size_t before = std::strlen(path);
    if (path[0] == '~') {
        const char *rest = std::strchr(path, '/');
        size_t name_len = rest ? static_cast<size_t>(rest - path - 1) : before - 1;
        std::string home;
        bool known = false;
        if (name_len == 0) {
            const char *h = std::getenv("HOME");
            if (h) {
                home = h;
                known = true;
            }
        } else if (name_len <= TILDE_PART_MAX) {
            home = user_home(std::string(path + 1, name_len));
            known = !home.empty();
        }
        if (known && home.size() <= TILDE_PART_MAX) {
            std::string expanded = home + (rest ? rest : "");
            cut_copy(path, size, expanded);
        }
    }
    if (keep) return keep;
    size_t len = std::strlen(path);
    if (len > 0 && path[len - 1] == '.') path[len - 1] = '\0';
    return static_cast<int>(len);
}

int path_expand_tilde(char *path, int keep) {
    return path_expand_tilde_sized(path, PATH_BUF_SIZE, keep);
}

void path_complete_ext(char *path, size_t size, const char *ext) {
    if (!path || !path[0]) return;
    size = std::min(size, static_cast<size_t>(PATH_TEXT_MAX + 1));
    path_make_absolute_sized(path, size);
    size_t len = std::strlen(path);
    if (len == 0 || path[len - 1] == ':') return;
    const char *last = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') last = p + 1;
    if (std::strchr(last, '.')) return;
    std::string full = std::string(path) + "." + (ext ? ext : "");
    cut_copy(path, size, full);
}

void parse_using_path_complete(ParseRecord *rec, const char *ext) {
    path_complete_ext(rec->using_name, sizeof rec->using_name, ext);
}
