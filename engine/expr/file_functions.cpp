// File functions of expressions: fileread, filewrite, fileexists and
// filereaderror. A whole file becomes one binary value and back; failures
// are reported in the result ("fileread() error <rc>" or -rc), never
// printed. Sizes are 64-bit and checked against the largest value a string
// can hold, so a larger file is refused rather than overflowed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/strl.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/string_family.h"
#include "engine/system/paths.h"

namespace {

constexpr size_t kNameMax = 5286;      // bytes of a file name read
constexpr size_t kChunk = 16384;       // bytes per read or write call
constexpr int kRcNotFound = 601;
constexpr int kRcExists = 602;
constexpr int kRcCannotOpen = 603;
constexpr int kRcIo = 691;
constexpr char kReadError[] = "fileread() error ";
constexpr size_t kReadErrorLen = sizeof kReadError - 1;
constexpr size_t kErrorDigits = 6;

// Surrounding double quotes stripped, "~" expanded.
std::string file_name(const StrValue *v) {
    std::string_view s = strfn_view(v);
    s = s.substr(0, std::min(s.size(), s.find('\0')));
    s = s.substr(0, std::min(s.size(), kNameMax));
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    std::string name(s);
    name.resize(kNameMax + 1);
    path_expand_tilde_sized(name.data(), name.size(), 1);
    name.resize(std::strlen(name.c_str()));
    return name;
}

int open_rc(int err, bool writing) {
    if (writing && err == EEXIST) return kRcExists;
    if (!writing && (err == ENOENT || err == ENOTDIR)) return kRcNotFound;
    return kRcCannotOpen;
}

StrValue *read_error(int rc) {
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%s%d", kReadError, rc);
    return strfn_make(STRVAL_KIND_TEXT, buf, n);
}

// NULL only when memory is short.
StrValue *file_read(const std::string &name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return read_error(open_rc(errno, false));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return read_error(kRcIo);
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return read_error(kRcIo);
    if (size == 0) return strtemp_empty();
    // A string holds at most STRVAL_LEN_MAX bytes: a larger file is refused.
    if (static_cast<uint64_t>(size) > static_cast<uint64_t>(STRVAL_LEN_MAX)) return read_error(kRcIo);
    GSO *g = gso_new(STRVAL_KIND_BINARY, static_cast<int>(size), nullptr);
    if (g == nullptr) return nullptr;
    unsigned char *d = gso_data(g);
    uint64_t done = 0;
    while (done < static_cast<uint64_t>(size)) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, static_cast<uint64_t>(size) - done));
        ssize_t got = ::read(fd, d + done, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<uint64_t>(got);
    }
    if (done != static_cast<uint64_t>(size)) {
        // The file shrank or the read failed: report it, never half a file.
        gso_free(g);
        return read_error(kRcIo);
    }
    return reinterpret_cast<StrValue *>(g);
}

double file_write(const std::string &name, const StrValue *s, double mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == 1)
        flags |= O_TRUNC;
    else if (mode == 2)
        flags |= O_APPEND;
    else
        flags |= O_EXCL;
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return -open_rc(errno, true);
    std::string_view v = strfn_view(s);
    if (strval_kind(s) != STRVAL_KIND_BINARY) v = v.substr(0, std::min(v.size(), v.find('\0')));
    size_t done = 0;
    bool failed = false;
    while (done < v.size()) {
        ssize_t put = ::write(fd, v.data() + done, std::min(kChunk, v.size() - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            failed = true;
            break;
        }
        done += static_cast<size_t>(put);
    }
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    if (::close(fd) != 0) failed = true;
    // A failed transfer is a failure, not a short success.
    if (failed || pos < 0) return -kRcIo;
    return static_cast<double>(pos);
}

double file_exists(const StrValue *v) {
    std::string_view s = strfn_view(v);
    std::string name(s.substr(0, std::min({s.size(), s.find('\0'), kNameMax})));
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

double read_error_code(const StrValue *v) {
    std::string_view s = strfn_view(v);
    if (s.size() <= kReadErrorLen || s.compare(0, kReadErrorLen, kReadError) != 0) return 0;
    int rc = 0;
    size_t i = kReadErrorLen;
    for (size_t k = 0; k < kErrorDigits && i < s.size() && s[i] >= '0' && s[i] <= '9'; ++k, ++i)
        rc = rc * 10 + (s[i] - '0');
    return rc;
}

}  // namespace

bool filefn_has(int op) {
    return op == EXOP_FN_fileread || op == EXOP_FILEWRITE_2 || op == EXOP_FILEWRITE_3 || op == EXOP_FN_fileexists ||
           op == EXOP_FN_filereaderror;
}

void filefn_step(ExprFrame &f, int op, int &) {
    int ns = op == EXOP_FILEWRITE_2 || op == EXOP_FILEWRITE_3 ? 2 : 1;
    int nn = op == EXOP_FILEWRITE_3 ? 1 : 0;
    if (!f.need_str(ns) || !f.need(nn)) return;
    StrValue *a = strfn_pop(f);
    StrValue *b = ns == 2 ? strfn_pop(f) : nullptr;
    double mode = nn ? f.num[--f.nn] : 0;
    if (op == EXOP_FN_fileread) {
        StrValue *r = file_read(file_name(a));
        strtemp_free(a);
        f.push_str(r);
        return;
    }
    double x = op == EXOP_FN_fileexists      ? file_exists(a)
               : op == EXOP_FN_filereaderror ? read_error_code(a)
                                             : file_write(file_name(a), b, mode);
    strtemp_free(a);
    if (b) strtemp_free(b);
    f.push(x);
}
