#include "engine/data/zip_archive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/data/file_services.h"
#include "engine/data/zip_crypto.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr int PASSWORD_MAX = 5291;
constexpr int DIR_MODE = 0775;
constexpr int FILE_MODE = 0666;
constexpr int EXEC_FILE_MODE = 0777;
constexpr unsigned long EXEC_BITS = 0x490000UL;   // u+x g+x o+x in the upper half
constexpr int MEM_LEVEL = 8;
constexpr int YEAR_BASE = 1900;

void say(bool quiet, int cls, const std::string &text) {
    if (quiet) return;
    out_class = static_cast<uint8_t>(cls);
    out_apply_class();
    out_text(text.c_str());
    out_newline();
}

int fail(bool quiet, int rc) { return quiet ? rc : error(rc); }

// CRC-32 of a whole file; 0 when it cannot be read.
unsigned long file_crc(const char *path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    unsigned long crc = crc32(0L, Z_NULL, 0);
    std::vector<unsigned char> buf(ZIP_COPY_BLOCK);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        crc = crc32(crc, buf.data(), static_cast<uInt>(n));
    }
    ::close(fd);
    return crc;
}

void file_time(const std::string &path, tm_zip *out) {
    std::memset(out, 0, sizeof *out);
    if (path == "-") return;
    std::string p = path.substr(0, ZIP_PATH_MAX);
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return;
    struct tm lt;
    if (!localtime_r(&st.st_mtime, &lt)) return;
    out->tm_sec = static_cast<uInt>(lt.tm_sec);
    out->tm_min = static_cast<uInt>(lt.tm_min);
    out->tm_hour = static_cast<uInt>(lt.tm_hour);
    out->tm_mday = static_cast<uInt>(lt.tm_mday);
    out->tm_mon = static_cast<uInt>(lt.tm_mon);
    out->tm_year = static_cast<uInt>(lt.tm_year + YEAR_BASE);
}

// Copies one file into the open member; false when a write failed (the
// member is then left open, as minizip cannot close a broken one).
bool copy_into(zipFile zf, const std::string &path, int fd, bool quiet, std::vector<unsigned char> *buf) {
    for (;;) {
        const ssize_t n = ::read(fd, buf->data(), buf->size());
        if (n < 0) {
            say(quiet, OUT_ERROR, "error reading " + path + " file; skipping");
            return true;
        }
        if (n == 0) return true;
        if (zipWriteInFileInZip(zf, buf->data(), static_cast<unsigned>(n)) < 0) {
            say(quiet, OUT_ERROR, "error in writing " + path + " in zip file");
            return false;
        }
    }
}

