#include "engine/interp/ado_path.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/interp/command_table.h"
#include "engine/interp/macro_store.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

const char adopath_default[] = "BASE;SITE;.;PERSONAL;PLUS;OLDPLACE";

char sysdir_path[SYSDIR_BUF_SIZE];
char sysdir_updates[SYSDIR_BUF_SIZE];
char sysdir_base[SYSDIR_BUF_SIZE];
char sysdir_site[SYSDIR_BUF_SIZE];
char sysdir_plus[SYSDIR_BUF_SIZE];
char sysdir_personal[SYSDIR_BUF_SIZE];
char sysdir_oldplace[SYSDIR_BUF_SIZE];
char adopath_early[ADOPATH_BUF_SIZE];

namespace {

bool dirs_ready = false;

// Copies text into dst (SYSDIR_BUF_SIZE bytes) with a "/" appended when it
// lacks one; false, dst untouched, when the result would not fit.
bool set_dir_text(char *dst, const std::string &text)
{
    std::string t = text;
    if (t.empty() || t.back() != '/')
        t += '/';
    if (t.size() > static_cast<size_t>(SYSDIR_PATH_MAX))
        return false;
    std::memcpy(dst, t.c_str(), t.size() + 1);
    return true;
}

// Tries one candidate: kept in sysdir_path when it holds the marker.
bool try_candidate(const std::string &dir)
{
    std::string d = dir;
    if (d.empty() || d.back() != '/')
        d += '/';
    if (d.size() > static_cast<size_t>(SYSDIR_PATH_MAX))
        return false;
    if (!sysdir_has_marker(d.c_str()))
        return false;
    set_dir_text(sysdir_path, d);
    return true;
}

// The directory of the running program, or "".
std::string program_directory()
{
    char buf[SYSDIR_BUF_SIZE] = {};
    ssize_t n = readlink("/proc/self/exe", buf, SYSDIR_PATH_MAX);
    if (n <= 0)
        return std::string();
    buf[n] = '\0';
    char *slash = std::strrchr(buf, '/');
    if (!slash)
        return std::string();
    slash[1] = '\0';
    return std::string(buf);
}

bool try_path_entries()
{
    const char *path = std::getenv("PATH");
    if (!path)
        return false;
    const char *p = path;
    while (*p) {
        const char *end = std::strchr(p, ':');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        std::string entry(p, len);
        p = end ? end + 1 : p + len;
        size_t lead = entry.find_first_not_of(' ');
        if (lead == std::string::npos)
            continue;  // empty or blank entry
        entry.erase(0, lead);
        // An over-long entry ends the search.
        if (entry.size() >= static_cast<size_t>(SYSDIR_PATH_MAX + 1))
            return false;
        while (!entry.empty() && entry.back() == ' ')
            entry.pop_back();
        if (entry.back() != '/') {
            if (entry.size() + 1 > static_cast<size_t>(SYSDIR_PATH_MAX))
                return false;
            entry += '/';
        }
        char buf[PATH_SERVICE_BUF] = {};
        std::snprintf(buf, sizeof buf, "%s", entry.c_str());
        if (buf[0] == '~')
            path_expand_tilde_sized(buf, sizeof buf, 1);
        else
            path_abs_from_cwd_sized(buf, sizeof buf);
        if (try_candidate(buf))
            return true;
        if (!end)
            break;
    }
    return false;
}

// Builds the six standard directories from sysdir_path; 1 when it is too
// long.
int build_standard_dirs()
{
    size_t len = std::strlen(sysdir_path);
    if (len + 12 >= static_cast<size_t>(SYSDIR_PATH_MAX + 1))
        return 1;
    std::string root(sysdir_path);
    set_dir_text(sysdir_updates, root + "ado/updates/");
    set_dir_text(sysdir_base, root + "ado/base/");
    // The parent: cut after the "/" found searching back from the
    // second-to-last character.
    std::string parent;
    if (root.size() >= 2) {
        size_t slash = root.rfind('/', root.size() - 2);
        if (slash != std::string::npos)
            parent = root.substr(0, slash + 1);
    }
    set_dir_text(sysdir_site, parent + "ado/");
    set_dir_text(sysdir_plus, dir_exists("~/ado/ktbplus/") ? "~/ado/ktbplus/" : "~/ado/plus/");
    set_dir_text(sysdir_personal, "~/ado/personal/");
    set_dir_text(sysdir_oldplace, "~/ado/");
    return 0;
}

}  // namespace

