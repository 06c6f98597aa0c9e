#include "engine/system/prefs_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/system/temp_files.h"

PrefFile *pref_current = nullptr;
int32_t pref_scratch_counter = 0;

namespace {

constexpr char SCRATCH_KIND = 'Q';
constexpr int READ_PIECE = 1024;
constexpr mode_t PRIVATE_FILE = 0600;
constexpr mode_t PRIVATE_DIR = 0700;

// ---- names -------------------------------------------------------------------

// Section and key as the store keeps them: blanks become "_"; empty, CR or
// LF, or longer than the limit: false.
bool clean_name(const char *in, std::string *out, size_t max) {
    if (!in || !*in) return false;
    out->clear();
    for (const char *p = in; *p; ++p) {
        if (*p == '\r' || *p == '\n') return false;
        out->push_back(*p == ' ' ? '_' : *p);
        if (out->size() > max) return false;
    }
    return true;
}

bool clean_pair(const char *section, const char *key, std::string *s, std::string *k) {
    if (!clean_name(section, s, PREF_NAMES_MAX) || !clean_name(key, k, PREF_NAMES_MAX)) return false;
    return s->size() + k->size() <= static_cast<size_t>(PREF_NAMES_MAX);
}

int compare_bytes(const char *a, size_t alen, const char *b, size_t blen) {
    size_t n = alen < blen ? alen : blen;
    int c = n ? std::memcmp(a, b, n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    if (alen == blen) return 0;
    return alen < blen ? -1 : 1;
}

// (section, key) order, bytes as unsigned.
int compare_pair(const std::string &s1, const std::string &k1, const std::string &s2,
                 const std::string &k2) {
    int c = compare_bytes(s1.data(), s1.size(), s2.data(), s2.size());
    if (c != 0) return c;
    return compare_bytes(k1.data(), k1.size(), k2.data(), k2.size());
}

// A record "section key value": false when it has no blank or its names are
// too long. The value is cut to PREF_VALUE_MAX bytes.
bool parse_record(const char *rec, size_t len, std::string *s, std::string *k, std::string *v) {
    const char *end = rec + len;
    const char *b1 = static_cast<const char *>(std::memchr(rec, ' ', len));
    if (!b1) return false;
    const char *kstart = b1 + 1;
    const char *b2 = static_cast<const char *>(std::memchr(kstart, ' ', static_cast<size_t>(end - kstart)));
    const char *kend = b2 ? b2 : end;
    if ((kend - rec) > PREF_NAMES_MAX + 1) return false;
    s->assign(rec, static_cast<size_t>(b1 - rec));
    k->assign(kstart, static_cast<size_t>(kend - kstart));
    if (v) {
        if (b2) {
            size_t vlen = static_cast<size_t>(end - (b2 + 1));
            if (vlen > static_cast<size_t>(PREF_VALUE_MAX)) vlen = PREF_VALUE_MAX;
            v->assign(b2 + 1, vlen);
        } else {
            v->clear();
        }
    }
    return true;
}

// ---- files -----------------------------------------------------------------

std::string scratch_name(int n) {
    char buf[TMPNAME_SIZE];
    tmpname_make(buf, SCRATCH_KIND, n);
    return buf;
}

void scratch_delete(int n) { unlink(scratch_name(n).c_str()); }

// A fresh scratch file, readable and writable by the owner only.
int scratch_create(int n) {
    scratch_delete(n);
    char buf[TMPNAME_SIZE];
    return tmpfile_create_kind(buf, SCRATCH_KIND, n);
}

int scratch_open(const PrefFile *store) {
    return open(scratch_name(store->tmpfino).c_str(), O_RDONLY | O_CLOEXEC);
}

std::string store_path(const PrefFile *store, const char *suffix) {
    std::string dir = store->basedir;
    if (dir[0] == '~' && (dir.size() == 1 || dir[1] == '/')) {
        const char *home = std::getenv("HOME");
        if (home) dir = std::string(home) + dir.substr(1);
    }
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + store->basefile + suffix;
}

// Output through a buffer; the first failing write sticks.
struct BufWriter {
    int fd;
    bool failed = false;
    std::string buf;
    explicit BufWriter(int d) : fd(d) {}
    void put(const char *p, size_t n) {
        if (failed) return;
        buf.append(p, n);
        if (buf.size() >= 8192) flush();
    }
    void put(const std::string &s) { put(s.data(), s.size()); }
    void putc(char c) { put(&c, 1); }
    bool flush() {
        size_t off = 0;
        while (!failed && off < buf.size()) {
            ssize_t w = write(fd, buf.data() + off, buf.size() - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) failed = true;
            else off += static_cast<size_t>(w);
        }
        buf.clear();
        return !failed;
    }
};

void write_record(BufWriter *w, const std::string &s, const std::string &k, const char *v) {
    w->put(s);
    w->putc(' ');
    w->put(k);
    w->putc(' ');
    w->put(v, std::strlen(v));
    w->putc('\0');
}

// Sequential reader of NUL-ended records.
struct RecordReader {
    int fd;
    std::string buf;
    size_t pos = 0;
    bool eof = false;
    bool error = false;
    explicit RecordReader(int d) : fd(d) {}
    // The next record (without its NUL) into rec; false at the end.
    bool next(std::string *rec) {
        for (;;) {
            const char *start = buf.data() + pos;
            const void *nul = pos < buf.size() ? std::memchr(start, '\0', buf.size() - pos) : nullptr;
            if (nul) {
                size_t len = static_cast<size_t>(static_cast<const char *>(nul) - start);
                rec->assign(start, len);
                pos += len + 1;
                return true;
            }
            if (eof) return false;
            buf.erase(0, pos);
            pos = 0;
            char piece[PREF_WINDOW];
            ssize_t r = read(fd, piece, sizeof piece);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                error = true;
                eof = true;
                return false;
            }
            if (r == 0) {
                eof = true;
                // A last record without its NUL is dropped.
                return false;
            }
            buf.append(piece, static_cast<size_t>(r));
        }
    }
};

off_t file_size(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

// Copies the preferences file into the scratch file of number fino.
// Returns 0 good, 1 error, 2 bad, 3 empty, 4 no file.
int copy_file_to_scratch(const PrefFile *store, int fino) {
    std::string path = store_path(store, "");
    int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 4;
    int out = scratch_create(fino);
    if (out < 0) {
        close(in);
        return 1;
    }
    BufWriter w(out);
    char piece[READ_PIECE];
    long line_len = 0;
    bool last_cr = false;
    bool any = false;
    char last = 0;
    int result = 0;
    for (;;) {
        ssize_t r = read(in, piece, sizeof piece);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            result = 1;
            break;
        }
        if (r == 0) break;
        any = true;
        for (ssize_t i = 0; i < r; i++) {
            char c = piece[i];
            if (c == '\n' && last_cr) {
                last_cr = false;
                continue;
            }
            last_cr = c == '\r';
            if (c == '\r' || c == '\n') {
                w.putc('\0');
                line_len = 0;
            } else {
                w.putc(c);
                if (++line_len + 1 >= PREF_LINE_MAX) {
                    result = 2;
                    break;
                }
            }
        }
        if (result) break;
        last = piece[r - 1];
        if (w.failed) {
            result = 1;
            break;
        }
    }
    if (result == 0) {
        if (!any) result = 3;
        else if (last != '\r' && last != '\n') result = 2;
    }
    if (result == 0 && !w.flush()) result = 1;
    close(in);
    close(out);
    if (result != 0) scratch_delete(fino);
    return result;
}

void move_to_bad(const PrefFile *store) {
    std::string path = store_path(store, "");
    std::string bad = store_path(store, ".bad");
    if (std::rename(path.c_str(), bad.c_str()) != 0) unlink(path.c_str());
}

void cache_clear(PrefCache *c) {
    c->n = 0;
    c->cpos = 0;
    for (int i = 0; i < PREF_CACHE_ENTRIES; i++) c->order[i] = i;
}

const char *pool_text(const PrefCache *c, int32_t off) { return c->pool + off; }

// Bisection over the cache: the position of (s, k) or where it belongs.
int cache_find(const PrefCache *c, const std::string &s, const std::string &k, bool *found) {
    int lo = 0, hi = c->n;
    *found = false;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        const PrefSlot &e = c->slots[c->order[mid]];
        const char *es = pool_text(c, e.section);
        const char *ek = pool_text(c, e.key);
        int cmp = compare_pair(s, k, std::string(es), std::string(ek));
        if (cmp == 0) {
            *found = true;
            return mid;
        }
        if (cmp < 0) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// The scratch file is gone or unreadable: rebuild it from the preferences
// file so that a later save does not lose what only the file still holds.
// The cache is kept; it is merged over the rebuilt copy as usual.
bool scratch_recover(PrefFile *store) {
    store->texists = 0;
    scratch_delete(store->tmpfino);
    if (!store->fileexists) return false;
    if (copy_file_to_scratch(store, store->tmpfino) != 0) return false;
    store->texists = 1;
    if (pref_check_order(store) != 0) {
        store->texists = 0;
        scratch_delete(store->tmpfino);
        return false;
    }
    return true;
}

// Writes the live cache entries (deleted ones left out) into w in order.
void write_cache_entries(const PrefCache *c, BufWriter *w, int from) {
    for (int i = from; i < c->n; i++) {
        const PrefSlot &e = c->slots[c->order[i]];
        const char *v = pool_text(c, e.value);
        if (std::strcmp(v, PREF_DELETED) == 0) continue;
        write_record(w, pool_text(c, e.section), pool_text(c, e.key), v);
    }
}

bool make_private_dir(const std::string &path) {
    if (mkdir(path.c_str(), PRIVATE_DIR) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fsync_close(int fd) {
    bool ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

}  // namespace

// ---- store handling -------------------------------------------------------

int pref_home_dir(char *out) {
    const char *home = std::getenv("HOME");
    if (!home) return 1;
    int n = std::snprintf(out, PREF_BASEDIR_MAX + 1, "%s/.kelvo14", home);
    if (n < 0 || n > PREF_BASEDIR_MAX) return 1;
    return 0;
}

void pref_file_open() {
    pref_current = nullptr;
    char home[PREF_BASEDIR_MAX + 1];
    if (pref_home_dir(home) != 0) return;
    std::string dir = home;
    if (!make_private_dir(dir)) return;
    dir += "/console";
    if (dir.size() > static_cast<size_t>(PREF_BASEDIR_MAX)) return;
    if (!make_private_dir(dir)) return;
    pref_current = pref_open_at(dir.c_str(), PREF_BASEFILE);
}

PrefFile *pref_open_at(const char *basedir, const char *basefile) {
    if (!basedir || !basefile) return nullptr;
    size_t dl = std::strlen(basedir), fl = std::strlen(basefile);
    if (dl < 1 || dl > static_cast<size_t>(PREF_BASEDIR_MAX)) return nullptr;
    if (fl < 1 || fl > static_cast<size_t>(PREF_BASEFILE_MAX)) return nullptr;
    PrefFile *store = new (std::nothrow) PrefFile();
    if (!store) return nullptr;
    std::memcpy(store->basedir, basedir, dl + 1);
    std::memcpy(store->basefile, basefile, fl + 1);
    if (pref_load(store) != 0) {
        scratch_delete(store->tmpfino);
        scratch_delete(store->tmpfino2);
        delete store;
        return nullptr;
    }
    cache_clear(&store->cache);
    return store;
}

void pref_close(PrefFile *store) {
    if (!store) return;
    if (store->tmpfd > 0) close(store->tmpfd);
    scratch_delete(store->tmpfino);
    scratch_delete(store->tmpfino2);
    delete store;
}

void pref_close_current() {
    pref_close(pref_current);
    pref_current = nullptr;
}

void pref_scratch_cleanup() {
    for (int n = 1; n <= pref_scratch_counter; n++) scratch_delete(n);
}

int pref_load(PrefFile *store) {
    // Scratch copies live in the temporary directory; without one there is
    // nowhere safe to keep them.
    const char *tmpdir = tmpdir_name();
    if (!tmpdir || !*tmpdir) return 1;
    store->tmpfino = ++pref_scratch_counter;
    store->tmpfino2 = ++pref_scratch_counter;
    scratch_delete(store->tmpfino);
    scratch_delete(store->tmpfino2);
    store->fileexists = 0;
    store->updated = 0;
    store->texists = 0;
    store->tmpfd = 0;
    cache_clear(&store->cache);
    switch (copy_file_to_scratch(store, store->tmpfino)) {
    case 4:
        return 0;
    case 1:
        return 1;
    case 2:
        move_to_bad(store);
        return 0;
    case 3:
        unlink(store_path(store, "").c_str());
        return 0;
    default:
        break;
    }
    store->texists = 1;
    store->fileexists = 1;
    if (pref_check_order(store) != 0) {
        store->texists = 0;
        store->fileexists = 0;
        scratch_delete(store->tmpfino);
        move_to_bad(store);
    }
    return 0;
}

int pref_check_order(PrefFile *store) {
    int fd = scratch_open(store);
    if (fd < 0) return 1;
    RecordReader r(fd);
    std::string rec, s, k, ps, pk;
    int result = 0;
    // The first record is compared with two empty texts.
    while (r.next(&rec)) {
        if (!parse_record(rec.data(), rec.size(), &s, &k, nullptr) || compare_pair(s, k, ps, pk) <= 0) {
            result = 1;
            break;
        }
        ps = s;
        pk = k;
    }
    if (r.error) result = 1;
    close(fd);
    return result;
}

int pref_scratch_find(PrefFile *store, const char *section, const char *key, char *out) {
    if (!store) return 0;
    if (!store->texists && !(store->fileexists && scratch_recover(store))) return 0;
    std::string ws, wk;
    if (!clean_pair(section, key, &ws, &wk)) return 0;
    int fd = scratch_open(store);
    if (fd < 0) {
        // The scratch copy has gone: rebuild it from the preferences file,
        // or forget it.
        if (scratch_recover(store)) fd = scratch_open(store);
        if (fd < 0) return 0;
    }
    off_t size = file_size(fd);
    int found = 0;
    off_t lo = 0, hi = size;
    std::string window(PREF_WINDOW, '\0');
    std::string s, k, v;
    // lo and hi always fall on record boundaries, so the search goes on
    // until no byte is left: a short record at the edge is still looked at.
    while (size > 4 && hi > lo) {
        off_t mid = lo + (hi - lo) / 2;
        off_t start = mid > PREF_LINE_MAX + 1 ? mid - (PREF_LINE_MAX + 1) : 0;
        ssize_t got = pread(fd, window.data(), PREF_WINDOW, start);
        if (got <= 0) break;
        off_t rel = mid - start;
        if (rel >= got) rel = got - 1;
        // The record that holds mid: back to the byte after the previous NUL.
        off_t b = rel;
        if (window[static_cast<size_t>(b)] == '\0' && b > 0) b--;
        while (b > 0 && window[static_cast<size_t>(b - 1)] != '\0') b--;
        off_t e = b;
        while (e < got && window[static_cast<size_t>(e)] != '\0') e++;
        if (!parse_record(window.data() + b, static_cast<size_t>(e - b), &s, &k, &v)) break;
        int cmp = compare_pair(ws, wk, s, k);
        if (cmp == 0) {
            std::snprintf(out, PREF_VALUE_MAX + 1, "%s", v.c_str());
            found = 1;
            break;
        }
        off_t rec_start = start + b;
        off_t rec_end = start + e + 1;
        if (cmp < 0) hi = rec_start;
        else lo = rec_end;
    }
    close(fd);
    return found;
}

int pref_cache_put(PrefFile *store, const char *section, const char *key, const char *value) {
    PrefCache *c = &store->cache;
    std::string s, k;
    if (!clean_pair(section, key, &s, &k)) return 1;
    const size_t vlen = std::strlen(value);
    bool found;
    int pos = cache_find(c, s, k, &found);
    if (found) {
        if (static_cast<size_t>(PREF_CACHE_POOL - c->cpos) < vlen + 1) return 1;
        PrefSlot &e = c->slots[c->order[pos]];
        std::memcpy(c->pool + c->cpos, value, vlen + 1);
        e.value = c->cpos;
        c->cpos += static_cast<int32_t>(vlen + 1);
        return 0;
    }
    if (c->n >= PREF_CACHE_ENTRIES) return 1;
    if (static_cast<size_t>(PREF_CACHE_POOL - c->cpos) < s.size() + k.size() + vlen + 3) return 1;
    int slot = c->order[c->n];
    std::memmove(&c->order[pos + 1], &c->order[pos], sizeof(int32_t) * static_cast<size_t>(c->n - pos));
    c->order[pos] = slot;
    PrefSlot &e = c->slots[slot];
    e.section = c->cpos;
    std::memcpy(c->pool + c->cpos, s.c_str(), s.size() + 1);
    c->cpos += static_cast<int32_t>(s.size() + 1);
    e.key = c->cpos;
    std::memcpy(c->pool + c->cpos, k.c_str(), k.size() + 1);
    c->cpos += static_cast<int32_t>(k.size() + 1);
    e.value = c->cpos;
    std::memcpy(c->pool + c->cpos, value, vlen + 1);
    c->cpos += static_cast<int32_t>(vlen + 1);
    c->n++;
    return 0;
}

int pref_write_cache(PrefFile *store) {
    PrefCache *c = &store->cache;
    int old = -1;
    if (store->texists) {
        old = scratch_open(store);
        if (old < 0 && scratch_recover(store)) old = scratch_open(store);
    } else if (store->fileexists && scratch_recover(store)) {
        old = scratch_open(store);
    }
    if (old < 0) {
        store->texists = 0;
        int fd = scratch_create(store->tmpfino);
        if (fd < 0) return 1;
        BufWriter w(fd);
        write_cache_entries(c, &w, 0);
        bool ok = w.flush();
        ok = close(fd) == 0 && ok;
        if (!ok) {
            scratch_delete(store->tmpfino);
            return 1;
        }
        store->texists = 1;
        cache_clear(c);
        return 0;
    }
    int spare = scratch_create(store->tmpfino2);
    if (spare < 0) {
        close(old);
        return 1;
    }
    BufWriter w(spare);
    RecordReader r(old);
    std::string rec, s, k;
    bool have = r.next(&rec);
    int i = 0;
    while (have || i < c->n) {
        int cmp;
        if (!have) {
            cmp = 1;
        } else if (i >= c->n) {
            cmp = -1;
        } else {
            const PrefSlot &e = c->slots[c->order[i]];
            if (!parse_record(rec.data(), rec.size(), &s, &k, nullptr)) {
                have = r.next(&rec);
                continue;
            }
            cmp = compare_pair(s, k, pool_text(c, e.section), pool_text(c, e.key));
        }
        if (cmp < 0) {
            // Deleted marks never reach a file; a record holding one is dropped.
            std::string v;
            parse_record(rec.data(), rec.size(), &s, &k, &v);
            if (v != PREF_DELETED) {
                w.put(rec.data(), rec.size());
                w.putc('\0');
            }
            have = r.next(&rec);
        } else {
            const PrefSlot &e = c->slots[c->order[i]];
            const char *v = pool_text(c, e.value);
            if (std::strcmp(v, PREF_DELETED) != 0)
                write_record(&w, pool_text(c, e.section), pool_text(c, e.key), v);
            if (cmp == 0) have = r.next(&rec);
            i++;
        }
    }
    bool ok = !r.error && w.flush();
    ok = close(spare) == 0 && ok;
    close(old);
    if (!ok) {
        scratch_delete(store->tmpfino2);
        return 1;
    }
    store->tmpfd = 0;
    scratch_delete(store->tmpfino);
    std::swap(store->tmpfino, store->tmpfino2);
    store->texists = 1;
    cache_clear(c);
    return 0;
}

int pref_save(PrefFile *store) {
    int in = -1;
    if (store->texists) {
        in = scratch_open(store);
        if (in < 0 && scratch_recover(store)) in = scratch_open(store);
        if (in < 0) {
            store->texists = 0;
            scratch_delete(store->tmpfino);
            return 1;
        }
    } else {
        return 1;
    }
    std::string path = store_path(store, "");
    std::string bak = store_path(store, ".bak");
    std::string tmp = store_path(store, ".new");
    unlink(tmp.c_str());
    int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PRIVATE_FILE);
    if (out < 0) {
        close(in);
        return 1;
    }
    BufWriter w(out);
    char piece[READ_PIECE];
    bool read_failed = false;
    for (;;) {
        ssize_t r = read(in, piece, sizeof piece);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) read_failed = true;
        if (r <= 0) break;
        for (ssize_t i = 0; i < r; i++)
            if (piece[i] == '\0') piece[i] = '\n';
        w.put(piece, static_cast<size_t>(r));
    }
    close(in);
    // The new file must be whole on disk before it replaces the old one.
    bool ok = !read_failed && w.flush();
    ok = fsync_close(out) && ok;
    if (!ok) {
        unlink(tmp.c_str());
        return 1;
    }
    if (store->fileexists) {
        // Keep the previous version as ".bak" without ever leaving the
        // preferences file's name empty: a second link, then an atomic
        // rename over the old name.
        unlink(bak.c_str());
        if (link(path.c_str(), bak.c_str()) != 0 && errno != ENOENT) {
            if (std::rename(path.c_str(), bak.c_str()) != 0) {
                unlink(tmp.c_str());
                return 1;
            }
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        if (store->fileexists && access(path.c_str(), F_OK) != 0) std::rename(bak.c_str(), path.c_str());
        return 1;
    }
    store->fileexists = 1;
    store->updated = 0;
    return 0;
}

int pref_flush(PrefFile *store) {
    if (!store) return 1;
    if (store->cache.n > 0) {
        if (pref_write_cache(store) != 0) return 1;
        store->updated = 1;
    }
    if (store->updated) return pref_save(store);
    return 0;
}

int pref_flush_current(int none_result) {
    if (!pref_current) return none_result;
    return pref_flush(pref_current);
}

// ---- entries -------------------------------------------------------------

char *pref_get(PrefFile *store, const char *section, const char *key, const char *dflt, char *out,
               int outsize) {
    auto give_default = [&]() -> char * {
        if (!dflt) return nullptr;
        if (outsize > 0) std::snprintf(out, static_cast<size_t>(outsize), "%s", dflt);
        return out;
    };
    if (!out || outsize <= 0) return nullptr;
    std::string s, k;
    if (!store || !clean_pair(section, key, &s, &k)) return give_default();
    bool found;
    const PrefCache *c = &store->cache;
    int pos = cache_find(c, s, k, &found);
    if (found) {
        const char *v = pool_text(c, c->slots[c->order[pos]].value);
        if (std::strcmp(v, PREF_DELETED) == 0) return give_default();
        std::snprintf(out, static_cast<size_t>(outsize), "%s", v);
        return out;
    }
    std::string value(PREF_VALUE_MAX + 1, '\0');
    if (pref_scratch_find(store, section, key, value.data())) {
        if (std::strcmp(value.c_str(), PREF_DELETED) == 0) return give_default();
        std::snprintf(out, static_cast<size_t>(outsize), "%s", value.c_str());
        return out;
    }
    return give_default();
}

int pref_set(PrefFile *store, const char *section, const char *key, const char *value) {
    if (!store) return 1;
    if (!value) value = "";
    std::string s, k;
    if (!clean_pair(section, key, &s, &k)) return 1;
    size_t vlen = std::strlen(value);
    if (vlen > static_cast<size_t>(PREF_VALUE_MAX)) return 1;
    if (std::strpbrk(value, "\r\n")) return 1;
    if (pref_cache_put(store, s.c_str(), k.c_str(), value) == 0) return 0;
    if (pref_write_cache(store) != 0) return 1;
    store->updated = 1;
    return pref_cache_put(store, s.c_str(), k.c_str(), value) == 0 ? 0 : 1;
}

int pref_delete(PrefFile *store, const char *section, const char *key) {
    if (key && *key) return pref_set(store, section, key, PREF_DELETED);
    if (!store) return 1;
    std::string s;
    if (!clean_name(section, &s, PREF_NAMES_MAX + 1)) return 1;
    // Mark the section's cached entries.
    PrefCache *c = &store->cache;
    for (int i = 0; i < c->n; i++) {
        const PrefSlot &e = c->slots[c->order[i]];
        int cmp = std::strcmp(pool_text(c, e.section), s.c_str());
        if (cmp > 0) break;
        if (cmp == 0) {
            std::string k = pool_text(c, e.key);
            if (pref_set(store, s.c_str(), k.c_str(), PREF_DELETED) != 0) return 1;
        }
    }
    if (!store->texists && !(store->fileexists && scratch_recover(store))) return 1;
    int old = scratch_open(store);
    if (old < 0) return 1;
    if (file_size(old) <= 4) {
        close(old);
        return 0;
    }
    int spare = scratch_create(store->tmpfino2);
    if (spare < 0) {
        close(old);
        return 1;
    }
    BufWriter w(spare);
    RecordReader r(old);
    std::string rec, rs, rk;
    while (r.next(&rec)) {
        if (!parse_record(rec.data(), rec.size(), &rs, &rk, nullptr)) continue;
        if (rs == s) continue;
        w.put(rec.data(), rec.size());
        w.putc('\0');
    }
    bool ok = !r.error && w.flush();
    ok = close(spare) == 0 && ok;
    close(old);
    if (!ok) {
        scratch_delete(store->tmpfino2);
        return 1;
    }
    scratch_delete(store->tmpfino);
    std::swap(store->tmpfino, store->tmpfino2);
    store->updated = 1;
    return 0;
}

int pref_get_int(const char *section, const char *key, int dflt) {
    std::string buf(PREF_VALUE_MAX + 1, '\0');
    if (!pref_get(pref_current, section, key, nullptr, buf.data(), PREF_VALUE_MAX + 1)) return dflt;
    const char *t = buf.c_str();
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(t, &end, 10);
    if (end == t || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return dflt;
    return static_cast<int>(v);
}

unsigned pref_get_uint(const char *section, const char *key, unsigned dflt) {
    std::string buf(PREF_VALUE_MAX + 1, '\0');
    if (!pref_get(pref_current, section, key, nullptr, buf.data(), PREF_VALUE_MAX + 1)) return dflt;
    const char *t = buf.c_str();
    while (*t == ' ') t++;
    if (*t < '0' || *t > '9') return dflt;
    unsigned long v = std::strtoul(t, nullptr, 10);
    if (v > UINT_MAX) return dflt;
    return static_cast<unsigned>(v);
}

int pref_set_int(const char *section, const char *key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return pref_set(pref_current, section, key, text);
}
