#include "engine/data/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/putil.h>
#include <unicode/uclean.h>
#include <unicode/utypes.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/ado_path.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

// Start-up sets S_ADO at its ado-path stage; until this stage the lookups use
// the default path.
constexpr int STAGE_ADO_READY = 15;

// The ado path text to walk: S_ADO, or before start-up has defined it the
// early default (false when the system directory cannot be found).
bool path_text(std::string &out, bool early_allowed)
{
    if (early_allowed && startup_stage < STAGE_ADO_READY) {
        if (adopath_dirs_init() != 0)
            return false;
        out = adopath_early;
        return true;
    }
    char buf[ADOPATH_BUF_SIZE];
    macro_get_n("S_ADO", buf, sizeof buf);
    out = buf;
    return true;
}

// Splits an ado path text into entries. An entry longer than limit, or a
// quoted one without its closing delimiter, ends the walk.
class EntryWalk {
public:
    EntryWalk(const std::string &text, size_t limit) : text_(text), limit_(limit) {}

    bool next(std::string &entry)
    {
        const size_t n = text_.size();
        while (pos_ < n && (text_[pos_] == ' ' || text_[pos_] == ';'))
            ++pos_;
        if (pos_ >= n)
            return false;
        if (text_[pos_] == '"') {
            size_t close = text_.find('"', pos_ + 1);
            if (close == std::string::npos)
                return stop();
            entry = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
        } else if (text_[pos_] == '`' && pos_ + 1 < n && text_[pos_ + 1] == '"') {
            const char *b = text_.data();
            int left = 0;
            const size_t after = static_cast<size_t>(skip_compound_quoted(b + pos_, b + n, &left) - b);
            if (left != 0)
                return stop();
            entry = text_.substr(pos_ + 2, after - 2 - pos_ - 2);
            pos_ = after;
        } else {
            size_t semi = text_.find(';', pos_);
            size_t end = semi == std::string::npos ? n : semi;
            entry = text_.substr(pos_, end - pos_);
            pos_ = end;
        }
        if (entry.size() > limit_)
            return stop();
        return true;
    }

private:
    bool stop()
    {
        pos_ = text_.size();
        return false;
    }
    const std::string &text_;
    size_t limit_;
    size_t pos_ = 0;
};

size_t limit_less(size_t used)
{
    return used >= static_cast<size_t>(ADOPATH_ENTRY_LIMIT) ? 0 : ADOPATH_ENTRY_LIMIT - used;
}

// An entry after code-word expansion.
std::string expand_entry(const std::string &entry)
{
    char buf[PATH_SERVICE_BUF];
    std::snprintf(buf, sizeof buf, "%s", entry.c_str());
    sysdir_expand(buf, sizeof buf);
    return buf;
}

// ~ expanded (one trailing '.' removed unless keep) into a bounded copy.
std::string tilde(const std::string &path, bool keep)
{
    char buf[PATH_SERVICE_BUF];
    if (path.size() >= sizeof buf)
        return std::string();
    std::memcpy(buf, path.c_str(), path.size() + 1);
    path_expand_tilde_sized(buf, sizeof buf, keep ? 1 : 0);
    return buf;
}