// Deflates (or stores), encrypts and writes one file into a raw member;
// the uncompressed size and CRC-32 come back for closing it.
bool copy_encrypted(zipFile zf, const std::string &path, int fd, const ZipJob *job, unsigned long crc, bool quiet,
                    std::vector<unsigned char> *buf, unsigned long *size, unsigned long *actual_crc) {
    ZipCrypto crypto(job->password.c_str());
    unsigned char head[ZIP_CRYPT_HEADER];
    crypto.make_header(head, static_cast<uint8_t>((crc >> 24) & 0xFFU));
    const auto put = [&](unsigned char *p, size_t n) {
        crypto.encrypt(p, n);
        if (n && zipWriteInFileInZip(zf, p, static_cast<unsigned>(n)) < 0) {
            say(quiet, OUT_ERROR, "error in writing " + path + " in zip file");
            return false;
        }
        return true;
    };
    if (zipWriteInFileInZip(zf, head, ZIP_CRYPT_HEADER) < 0) {
        say(quiet, OUT_ERROR, "error in writing " + path + " in zip file");
        return false;
    }
    *size = 0;
    *actual_crc = crc32(0L, Z_NULL, 0);
    z_stream zs = {};
    const bool deflating = job->level != 0;
    if (deflating && deflateInit2(&zs, job->level, Z_DEFLATED, -MAX_WBITS, MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<unsigned char> out(ZIP_COPY_BLOCK);
    bool ok = true, done = false;
    while (ok && !done) {
        ssize_t n = ::read(fd, buf->data(), buf->size());
        if (n < 0) {
            say(quiet, OUT_ERROR, "error reading " + path + " file; skipping");
            n = 0;
        }
        done = n == 0;
        *size += static_cast<unsigned long>(n);
        *actual_crc = crc32(*actual_crc, buf->data(), static_cast<uInt>(n));
        if (!deflating) {
            ok = put(buf->data(), static_cast<size_t>(n));
            continue;
        }
        zs.next_in = buf->data();
        zs.avail_in = static_cast<uInt>(n);
        int zr;
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            zr = deflate(&zs, done ? Z_FINISH : Z_NO_FLUSH);
            ok = put(out.data(), out.size() - zs.avail_out);
        } while (ok && (zs.avail_out == 0 || (done && zr != Z_STREAM_END)));
    }
    if (deflating) deflateEnd(&zs);
    return ok;
}

// A member name that would leave the target folder: absolute, a drive
// letter, or a ".." component (either slash counts as a separator).
bool unsafe_name(const std::string &name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// True when a folder on the way to name (not the name itself) is a
// symbolic link: writing through it could land outside the target folder.
bool through_link(const std::string &name) {
    size_t at = 0;
    while ((at = name.find_first_of("/\\", at)) != std::string::npos) {
        struct stat st;
        if (::lstat(name.substr(0, at).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
        ++at;
    }
    return false;
}

bool is_link(const std::string &name) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Folders along name's folder part, from the first.
void make_parents(const std::string &name) {
    const size_t last = name.find_last_of('/');
    if (last == std::string::npos) return;
    if (::mkdir(name.substr(0, last).c_str(), DIR_MODE) == 0) return;
    size_t at = 0;
    while ((at = name.find('/', at + 1)) != std::string::npos && at <= last) {
        if (::mkdir(name.substr(0, at).c_str(), DIR_MODE) != 0 && errno != EEXIST) return;
    }
}

int open_target(const std::string &name, unsigned long attrs) {
    const mode_t mode = (attrs & EXEC_BITS) ? EXEC_FILE_MODE : FILE_MODE;
    const int flags = O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(name.c_str(), flags, mode);
    if (fd < 0 && name.find('/') != std::string::npos) {
        make_parents(name);
        if (!through_link(name)) fd = ::open(name.c_str(), flags, mode);
    }
    return fd;
}

void set_times(const std::string &name, const tm_unz &d) {
    struct tm t = {};
    t.tm_sec = static_cast<int>(d.tm_sec);
    t.tm_min = static_cast<int>(d.tm_min);
    t.tm_hour = static_cast<int>(d.tm_hour);
    t.tm_mday = static_cast<int>(d.tm_mday);
    t.tm_mon = static_cast<int>(d.tm_mon);
    t.tm_year = static_cast<int>(d.tm_year > YEAR_BASE ? d.tm_year - YEAR_BASE : d.tm_year);
    t.tm_isdst = -1;
    const time_t when = std::mktime(&t);
    if (when == static_cast<time_t>(-1)) return;
    struct utimbuf ut = {when, when};
    ::utime(name.c_str(), &ut);
}

// The bytes of the current member. Encrypted members are decrypted here
// (see zip_crypto.h) from minizip's raw stream and inflated with zlib.
class MemberReader {
public:
    MemberReader(unzFile uf, const unz_file_info &info, const ZipJob *job)
        : uf_(uf), info_(info), crypto_(job->has_password ? job->password.c_str() : "") {}
    MemberReader(const MemberReader &) = delete;
    MemberReader &operator=(const MemberReader &) = delete;
    ~MemberReader() {
        if (inflating_) inflateEnd(&zs_);
        if (open_) unzCloseCurrentFile(uf_);
    }
    // false when the member cannot be read with the password given.
    bool open() {
        encrypted_ = (info_.flag & 1U) != 0;
        if (!encrypted_) {
            open_ = unzOpenCurrentFilePassword(uf_, nullptr) == UNZ_OK;
            return open_;
        }
        int method = 0, level = 0;
        if (unzOpenCurrentFile2(uf_, &method, &level, 1) != UNZ_OK) return false;
        open_ = true;
        if (method != 0 && method != Z_DEFLATED) return false;
        unsigned char head[ZIP_CRYPT_HEADER];
        if (unzReadCurrentFile(uf_, head, ZIP_CRYPT_HEADER) != ZIP_CRYPT_HEADER) return false;
        crypto_.decrypt(head, ZIP_CRYPT_HEADER);
        const unsigned check = (info_.flag & 8U) ? (info_.dosDate >> 8) & 0xFFU : (info_.crc >> 24) & 0xFFU;
        if (head[ZIP_CRYPT_HEADER - 1] != check) return false;
        if (method == Z_DEFLATED) {
            if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK) return false;
            inflating_ = true;
        }
        crc_ = crc32(0L, Z_NULL, 0);
        return true;
    }
    // Bytes read (0 at the end), or -1 for damaged or undecipherable data.
    int read(unsigned char *out, int size) {
        if (!encrypted_) return unzReadCurrentFile(uf_, out, static_cast<unsigned>(size));
        int n;
        if (!inflating_) {
            n = unzReadCurrentFile(uf_, out, static_cast<unsigned>(size));
            if (n < 0) return -1;
            crypto_.decrypt(out, static_cast<size_t>(n));
        } else {
            zs_.next_out = out;
            zs_.avail_out = static_cast<uInt>(size);
            while (zs_.avail_out > 0 && !ended_) {
                if (zs_.avail_in == 0) {
                    const int got = unzReadCurrentFile(uf_, in_, sizeof in_);
                    if (got < 0) return -1;
                    if (got == 0) return -1;   // the deflate stream was cut short
                    crypto_.decrypt(in_, static_cast<size_t>(got));
                    zs_.next_in = in_;
                    zs_.avail_in = static_cast<uInt>(got);
                }
                const int zr = inflate(&zs_, Z_NO_FLUSH);
                if (zr == Z_STREAM_END) ended_ = true;
                else if (zr != Z_OK) return -1;
            }
            n = size - static_cast<int>(zs_.avail_out);
        }
        crc_ = crc32(crc_, out, static_cast<uInt>(n));
        if (n == 0 && crc_ != info_.crc) return -1;
        return n;
    }

private:
    unzFile uf_;
    const unz_file_info &info_;
    ZipCrypto crypto_;
    bool open_ = false, encrypted_ = false, inflating_ = false, ended_ = false;
    z_stream zs_ = {};
    unsigned long crc_ = 0;
    unsigned char in_[ZIP_COPY_BLOCK];
};

int extract_current(unzFile uf, const ZipJob *job, bool quiet) {
    unz_file_info info;
    char name_buf[ZIP_MEMBER_NAME_MAX + 1] = {};
    if (unzGetCurrentFileInfo(uf, &info, name_buf, ZIP_MEMBER_NAME_MAX, nullptr, 0, nullptr, 0) != UNZ_OK) {
        if (!quiet) {
            say(quiet, OUT_ERROR, "error getting file information");
            file_error_report(601, name_buf);
        }
        return 601;
    }
    const std::string name = name_buf;
    if (unsafe_name(name) || through_link(name)) {
        say(quiet, OUT_TEXT, "    skipping \"" + name + "\": it would be written outside the current directory");
        return 0;
    }
    if (name.back() == '/' || name.back() == '\\') {
        std::string dir = name.substr(0, name.size() - 1);
        if (::mkdir(dir.c_str(), DIR_MODE) != 0 && errno == ENOENT) {
            make_parents(name);
        }
        return 0;
    }
    MemberReader reader(uf, info, job);
    if (!reader.open()) {
        if (!quiet) {
            say(quiet, OUT_TEXT, "    error unzipping file: " + name);
            if (job->has_password) say(quiet, OUT_TEXT, "    password may be incorrect");
        }
        return fail(quiet, 603);
    }
    if (!job->overwrite && (::access(name.c_str(), F_OK) == 0 || is_link(name))) {
        say(quiet, OUT_TEXT, "    can't overwrite \"" + name + "\"; skipping");
        return 0;
    }
    ::unlink(name.c_str());
    const int fd = open_target(name, info.external_fa);
    if (fd < 0) {
        if (!quiet) file_error_report(693, name.c_str());
        return 603;
    }
    say(quiet, OUT_TEXT, "    inflating: " + name);
    std::vector<unsigned char> buf(ZIP_COPY_BLOCK);
    int rc = 0;
    for (;;) {
        const int n = reader.read(buf.data(), static_cast<int>(buf.size()));
        if (n < 0) {
            if (!quiet) {
                file_error_report(692, name.c_str());
                say(quiet, OUT_ERROR, "error may be caused by incorrect password");
            }
            rc = 692;
            break;
        }
        if (n == 0) break;
        if (::write(fd, buf.data(), static_cast<size_t>(n)) != n) {
            if (!quiet) file_error_report(693, name.c_str());
            rc = 693;
            break;
        }
    }
    ::close(fd);
    if (rc) return rc;
    set_times(name, info.tmu_date);
    return 0;
}

}  // namespace

int zip_job_init(ZipJob *job) {
    if (!job) return ZIP_JOB_MISSING;
    *job = ZipJob{};
    return 0;
}

int zip_job_free(ZipJob *job) {
    if (job) *job = ZipJob{};
    return 0;
}

int zip_job_set_archive(ZipJob *job, const char *path) {
    if (!job || !path) return ZIP_JOB_MISSING;
    job->archive = path;
    job->has_archive = true;
    return 0;
}

int zip_job_set_password(ZipJob *job, const char *password) {
    if (!job || !password) return ZIP_JOB_MISSING;
    job->password = password;
    job->has_password = true;
    return 0;
}

int zip_job_set_overwrite(ZipJob *job, int n) {
    if (!job) return ZIP_JOB_MISSING;
    job->overwrite = n > 0 ? 1 : 0;
    return 0;
}

int zip_job_set_level(ZipJob *job, int n) {
    if (!job) return ZIP_JOB_MISSING;
    job->level = n >= 0 && n <= 9 ? n : ZIP_LEVEL_DEFAULT;
    return 0;
}

int zip_job_add_file(ZipJob *job, const char *path) {
    if (!job || !path) return ZIP_JOB_MISSING;
    job->files.emplace_back(path);
    return 0;
}

int zip_job_add_dir(ZipJob *job, const char *folder) {
    if (!job || !folder) return ZIP_JOB_MISSING;
    struct stat st;
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return ZIP_JOB_MISSING;
    DirScan scan;
    if (dir_open(&scan, folder) != 0) return 601;
    DirEntry e;
    int rc = 0;
    while (rc == 0 && dir_next(&scan, -1, &e) == 0) {
        const std::string path = std::string(folder) + "/" + e.name;
        if (path.size() > ZIP_PATH_MAX) continue;
        if (e.kind == DIRENT_DIR) rc = zip_job_add_dir(job, path.c_str());
        else rc = zip_job_add_file(job, path.c_str());
    }
    dir_close(&scan);
    return rc;
}

int zip_job_add_path(ZipJob *job, const char *path) {
    if (!job || !path) return ZIP_JOB_MISSING;
    struct stat st;
    if (::stat(path, &st) != 0) return 601;
    if (S_ISDIR(st.st_mode)) return zip_job_add_dir(job, path);
    return zip_job_add_file(job, path);
}

int zip_job_write(ZipJob *job, bool quiet) {
    if (!job || !job->has_archive) return ZIP_JOB_MISSING;
    zipFile zf = zipOpen(job->archive.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return fail(quiet, 691);
    std::vector<unsigned char> buf(ZIP_COPY_BLOCK);
    int rc = 0;
    for (auto it = job->files.rbegin(); it != job->files.rend() && rc == 0; ++it) {
        const std::string &path = *it;
        std::string stored = path;
        if (!stored.empty() && stored[0] == '/') stored.erase(0, 1);
        zip_fileinfo zi = {};
        file_time(path, &zi.tmz_date);
        say(quiet, OUT_TEXT, "    adding: " + stored);
        const bool secret = job->has_password;
        const unsigned long crc = secret ? file_crc(path.c_str()) : 0;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            say(quiet, OUT_ERROR, "error reading " + path + " file; skipping");
            continue;
        }
        // An encrypted member is compressed and encrypted here and handed to
        // minizip raw, with the encryption bit in its flags.
        const int method = job->level ? Z_DEFLATED : 0;
        if (zipOpenNewFileInZip4(zf, stored.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, method, job->level,
                                 secret ? 1 : 0, -MAX_WBITS, MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                 secret ? 1 : 0) != ZIP_OK) {
            ::close(fd);
            say(quiet, OUT_ERROR, "error writing " + path + " to zip file; skipping");
            rc = 691;
            break;
        }
        unsigned long size = 0, actual_crc = 0;
        const bool ok = secret ? copy_encrypted(zf, path, fd, job, crc, quiet, &buf, &size, &actual_crc)
                               : copy_into(zf, path, fd, quiet, &buf);
        ::close(fd);
        const int closed = !ok ? ZIP_OK : secret ? zipCloseFileInZipRaw(zf, size, actual_crc) : zipCloseFileInZip(zf);
        if (closed != ZIP_OK) say(quiet, OUT_ERROR, "error while closing " + path + " in zip file");
    }
    if (zipClose(zf, nullptr) != ZIP_OK) say(quiet, OUT_ERROR, "error while closing " + job->archive);
    return rc;
}

int zip_job_unzip(ZipJob *job, const char *member, bool quiet) {
    if (!job || !job->has_archive) return ZIP_JOB_MISSING;
    unzFile uf = unzOpen(job->archive.c_str());
    if (!uf) uf = unzOpen((job->archive + ".zip").c_str());
    if (!uf) {
        if (!quiet) {
            say(quiet, OUT_ERROR, "cannot open " + job->archive + " or " + job->archive + ".zip");
            error(601);
        }
        return 601;
    }
    int rc = 0;
    if (member) {
        if (unzLocateFile(uf, member, 1) != UNZ_OK) {
            say(quiet, OUT_ERROR, std::string("file ") + member + " was not found in the zip file");
            rc = 691;
        } else if (extract_current(uf, job, quiet) != 0) {
            rc = 691;
        }
    } else {
        unz_global_info gi;
        if (unzGetGlobalInfo(uf, &gi) != UNZ_OK) {
            rc = -1;
        } else {
            for (uLong i = 0; i < gi.number_entry; ++i) {
                if ((rc = extract_current(uf, job, quiet)) != 0) break;
                if (i + 1 < gi.number_entry && unzGoToNextFile(uf) != UNZ_OK) break;
            }
        }
        if (rc < 0) rc = fail(quiet, 691);
    }
    unzClose(uf);
    return rc;
}

namespace {

struct ZipCommand {
    ZipJob job;
    ~ZipCommand() { zip_job_free(&job); }
};

// password(), overwrite and (for _zipfile) level() from the options.
int read_options(ZipJob *job, bool with_level) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    std::vector<char> pw(PASSWORD_MAX + 1);
    opt_text(&cmd_tok, rec, "password", 1, pw.data(), static_cast<int>(pw.size()));
    if (pw[0]) zip_job_set_password(job, pw.data());
    zip_job_set_overwrite(job, opt_switch(&cmd_tok, rec, "overwrite", 1, 0));
    int level = ZIP_LEVEL_DEFAULT;
    if (with_level) level = opt_int(&cmd_tok, rec, "level", 1, ZIP_LEVEL_DEFAULT);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (level < 1 || level > 9) return err_line("level option must be in range [1..9]", 198);
    zip_job_set_level(job, level);
    return 0;
}

bool at_options() {
    const char *p = tok_peek_nonblank(&cmd_tok);
    return !p || *p == '\0' || *p == ',';
}

}  // namespace

int zipfile_cmd(int /*mode*/) {
    ZipCommand c;
    zip_job_init(&c.job);
    std::vector<char> name(TOK_FILENAME_MAX + 1);
    if (int rc = tok_get_filename(&cmd_tok, name.data())) return error(rc);
    zip_job_set_archive(&c.job, name.data());
    int added = 0;
    while (!at_options()) {
        if (tok_get_filename(&cmd_tok, name.data()) != 0) break;
        ++added;
        if (zip_job_add_path(&c.job, name.data()) != 0)
            err_line((std::string("error adding ") + name.data() + " to zip file").c_str());
    }
    if (added == 0) return err_line("specify at least one file or folder to include in the zip file", 198);
    if (int rc = read_options(&c.job, true)) return rc;
    if (file_exists(c.job.archive.c_str()) && !c.job.overwrite)
        return err_line("can't overwrite existing file without specifying overwrite option", 602);
    if (int rc = zip_job_write(&c.job, false)) {
        err_line("could not perform zip");
        return rc;
    }
    say(false, OUT_TEXT, "successfully zipped " + c.job.archive);
    return 0;
}

int unzipfile_cmd(int /*mode*/) {
    ZipCommand c;
    zip_job_init(&c.job);
    std::vector<char> name(TOK_FILENAME_MAX + 1);
    if (int rc = tok_get_filename(&cmd_tok, name.data())) return error(rc);
    zip_job_set_archive(&c.job, name.data());
    std::string member;
    bool one = false;
    if (!at_options()) {
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        if (tok_get_filename(&cmd_tok, name.data()) == 0) {
            member = name.data();
            one = true;
        } else {
            tok_restore_pos(&cmd_tok, &pos);
        }
    }
    if (int rc = read_options(&c.job, false)) return rc;
    const int rc = zip_job_unzip(&c.job, one ? member.c_str() : nullptr, false);
    if (rc != 0) {
        err_line("could not perform unzip");
        return rc;
    }
    say(false, OUT_TEXT, "successfully unzipped " + c.job.archive + " to current directory");
    return 0;
}