int sysdir_has_marker(const char *dir)
{
    char path[PATH_SERVICE_BUF];
    int n = std::snprintf(path, sizeof path, "%siskelvo.%03d", dir, SYSDIR_MARKER_RELEASE);
    if (n < 0 || n >= static_cast<int>(sizeof path))
        return 0;
    return file_exists(path);
}

int sysdir_find()
{
    // An over-long SYSDIR_KELVO is passed over, never cut into another name.
    if (const char *env = std::getenv("SYSDIR_KELVO")) {
        if (*env && std::strlen(env) < static_cast<size_t>(SYSDIR_PATH_MAX) && try_candidate(env))
            return 0;
    }
    std::string own = program_directory();
    if (!own.empty()) {
        if (try_candidate(own))
            return 0;
        size_t at = own.find("/distn/linux");
        if (at != std::string::npos && try_candidate(own.substr(0, at + 1) + "kelvo/"))
            return 0;
    }
    int major = version_in_force / 100;
    int tenth = (version_in_force / 10) % 10;
    char cand[64];
    std::snprintf(cand, sizeof cand, "/usr/local/kelvo%d.%d/", major, tenth);
    if (try_candidate(cand))
        return 0;
    std::snprintf(cand, sizeof cand, "/usr/local/kelvo%d.0/", major);
    if (try_candidate(cand))
        return 0;
    std::snprintf(cand, sizeof cand, "/usr/local/kelvo%d/", major);
    if (try_candidate(cand))
        return 0;
    if (try_candidate("/usr/local/kelvo/"))
        return 0;
    if (try_path_entries())
        return 0;

    // The working directory is kept whether or not it holds the marker.
    char cwd[PATH_SERVICE_BUF];
    getcwd_slash(cwd);
    set_dir_text(sysdir_path, cwd);
    return sysdir_has_marker(sysdir_path) ? 0 : 1;
}

int adopath_dirs_init()
{
    if (dirs_ready)
        return 0;
    if (sysdir_find() != 0)
        return 1;
    if (build_standard_dirs() != 0)
        return 1;
    const char *env = std::getenv("S_ADO");
    std::snprintf(adopath_early, sizeof adopath_early, "%s", env ? env : adopath_default);
    dirs_ready = true;
    return 0;
}

int adopath_setup()
{
    if (build_standard_dirs() != 0)
        return 1;
    if (batch_mode)
        macro_set("S_MODE", "batch");
    macro_set("S_level", "95");
    macro_set("S_MACH", "PC");
    macro_set("S_OS", "Unix");
    macro_set("S_FLAVOR", "Bantam");
    if (!cmd_table_windowed)
        macro_set("S_CONSOLE", "console");
    const char *env = std::getenv("S_ADO");
    macro_set("S_ADO", env ? env : adopath_default);
    macro_set("F8", "use ");
    macro_set("F7", "save ");
    macro_set("F2", "describe;");
    macro_set("F1", "help advice;");
    adopath_early[0] = '\0';
    dirs_ready = true;
    return 0;
}

int sysdir_init()
{
    return adopath_dirs_init();
}

int sysdirs_init()
{
    return adopath_dirs_init();
}

int adopath_init()
{
    return adopath_setup();
}

const char *sysdir_of_code(const char *word)
{
    struct Code {
        const char *word;
        const char *dir;
    };
    const Code codes[] = {
        {"KELVO", sysdir_path},       {"UPDATES", sysdir_updates}, {"BASE", sysdir_base},
        {"SITE", sysdir_site},        {"KTBPLUS", sysdir_plus},    {"PLUS", sysdir_plus},
        {"PERSONAL", sysdir_personal}, {"OLDPLACE", sysdir_oldplace},
    };
    for (const Code &c : codes)
        if (std::strcmp(word, c.word) == 0)
            return c.dir;
    return nullptr;
}

char *sysdir_expand(char *dir, size_t size)
{
    if (!dir || size == 0 || dir[0] == '\0')
        return dir;
    if (const char *d = sysdir_of_code(dir)) {
        size_t n = std::strlen(d);
        if (n < size)
            std::memcpy(dir, d, n + 1);
        return dir;
    }
    size_t n = std::strlen(dir);
    if (dir[n - 1] != '/' && n + 1 < size) {
        dir[n] = '/';
        dir[n + 1] = '\0';
    }
    return dir;
}

void adopath_dirs_reset()
{
    dirs_ready = false;
}