bool copy_out(char *out, size_t size, const std::string &text)
{
    if (text.size() >= size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

std::string file_name_of(const char *stem, const char *ext)
{
    std::string name = stem;
    if (ext) {
        name += '.';
        name += ext;
    }
    return name;
}

std::string subdir_of(const std::string &name)
{
    char sub[ADO_SUBDIR_SIZE];
    ado_subdir_of(name.c_str(), sub);
    return sub;
}

// Base names of the regular files of dir with the wanted suffix.
void collect_suffix_files(const std::string &dir, const std::string &suffix, int namelen,
                          int take_max, std::vector<std::string> &got)
{
    DirScan scan;
    if (dir_open(&scan, dir.c_str()) != 0)
        return;
    DirEntry e;
    while (static_cast<int>(got.size()) < take_max && dir_next(&scan, DIRENT_FILE, &e) == 0) {
        char suf[32];
        path_get_suffix(suf, e.name, sizeof suf);
        if (suffix != suf)
            continue;
        char base[DIR_ENTRY_NAME_SIZE];
        std::snprintf(base, sizeof base, "%s", path_split(e.name));
        path_strip_suffix(base);
        got.emplace_back(std::string(base).substr(0, static_cast<size_t>(namelen - 1)));
    }
    dir_close(&scan);
}

}  // namespace

// ---------------------------------------------------------------------------
// Ado-path search

int adopath_find_file(const char *stem, const char *ext, int nth, char *out)
{
    std::string text;
    if (!path_text(text, true) || text.empty())
        return 0;
    const std::string name = file_name_of(stem, ext);
    const std::string sub = subdir_of(name);
    EntryWalk walk(text, limit_less(ext ? std::strlen(ext) : 0));
    std::string entry;
    int found = 0;
    while (walk.next(entry)) {
        std::string dir = expand_entry(entry);
        const std::string candidates[] = {dir + name, dir + sub + "/" + name};
        for (const std::string &c : candidates) {
            std::string path = tilde(c, false);
            if (path.empty() || path.size() >= PATH_SERVICE_BUF)
                continue;
            copy_out(out, PATH_SERVICE_BUF, path);
            if (file_exists(path.c_str()) && ++found == nth)
                return 1;
        }
    }
    return 0;
}

int adopath_resolve(char *name)
{
    char copy[PATH_SERVICE_BUF];
    std::snprintf(copy, sizeof copy, "%s", name);
    return adopath_find_file(copy, nullptr, 1, name);
}

int adopath_find_either(const char *name, const char *ext1, const char *ext2, int nth, char *out)
{
    std::string text;
    path_text(text, false);
    if (text.empty())
        return 0;
    const std::string n1 = file_name_of(name, ext1);
    const std::string n2 = file_name_of(name, ext2);
    const std::string sub = subdir_of(n1);
    EntryWalk walk(text, limit_less(std::max(std::strlen(ext1), std::strlen(ext2))));
    std::string entry;
    int found = 0;
    while (walk.next(entry)) {
        std::string dir = expand_entry(entry);
        for (const std::string &place : {dir, dir + sub + "/"}) {
            for (const std::string *file : {&n1, &n2}) {
                std::string path = tilde(place + *file, false);
                if (path.empty() || !file_exists(path.c_str()))
                    continue;
                if (++found == nth)
                    return copy_out(out, PATH_SERVICE_BUF, path) ? 1 : 0;
                break;  // one match per place
            }
        }
    }
    return 0;
}

int adopath_find_using(const char *name, const char *ext)
{
    std::string text;
    path_text(text, false);
    if (text.empty())
        return 0;
    const std::string file = file_name_of(name, ext);
    const std::string sub = subdir_of(file);
    EntryWalk walk(text, limit_less(ext ? std::strlen(ext) : 0));
    std::string entry;
    while (walk.next(entry)) {
        for (const std::string &c : {entry + "/" + file, entry + "/" + sub + "/" + file}) {
            std::string path = tilde(c, false);
            if (!path.empty() && file_exists(path.c_str()))
                return copy_out(cmd_parse.using_name, sizeof cmd_parse.using_name, path) ? 1 : 0;
        }
    }
    return 0;
}

bool adopath_first(char *name)
{
    std::string text;
    path_text(text, false);
    if (text.empty())
        return false;
    const std::string file = name;
    size_t limit = file.size() >= static_cast<size_t>(FILE_PATH_MAX) ? 0 : FILE_PATH_MAX - file.size();
    EntryWalk walk(text, limit);
    std::string entry;
    while (walk.next(entry)) {
        std::string dir = expand_entry(entry);
        if (dir.empty() || dir.back() != '/')
            dir += '/';
        std::string path = tilde(dir + file, false);
        if (!path.empty() && file_exists(path.c_str()))
            return copy_out(name, PATH_SERVICE_BUF, path);
    }
    return false;
}

int adopath_list_files(char **names, int namelen, int maxnames, const char *ext)
{
    std::string text;
    path_text(text, false);
    if (text.empty() || namelen < 1)
        return 0;
    std::string suffix = ext ? ext : "";
    if (suffix.empty() || suffix[0] != '.')
        suffix.insert(suffix.begin(), '.');
    int count = 0;
    const int take_max = maxnames < 2 ? 0 : maxnames - 1;
    // Work space for the names of one directory.
    std::vector<std::vector<char>> space(static_cast<size_t>(std::max(maxnames, 0)),
                                         std::vector<char>(static_cast<size_t>(namelen) + 1));
    std::vector<char *> slots;
    for (auto &s : space)
        slots.push_back(s.data());

    auto add_dir = [&](const std::string &dir) {
        std::vector<std::string> got;
        collect_suffix_files(dir, suffix, namelen, take_max, got);
        if (got.empty())
            return;
        for (size_t i = 0; i < got.size(); ++i)
            std::snprintf(slots[i], static_cast<size_t>(namelen), "%s", got[i].c_str());
        if (count == 0) {
            for (size_t i = 0; i < got.size() && static_cast<int>(i) < maxnames; ++i)
                std::snprintf(names[i], static_cast<size_t>(namelen), "%s", slots[i]);
            count = std::min(static_cast<int>(got.size()), maxnames);
        } else {
            count = name_list_merge(names, count, maxnames, slots.data(),
                                    static_cast<int>(got.size()), namelen);
        }
    };

    EntryWalk walk(text, limit_less(suffix.size()));
    std::string entry;
    while (walk.next(entry)) {
        std::string dir = tilde(expand_entry(entry), false);
        if (!dir_exists(dir.c_str()))
            continue;
        add_dir(dir);
        std::string base = dir;
        if (base.empty() || base.back() != '/')
            base += '/';
        for (char c = 'a'; c <= 'z'; ++c)
            add_dir(tilde(base + c + "/", false));
    }
    return count;
}

int name_list_merge(char **names, int count, int maxnames, char **newnames, int newcount,
                    int namelen)
{
    if (newcount <= 0 || count >= maxnames || namelen < 1)
        return count;
    std::vector<std::string> all;
    for (int i = 0; i < count; ++i)
        all.emplace_back(names[i]);
    int take = std::min(newcount, maxnames - count);
    for (int i = 0; i < take; ++i)
        all.emplace_back(newnames[i]);
    // std::string compares as unsigned bytes through char_traits<char>.
    std::sort(all.begin(), all.end(), [](const std::string &a, const std::string &b) {
        return std::memcmp(a.c_str(), b.c_str(), std::min(a.size(), b.size()) + 1) < 0;
    });
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (size_t i = 0; i < all.size(); ++i)
        std::snprintf(names[i], static_cast<size_t>(namelen), "%s", all[i].c_str());
    return static_cast<int>(all.size());
}

int adopath_jar_classpath(char *buf, int len)
{
    if (len < 1)
        return 5001;
    buf[0] = '\0';
    std::string text;
    path_text(text, false);
    if (text.empty())
        return 0;
    size_t used = 0;
    auto append = [&](const std::string &element) {
        if (used + element.size() + 2 > static_cast<size_t>(len))
            return false;
        std::memcpy(buf + used, element.c_str(), element.size());
        used += element.size();
        buf[used++] = ':';
        buf[used] = '\0';
        return true;
    };
    auto add_dir = [&](const std::string &dir) {
        DirScan scan;
        if (dir_open(&scan, dir.c_str()) != 0)
            return true;
        bool ok = append(dir);
        DirEntry e;
        while (ok && dir_next(&scan, DIRENT_FILE, &e) == 0) {
            char suf[32];
            path_get_suffix(suf, e.name, sizeof suf);
            if (std::strcmp(suf, ".jar") != 0)
                continue;
            char joined[PATH_SERVICE_BUF];
            if (path_join(joined, sizeof joined, dir.c_str(), e.name))
                ok = append(joined);
        }
        dir_close(&scan);
        return ok;
    };
    EntryWalk walk(text, limit_less(0));
    std::string entry;
    while (walk.next(entry)) {
        std::string dir = tilde(expand_entry(entry), false);
        if (!add_dir(dir))
            return 5001;
        char jar[PATH_SERVICE_BUF];
        if (!path_join(jar, sizeof jar, dir.c_str(), "jar"))
            continue;
        std::string jardir = std::string(jar) + "/";
        if (!add_dir(jardir))
            return 5001;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// File tests and removal

int file_exists(const char *path)
{
    if (!path)
        return 0;
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}

int file_erase(const char *path, bool noisy)
{
    int fd = open(path, O_WRONLY);
    if (fd < 0) {
        if (noisy)
            file_error_report(608, path);
        return 608;
    }
    close(fd);
    if (unlink(path) == 0)
        return 0;
    if (noisy) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_tagl("{p 0 4 2}\n");
        out_text("file ");
        out_text(path);
        out_tagl(" cannot be modified or erased;\n");
        out_tagl("likely cause is read-only\n");
        out_tagl("directory or file\n");
        out_tagl("{p_end}\n");
    }
    return 608;
}

// ---------------------------------------------------------------------------
// Directory scans

int dir_open(DirScan *s, const char *path)
{
    s->open = 0;
    s->dir = nullptr;
    const char *p = (path && *path) ? path : ".";
    if (std::strlen(p) > static_cast<size_t>(FILE_PATH_MAX))
        return 1;
    std::snprintf(s->path, sizeof s->path, "%s", p);
    path_expand_tilde_sized(s->path, sizeof s->path, 1);
    s->pathlen = static_cast<int>(std::strlen(s->path));
    s->dir = opendir(s->path);
    if (!s->dir)
        return 1;
    s->open = 1;
    return 0;
}

int dir_next(DirScan *s, int kind, DirEntry *out)
{
    out->name[0] = '\0';
    out->kind = DIRENT_END;
    if (!s->open)
        return 1;
    while (struct dirent *d = readdir(s->dir)) {
        size_t nlen = std::strlen(d->d_name);
        if (static_cast<size_t>(s->pathlen) + 1 + nlen >= static_cast<size_t>(FILE_PATH_BUF))
            continue;
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        std::string full = std::strcmp(s->path, "/") == 0 ? std::string("/") + d->d_name
                                                          : std::string(s->path) + "/" + d->d_name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0)
            continue;
        int k = S_ISDIR(st.st_mode) ? DIRENT_DIR : S_ISREG(st.st_mode) ? DIRENT_FILE : DIRENT_OTHER;
        if (kind != -1 && kind != k)
            continue;
        std::snprintf(out->name, sizeof out->name, "%s", d->d_name);
        out->kind = k;
        return 0;
    }
    return 1;
}

void dir_close(DirScan *s)
{
    if (s->open && s->dir)
        closedir(s->dir);
    s->dir = nullptr;
    s->open = 0;
}

int dir_exists(const char *path)
{
    DirScan s;
    if (dir_open(&s, path) != 0)
        return 0;
    dir_close(&s);
    return 1;
}

int dir_probe(const char *path)
{
    return dir_exists(path);
}

// ---------------------------------------------------------------------------
// Paths

void path_abs_from_cwd(char *path)
{
    path_abs_from_cwd_sized(path, PATH_SERVICE_BUF);
}

void path_abs_from_cwd_sized(char *path, size_t size)
{
    if (!path || size == 0)
        return;
    std::string p = path;
    if (!p.empty() && p[0] != '/' && p[0] != '~') {
        char cwd[CWD_SLASH_BUF];
        if (getcwd(cwd, FILE_PATH_BUF) && cwd[0]) {
            std::string dir = cwd;
            if (dir != "/" && dir.back() != '/')
                dir += '/';
            if (p.compare(0, 2, "./") == 0)
                p.erase(0, 2);
            p = dir + p;
        }
    } else if (p.empty()) {
        // Nothing to anchor.
    }
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/.") == 0)
        p.erase(p.size() - (p.size() == 2 ? 1 : 2));
    if (p.size() < size)
        std::memcpy(path, p.c_str(), p.size() + 1);
}

char *getcwd_slash(char *buf)
{
    if (!getcwd(buf, FILE_PATH_BUF)) {
        buf[0] = '\0';
        return buf;
    }
    size_t n = std::strlen(buf);
    if (n > 0 && buf[n - 1] != '/') {
        buf[n] = '/';
        buf[n + 1] = '\0';
    }
    return buf;
}

int path_locate(char *name, bool sysdir_first)
{
    const std::string orig = name;
    auto found = [&](const std::string &path) {
        if (!file_exists(path.c_str()))
            return false;
        return copy_out(name, PATH_SERVICE_BUF, path);
    };
    if (sysdir_first && !orig.empty() && orig[0] != '.' && orig[0] != '/' && orig[0] != '~') {
        char joined[PATH_SERVICE_BUF];
        if (path_join(joined, sizeof joined, sysdir_path, orig.c_str()) && found(joined))
            return 1;
    }
    char abs[PATH_SERVICE_BUF];
    std::snprintf(abs, sizeof abs, "%s", orig.c_str());
    path_abs_from_cwd(abs);
    if (found(abs))
        return 1;
    if (const char *env = std::getenv("PATH")) {
        const char *p = env;
        for (;;) {
            const char *end = std::strchr(p, ':');
            std::string entry(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
            size_t lead = entry.find_first_not_of(' ');
            entry.erase(0, lead == std::string::npos ? entry.size() : lead);
            if (!entry.empty() && entry.back() != '/')
                entry += '/';
            if (found(entry + orig))
                return 1;
            if (!end)
                break;
            p = end + 1;
        }
    }
    char joined[PATH_SERVICE_BUF];
    if (path_join(joined, sizeof joined, sysdir_path, orig.c_str()) && found(joined))
        return 1;
    return 0;
}

int startup_dofile_locate(char *name)
{
    char keep[PATH_SERVICE_BUF];
    std::snprintf(keep, sizeof keep, "%s", name);
    if (path_locate(name, true))
        return 1;
    std::memcpy(name, keep, std::strlen(keep) + 1);
    return adopath_first(name) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// ICU data

namespace {
bool icu_dir_done = false;
std::string icu_dir;
}  // namespace

int icu_data_dir_init()
{
    if (icu_dir_done)
        return 0;
    if (startup_stage < STAGE_ADO_READY && sysdirs_init() != 0)
        return 1;
    char joined[PATH_SERVICE_BUF];
    if (!path_join(joined, sizeof joined, sysdir_path, "utilities"))
        return 1;
    icu_dir = joined;
    u_setDataDirectory(icu_dir.c_str());
    icu_dir_done = true;
    return 0;
}

int icu_data_check(bool noisy)
{
    const char *dir = u_getDataDirectory();
    // The data file of the ICU that is linked in, not of some other release.
    std::string file = std::string(U_ICUDATA_NAME) + ".dat";
    if (dir && *dir) {
        std::string path = std::string(dir) + "/" + file;
        if (file_exists(path.c_str()))
            return 1;
    }
    // An ICU built with its data inside the library needs no file.
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    if (U_SUCCESS(status))
        return 1;
    if (!noisy)
        return 0;
    if (!dir || !*dir) {
        out_error("ICU data directory not set\n");
        return 0;
    }
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p 0 4 2}\n");
    out_text("Some Unicode string functions will not behave correctly");
    out_text(" because ICU data file ");
    out_text(file.c_str());
    out_text(" cannot be found at directory: ");
    out_text((std::string("\"") + dir + "\"").c_str());
    out_tagl("{p_end}\n");
    return 0;
}

// ---------------------------------------------------------------------------
// Path helpers of the ado tree

char *ado_subdir_of(const char *name, char *out)
{
    size_t n = std::strlen(name);
    auto ends_with = [&](const char *suf) {
        size_t k = std::strlen(suf);
        return n >= k && std::strcmp(name + n - k, suf) == 0;
    };
    const char *sub = ends_with(".style")      ? "style"
                      : ends_with(".jar")      ? "jar"
                      : ends_with(".resource") ? "resource"
                                               : nullptr;
    if (sub)
        std::snprintf(out, ADO_SUBDIR_SIZE, "%s", sub);
    else
        std::snprintf(out, ADO_SUBDIR_SIZE, "%c", name[0]);
    return out;
}

char *path_get_suffix(char *out, const char *path, size_t size)
{
    if (size == 0)
        return out;
    out[0] = '\0';
    const char *last = path_split(path);
    size_t n = std::strlen(last);
    size_t from = n > 14 ? n - 14 : 0;
    const char *dot = nullptr;
    for (size_t i = from; i < n; ++i)
        if (last[i] == '.')
            dot = last + i;
    if (dot)
        std::snprintf(out, size, "%s", dot);
    return out;
}

void path_strip_suffix(char *path)
{
    char *last = const_cast<char *>(path_split(path));
    char *dot = std::strrchr(last, '.');
    if (dot)
        *dot = '\0';
}

const char *path_split(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

char *path_join(char *out, size_t size, const char *dir, const char *name)
{
    std::string joined = dir;
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    if (joined.size() >= size)
        return nullptr;
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return out;
}

int file_error_report(int rc, const char *path)
{
    const char *tail = nullptr;
    switch (rc) {
    case 601: tail = " not found"; break;
    case 602: tail = " already exists"; break;
    case 603: tail = " could not be opened"; break;
    case 608: tail = " is read-only; cannot be modified or erased"; break;
    default: break;
    }
    if (!tail)
        return error(rc);
    out_class = OUT_ERROR;
    out_apply_class();
    out_text("file ");
    out_text(path);
    out_text(tail);
    out_newline();
    return rc;
}
