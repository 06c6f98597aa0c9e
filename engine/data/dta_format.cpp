#include "engine/data/dta_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"

namespace {

constexpr char TAG_FILE[] = "<kelvo_dta>";
constexpr char TAG_FILE_END[] = "</kelvo_dta>";

// Turns the stream's own messages off for the duration of a primitive.
struct Mute {
    DataFile *f;
    int old;
    explicit Mute(DataFile *file) : f(file), old(dfile_set_noisy(file, 0)) {}
    ~Mute() { dfile_set_noisy(f, old); }
};

void para(const char *const *lines, int n)
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p 4 4 2}\n");
    for (int i = 0; i < n; ++i) out_tagl(lines[i]);
    out_tagl("{p_end}\n");
}

int msg_ended_early()
{
    err_line(".dta file corrupt");
    const char *l[] = {"The file unexpectedly ended before it should have.\n"};
    para(l, 1);
    return 612;
}

int msg_write_failed()
{
    err_line("I/O error writing .dta file");
    const char *l[] = {"Usually such I/O errors are caused by the\n", "disk or file system being full.\n"};
    para(l, 2);
    return 693;
}

int msg_read_failed(int code)
{
    err_line(".dta file corrupt");
    err_line("unexpected file read error");
    error(code);
    return code;
}

int msg_marker(const char *tag)
{
    err_line(".dta file corrupt");
    out_tagl("{p 4 4 2}\n");
    out_tagl("The marker\n");
    out_tagl("{bf}");
    out_text(tag);
    out_tagl("{rm}\n");
    out_tagl("was not found in the file where it was expected to be.\n");
    out_tagl("This means that the file was written incorrectly or\n");
    out_tagl("that the file has subsequently become damaged.\n");
    out_tagl("{p_end}\n");
    return 688;
}

int msg_either_marker(const char *t1, const char *t2)
{
    err_line(".dta file corrupt");
    out_tagl("{p 4 4 2}\n");
    out_tagl("One of the markers\n");
    out_tagl("{bf}");
    out_text(t1);
    out_tagl("{rm} or {bf}");
    out_text(t2);
    out_tagl("{rm}\n");
    out_tagl("was not found in the file where it was expected to be.\n");
    out_tagl("This means that the file was written incorrectly or\n");
    out_tagl("that the file has subsequently become damaged.\n");
    out_tagl("{p_end}\n");
    return 688;
}

int msg_invalid_header(const char *path, bool add_688)
{
    err_line(".dta file is corrupt");
    out_tagl("{p 4 4 2}\n");
    out_tagl("File\n");
    out_tagl(" {bf}");
    out_text(path);
    out_tagl(" {rm}\n");
    out_tagl("has an invalid header.\n");
    out_tagl("Either it was written incorrectly or\n");
    out_tagl("the file became corrupted subsequently.\n");
    out_tagl("{p_end}\n");
    if (add_688) error(688);
    return 688;
}

int msg_too_modern(const char *path)
{
    err_line(".dta too modern");
    out_tagl("{p 4 4 2}\n");
    out_tagl("File {bf}");
    out_text(path);
    out_tagl("{rm}\n");
    out_tagl("is from a more recent version of Kelvo.\n");
    out_tagl("Type {kelvo \"update query\"} to determine whether\n");
    out_tagl("a free update of Kelvo is available, and browse\n");
    out_tagl("{browse \"https://www.kelvo.org\":https://www.kelvo.org}");
    out_tagl(" to determine if a \n");
    out_tagl("new version is available.\n");
    out_tagl("{p_end}\n");
    return 610;
}

int read_code(int64_t r, int64_t want)
{
    if (r == want) return 0;
    if (r >= 0) return msg_ended_early();
    if (-r == 612) return msg_ended_early();
    return msg_read_failed(static_cast<int>(-r));
}

uint32_t get_u32(const unsigned char *p, bool msf)
{
    return msf ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
               : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
}

constexpr const char *MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool dta_needs_swap(const DtaHeader *h)
{
    return h->byte_order == DTA_BYTE_MSF;
}

void dta_trace(const char *tag)
{
    if (!debug) return;
    out_class = OUT_TEXT;
    out_apply_class();
    out_text(tag);
    out_newline();
}

void dta_corrupt_message(const char *line1, const char *line2)
{
    err_line(".dta file corrupt");
    out_tagl("{p 4 4 2}\n");
    if (line1) out_tagl(line1);
    if (line2) out_tagl(line2);
    out_tagl("{p_end}\n");
}

// --- primitives -----------------------------------------------------------

int dta_write_bytes(DataFile *f, const void *buf, int64_t len)
{
    Mute m(f);
    int64_t r = dfile_write(f, buf, len);
    if (len > 0 && r != len) return msg_write_failed();
    return 0;
}

int dta_write_tag(DataFile *f, const char *text)
{
    return dta_write_bytes(f, text, static_cast<int64_t>(std::strlen(text)));
}

int dta_write_str1(DataFile *f, const char *text)
{
    size_t n = std::strlen(text);
    if (n > 255) return error(9);
    unsigned char b = static_cast<unsigned char>(n);
    int rc = dta_write_bytes(f, &b, 1);
    return rc ? rc : dta_write_bytes(f, text, static_cast<int64_t>(n));
}

int dta_write_str2(DataFile *f, const char *text)
{
    size_t n = std::strlen(text);
    if (n > 65535) return error(9);
    unsigned char b[2] = {static_cast<unsigned char>(n & 0xff), static_cast<unsigned char>(n >> 8)};
    int rc = dta_write_bytes(f, b, 2);
    return rc ? rc : dta_write_bytes(f, text, static_cast<int64_t>(n));
}

int dta_write_u64(DataFile *f, int64_t value)
{
    unsigned char b[8];
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    return dta_write_bytes(f, b, 8);
}

int dta_write_i16(DataFile *f, int v)
{
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>((v >> 8) & 0xff)};
    return dta_write_bytes(f, b, 2);
}

int dta_write_i32(DataFile *f, int32_t v)
{
    unsigned char b[4];
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    return dta_write_bytes(f, b, 4);
}

int dta_read_bytes(DataFile *f, void *buf, int64_t len)
{
    if (len <= 0) return 0;
    Mute m(f);
    return read_code(dfile_read(f, buf, len), len);
}

int dta_expect_tag(DataFile *f, const char *text)
{
    char buf[64];
    int64_t n = static_cast<int64_t>(std::strlen(text));
    if (n >= static_cast<int64_t>(sizeof buf)) return error(9);
    Mute m(f);
    int64_t r = dfile_read(f, buf, n);
    if (r < 0 && r != -612) return msg_read_failed(static_cast<int>(-r));
    if (r != n || std::memcmp(buf, text, static_cast<size_t>(n)) != 0) return msg_marker(text);
    return 0;
}

int dta_expect_either_tag(DataFile *f, const char *text1, const char *text2)
{
    char buf[64];
    int64_t n1 = static_cast<int64_t>(std::strlen(text1));
    int64_t n2 = static_cast<int64_t>(std::strlen(text2));
    if (n2 >= static_cast<int64_t>(sizeof buf) || n1 > n2) return -error(9);
    Mute m(f);
    int64_t r = dfile_read(f, buf, n1);
    if (r < 0) return -msg_read_failed(static_cast<int>(-r));
    if (r == n1 && std::memcmp(buf, text1, static_cast<size_t>(n1)) == 0) return 1;
    if (r == n1) {
        int64_t r2 = dfile_read(f, buf + n1, n2 - n1);
        if (r2 < 0) return -msg_read_failed(static_cast<int>(-r2));
        if (r2 == n2 - n1 && std::memcmp(buf, text2, static_cast<size_t>(n2)) == 0) return 2;
    }
    return -msg_either_marker(text1, text2);
}

static int too_long_string(int size, int found)
{
    err_line(".dta file corrupt");
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%d\n", size - 1);
    std::snprintf(b, sizeof b, "%d\n", found);
    out_tagl("{p 4 4 2}\n");
    out_tagl("Expected to read character string of up to\n");
    out_tagl(a);
    out_tagl(" bytes were\n");
    out_tagl(b);
    out_tagl(" found.\n");
    out_tagl("{p_end}\n");
    return 612;
}

namespace {

// n bytes of text and a terminator into buf (size bytes); a text that does
// not fit is the file's fault.
int read_counted_text(DataFile *f, char *buf, int size, int n)
{
    if (n >= size) return too_long_string(size, n);
    if (int rc = dta_read_bytes(f, buf, n)) return rc;
    buf[n] = '\0';
    return 0;
}

}  // namespace

int dta_read_str1(DataFile *f, char *buf, int size)
{
    unsigned char b;
    int rc = dta_read_bytes(f, &b, 1);
    if (rc) return rc;
    return read_counted_text(f, buf, size, b);
}

int dta_read_str2(DataFile *f, char *buf, int size, int byte_order)
{
    unsigned char b[2];
    int rc = dta_read_bytes(f, b, 2);
    if (rc) return rc;
    int n = byte_order == DTA_BYTE_MSF ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
    return read_counted_text(f, buf, size, n);
}

int dta_read_u64(DataFile *f, int64_t *out, int byte_order, int is_count)
{
    unsigned char b[8];
    int rc = dta_read_bytes(f, b, 8);
    if (rc) return rc;
    bool msf = byte_order == DTA_BYTE_MSF;
    uint32_t hi = msf ? get_u32(b, true) : get_u32(b + 4, false);
    uint32_t lo = msf ? get_u32(b + 4, true) : get_u32(b, false);
    if (hi != 0 || lo > static_cast<uint32_t>(DTA_MAX_OBS)) {
        if (is_count) {
            err_line("too many observations");
            out_tagl("{p 4 4 2}\n");
            out_tagl("Dataset contains more than\n");
            out_tagl("2 gigaobs (billion observations)\n");
            out_tagl(".\n");
            out_tagl("{p_end}\n");
            return 1001;
        }
        dta_corrupt_message("Dataset contains observation cross reference.\n", nullptr);
        return 688;
    }
    *out = lo;
    return 0;
}

int dta_read_i32(DataFile *f, const DtaHeader *h, int32_t *out)
{
    unsigned char b[4];
    int rc = dta_read_bytes(f, b, 4);
    if (rc) return rc;
    *out = static_cast<int32_t>(get_u32(b, dta_needs_swap(h)));
    return 0;
}

int dta_read_i16(DataFile *f, const DtaHeader *h, int16_t *out)
{
    unsigned char b[2];
    int rc = dta_read_bytes(f, b, 2);
    if (rc) return rc;
    *out = static_cast<int16_t>(dta_needs_swap(h) ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]));
    return 0;
}

int dtatell(DataFile *f, int64_t *out)
{
    int64_t p = dfile_tell(f);
    if (p < 0 || f->error) {
        error(691);
        err_line("    This error happened on dtatell().");
        return 691;
    }
    *out = p;
    return 0;
}

static int msg_position(const char *what);

int dta_expect_pos(DataFile *f, int64_t position, const char *what)
{
    int64_t here;
    int rc = dtatell(f, &here);
    if (rc) return rc;
    if (here == position) return 0;
    return msg_position(what);
}

static int msg_position(const char *what)
{
    err_line(".dta file corrupt");
    out_tagl("{p 4 4 2}\n");
    out_tagl("The file does not record\n");
    out_text(what);
    out_tagl(" where expected.\n");
    out_tagl("Either the file was written incorrectly in the\n");
    out_tagl("first place or the file has become corrupted.\n");
    out_tagl("{p_end}\n");
    return 612;
}

int dta_seek(DataFile *f, int64_t offset, int whence)
{
    Mute m(f);
    if (dfile_seek(f, offset, whence) < 0) {
        // A seek flushes pending output: a failed write shows up here.
        if (f->error == 693) return msg_write_failed();
        err_line(".dta file is corrupt");
        const char *l[] = {"Pieces in the file are not where\n", "they are expected to be.\n"};
        para(l, 2);
        return 688;
    }
    return 0;
}

int dta_skip(DataFile *f, int64_t count, int64_t width)
{
    if (count < 0 || width < 0 || (width > 0 && count > INT64_MAX / 4 / width))
        return msg_ended_early();
    Mute m(f);
    if (dfile_seek(f, count * width, 1) < 0) return msg_ended_early();
    return 0;
}

int64_t dta_write_raw(DataFile *f, const void *buf, int64_t len)
{
    Mute m(f);
    return dfile_write(f, buf, len);
}

int64_t dta_read_raw(DataFile *f, void *buf, int64_t len)
{
    Mute m(f);
    return dfile_read(f, buf, len);
}

int64_t dta_bytes_left(DataFile *f)
{
    struct stat st;
    if (f->error || ::fstat(f->fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size) - dfile_tell(f);
}

int dta_ended_early() { return msg_ended_early(); }

// --- old-format checks ----------------------------------------------------

int dta_check_old_text(const char *text, int width, const char *what)
{
    if (static_cast<int>(std::strlen(text)) <= width) return 0;
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p 0 4 2}\n");
    out_text(what);
    out_tagl("{break}\n\"");
    out_text(text);
    out_tagl("\"\n");
    out_tagl("too long for old .dta format\n");
    out_tagl("{p_end}\n");
    return 459;
}

int dta_check_old_name(const char *name, int width, const char *what)
{
    int rc = dta_check_old_text(name, width, what);
    if (rc) return rc;
    if (std::strcmp(name, "(e)") == 0) return 0;
    static constexpr char BAD[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    bool ok = std::strlen(name) <= 32 && name[0] != '\0' &&
              ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z') || name[0] == '_');
    for (const char *p = name; ok && *p; ++p)
        if (std::strchr(BAD, *p)) ok = false;
    if (ok) return 0;
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p 0 4 2}\n");
    out_text(what);
    out_tagl("{break}\n\"");
    out_text(name);
    out_tagl("\"\n");
    out_tagl("does not meet the restrictions of\n");
    out_tagl("old .dta format.\n");
    out_tagl("Probably it does not start\n");
    out_tagl("with an ASCII character.\n");
    out_tagl("{p_end}\n");
    return 459;
}

void dta_note_unicode(const char *text, const char *what, int plural)
{
    bool high = false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        if (*p >= 128) high = true;
    if (!high) return;
    out_class = OUT_TEXT;
    out_apply_class();
    out_tagl("{p 2 8 2}\n");
    out_tagl("note: ");
    out_text(what);
    out_tagl("{break}\n\"");
    out_text(text);
    out_tagl("\"\n");
    out_tagl(plural ? "contain" : "contains");
    out_tagl(" unicode and thus may not display well\n");
    out_tagl("in Kelvo 13.\n");
    out_tagl("{p_end}\n");
}

// --- section tags ----------------------------------------------------------

int dta_open_read(DataFile *f, const DtaHeader *h, int map_entry, const char *tag, bool check_pos)
{
    if (h->release >= 117 && check_pos) {
        int rc = dta_expect_pos(f, h->map[map_entry], tag);
        if (rc) return rc;
    }
    return h->release >= 116 ? dta_expect_tag(f, tag) : 0;
}

int dta_close_read(DataFile *f, const DtaHeader *h, const char *tag)
{
    return h->release >= 116 ? dta_expect_tag(f, tag) : 0;
}

int dta_open_write(DataFile *f, DtaHeader *h, int map_entry, const char *tag)
{
    if (h->release < 116) return 0;
    int64_t p;
    int rc = dtatell(f, &p);
    if (rc) return rc;
    h->map[map_entry] = p;
    return dta_write_tag(f, tag);
}

int dta_close_write(DataFile *f, const DtaHeader *h, const char *tag)
{
    return h->release >= 116 ? dta_write_tag(f, tag) : 0;
}

// --- header ------------------------------------------------------------------

void dta_header_reset(DtaHeader *h)
{
    h->file_type = 1;
    h->reserved = 0;
}

void dta_timestamp_now(char *buffer)
{
    std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    char tmp[64];
    std::snprintf(tmp, sizeof tmp, "%2d %s %5d %02d:%02d", tmv.tm_mday, MONTHS[tmv.tm_mon],
                  tmv.tm_year + 1900, tmv.tm_hour, tmv.tm_min);
    // "%5d" gives " 2026": the stamp reads "16 Dec 2026 14:52" once the
    // doubled blank is folded, 17 characters.
    char out[DTA_TIMESTAMP_SIZE];
    int j = 0;
    for (int i = 0; tmp[i] && j < DTA_TIMESTAMP_SIZE - 1; ++i) {
        if (tmp[i] == ' ' && j > 0 && out[j - 1] == ' ') continue;
        out[j++] = tmp[i];
    }
    out[j] = '\0';
    std::memcpy(buffer, out, static_cast<size_t>(j) + 1);
}

void dta_header_init(DtaHeader *h)
{
    std::memset(h, 0, sizeof *h);
    h->release = DTA_RELEASE_DEFAULT;
    h->byte_order = DTA_BYTE_LSF;
    h->file_type = 1;
    h->K = cur_K;
    h->N = cur_N;
    dta_timestamp_now(h->timestamp);
}

int dta_check_writable_release(int release)
{
    if (release >= DTA_RELEASE_MIN_WRITE && release <= 118) return 0;
    char buf[64];
    out_class = OUT_ERROR;
    out_apply_class();
    std::snprintf(buf, sizeof buf, "cannot write .dta format %d files", release);
    out_text(buf);
    out_newline();
    out_tagl("{p 4 4 2}\n");
    out_tagl("This release of Kelvo cannot write files\n");
    out_tagl(release > 118 ? "more modern than\n" : "older than\n");
    out_tagl(".dta format\n");
    out_tagl(release > 118 ? "118" : "115");
    out_tagl(", which corresponds to Kelvo\n");
    out_tagl("14");
    out_tagl(".\n");
    out_tagl("{p_end}\n");
    return 198;
}

int dta_read_header(DataFile *f, DtaHeader *h)
{
    std::memset(h->map, 0, sizeof h->map);
    h->label[0] = h->timestamp[0] = '\0';
    unsigned char b[16];
    {
        uint8_t q = out_quiet_level;
        out_quiet_level = QUIET_CAPTURE;
        int rc = dta_expect_tag(f, TAG_FILE);
        out_quiet_level = q;
        if (rc) {
            if (dta_seek(f, 0, 0)) return 688;
            return dta_read_old_header(f, h);
        }
    }
    int rc;
    if ((rc = dta_expect_tag(f, "<header>")) || (rc = dta_expect_tag(f, "<release>")) ||
        (rc = dta_read_bytes(f, b, 3)) || (rc = dta_expect_tag(f, "</release>")))
        return rc;
    int rel = 0;
    for (int i = 0; i < 3; ++i) {
        if (b[i] < '0' || b[i] > '9') return msg_invalid_header(f->path, false);
        rel = rel * 10 + (b[i] - '0');
    }
    if (rel < 116 || rel > 255) return msg_invalid_header(f->path, false);
    if (rel >= 119) return msg_too_modern(f->path);
    h->release = static_cast<uint8_t>(rel);
    if ((rc = dta_expect_tag(f, "<byteorder>")) || (rc = dta_read_bytes(f, b, 3)) ||
        (rc = dta_expect_tag(f, "</byteorder>")))
        return rc;
    if (std::memcmp(b, "MSF", 3) == 0) h->byte_order = DTA_BYTE_MSF;
    else if (std::memcmp(b, "LSF", 3) == 0) h->byte_order = DTA_BYTE_LSF;
    else return msg_invalid_header(f->path, true);
    int16_t k16;
    if ((rc = dta_expect_tag(f, "<K>")) || (rc = dta_read_i16(f, h, &k16)) ||
        (rc = dta_expect_tag(f, "</K>")))
        return rc;
    if (k16 < 0) return msg_invalid_header(f->path, false);
    h->K = k16;
    if ((rc = dta_expect_tag(f, "<N>"))) return rc;
    if (rel == 118) {
        int64_t n;
        if ((rc = dta_read_u64(f, &n, h->byte_order, 1))) return rc;
        h->N = static_cast<int32_t>(n);
    } else {
        int32_t n;
        if ((rc = dta_read_i32(f, h, &n))) return rc;
        if (n < 0 || n > DTA_MAX_OBS) return msg_invalid_header(f->path, false);
        h->N = n;
    }
    if ((rc = dta_expect_tag(f, "</N>")) || (rc = dta_expect_tag(f, "<label>"))) return rc;
    if (rel == 118) {
        if ((rc = dta_read_str2(f, h->label, DTA_LABEL_SIZE, h->byte_order))) return rc;
    } else {
        unsigned char n;
        if ((rc = dta_read_bytes(f, &n, 1))) return rc;
        if (n > DTA_OLD_LABEL_MAX) return error(9);
        if ((rc = dta_read_bytes(f, h->label, n))) return rc;
        h->label[n] = '\0';
    }
    if ((rc = dta_expect_tag(f, "</label>")) || (rc = dta_expect_tag(f, "<timestamp>"))) return rc;
    if ((rc = dta_read_str1(f, h->timestamp, DTA_TIMESTAMP_SIZE))) {
        if (rel != 118 && rc == 612) return 9;
        return rc;
    }
    if ((rc = dta_expect_tag(f, "</timestamp>")) || (rc = dta_expect_tag(f, "</header>"))) return rc;
    if (rel >= 117) {
        int64_t p;
        if ((rc = dtatell(f, &p))) return rc;
        if ((rc = dta_expect_tag(f, "<map>"))) return rc;
        for (int i = 0; i < DTA_MAP_ENTRIES; ++i) {
            unsigned char e[8];
            if ((rc = dta_read_bytes(f, e, 8))) return rc;
            bool msf = h->byte_order == DTA_BYTE_MSF;
            uint32_t hi = msf ? get_u32(e, true) : get_u32(e + 4, false);
            uint32_t lo = msf ? get_u32(e + 4, true) : get_u32(e, false);
            // Positions are 64-bit here, so large files are mapped in full;
            // only what no position can hold is refused.
            if (hi >= 0x80000000u) {
                err_line("file too big");
                const char *l[] = {"This .dta file is too large for 32-bit Kelvo to process.\n",
                                   "You need 64-bit Kelvo running on a 64-bit computer.\n"};
                para(l, 2);
                return 909;
            }
            h->map[i] = static_cast<int64_t>(uint64_t{hi} << 32 | lo);
        }
        if (h->map[DTA_MAP_MAP] != p) return msg_position("<map>");
        if ((rc = dta_expect_tag(f, "</map>"))) return rc;
    }
    return 0;
}

int dta_write_header(DataFile *f, DtaHeader *h, int use_dataset_label)
{
    int rc = dta_check_writable_release(h->release);
    if (rc) return rc;
    if (h->release != 118 && (h->N < 0 || h->N > DTA_MAX_OBS)) {
        err_line("too many observations for old-format .dta files");
        return 198;
    }
    if (h->release < 116) return dta_write_old_header(f, h, use_dataset_label) ? 693 : 0;
    std::memset(h->map, 0, sizeof h->map);
    char rel[8];
    if (std::snprintf(rel, sizeof rel, "%3d", h->release) != 3) return error(9);
    if (use_dataset_label) std::snprintf(h->label, sizeof h->label, "%s", dataset_label);
    if ((rc = dta_write_tag(f, TAG_FILE)) || (rc = dta_write_tag(f, "<header>")) ||
        (rc = dta_write_tag(f, "<release>")) || (rc = dta_write_tag(f, rel)) ||
        (rc = dta_write_tag(f, "</release>")) || (rc = dta_write_tag(f, "<byteorder>")) ||
        (rc = dta_write_tag(f, h->byte_order == DTA_BYTE_MSF ? "MSF" : "LSF")) ||
        (rc = dta_write_tag(f, "</byteorder>")) || (rc = dta_write_tag(f, "<K>")) ||
        (rc = dta_write_i16(f, h->K)) || (rc = dta_write_tag(f, "</K>")) ||
        (rc = dta_write_tag(f, "<N>")))
        return rc;
    rc = h->release == 118 ? dta_write_u64(f, h->N) : dta_write_i32(f, h->N);
    if (rc || (rc = dta_write_tag(f, "</N>"))) return rc;
    if (h->release == 118) {
        if ((rc = dta_write_tag(f, "<label>")) || (rc = dta_write_str2(f, h->label)) ||
            (rc = dta_write_tag(f, "</label>")))
            return rc;
    } else {
        size_t n = std::strlen(h->label);
        if (n > DTA_OLD_LABEL_MAX) {
            err_line("dataset label too long to be saved in old Kelvo format");
            return 459;
        }
        dta_note_unicode(h->label, "data label", 0);
        if ((rc = dta_write_tag(f, "<label>")) || (rc = dta_write_str1(f, h->label)) ||
            (rc = dta_write_tag(f, "</label>")))
            return rc;
    }
    if (h->release != 118 && std::strlen(h->timestamp) > 17) return error(9);
    if ((rc = dta_write_tag(f, "<timestamp>")) || (rc = dta_write_str1(f, h->timestamp)) ||
        (rc = dta_write_tag(f, "</timestamp>")) || (rc = dta_write_tag(f, "</header>")))
        return rc;
    if (h->release >= 117) {
        int64_t p;
        if ((rc = dtatell(f, &p))) return rc;
        h->map[DTA_MAP_MAP] = p;
        if ((rc = dta_write_tag(f, "<map>"))) return rc;
        for (int i = 0; i < DTA_MAP_ENTRIES; ++i)
            if ((rc = dta_write_u64(f, h->map[i]))) return rc;
        if ((rc = dta_write_tag(f, "</map>"))) return rc;
    }
    return 0;
}

int dta_read_data_begin(DataFile *f, DtaHeader *h)
{
    dta_trace("<data>");
    return dta_open_read(f, h, DTA_MAP_DATA, "<data>");
}

int dta_read_data_end(DataFile *f, DtaHeader *h)
{
    return dta_close_read(f, h, "</data>");
}

int dta_write_data_begin(DataFile *f, DtaHeader *h)
{
    dta_trace("<data>");
    return dta_open_write(f, h, DTA_MAP_DATA, "<data>");
}

int dta_write_data_end(DataFile *f, DtaHeader *h)
{
    return dta_close_write(f, h, "</data>");
}

int dta_read_end(DataFile *f, DtaHeader *h)
{
    if (h->release < 116) return 0;
    int rc;
    if (h->release >= 117 && (rc = dta_expect_pos(f, h->map[DTA_MAP_END_TAG], TAG_FILE_END))) return rc;
    if ((rc = dta_expect_tag(f, TAG_FILE_END))) return rc;
    if (h->release >= 117) return dta_expect_pos(f, h->map[DTA_MAP_EOF], "end of file");
    return 0;
}

int dta_write_end(DataFile *f, DtaHeader *h)
{
    if (h->release < 116) return 0;
    int rc;
    int64_t p;
    if ((rc = dtatell(f, &p))) return rc;
    h->map[DTA_MAP_END_TAG] = p;
    if ((rc = dta_write_tag(f, TAG_FILE_END))) return rc;
    if ((rc = dtatell(f, &p))) return rc;
    h->map[DTA_MAP_EOF] = p;
    if (h->release >= 117) {
        if ((rc = dta_seek(f, h->map[DTA_MAP_MAP] + 5, 0))) return rc;
        for (int i = 0; i < DTA_MAP_ENTRIES; ++i)
            if ((rc = dta_write_u64(f, h->map[i]))) return rc;
        if ((rc = dta_seek(f, p, 0))) return rc;
    }
    return 0;
}

int dta_write_tail(DataFile *f, DtaHeader *h)
{
    int rc;
    if ((rc = dta_write_data_end(f, h))) return rc;
    int64_t p;
    if ((rc = dtatell(f, &p))) return rc;
    h->map[DTA_MAP_STRLS] = p;
    if ((rc = dta_write_tag(f, "<strls>")) || (rc = dta_write_tag(f, "</strls>"))) return rc;
    if ((rc = dtatell(f, &p))) return rc;
    h->map[DTA_MAP_VALUE_LABELS] = p;
    if ((rc = dta_write_tag(f, "<value_labels>")) || (rc = dta_write_tag(f, "</value_labels>"))) return rc;
    if ((rc = dta_write_end(f, h))) return rc;
    return dfile_truncate(f, h->map[DTA_MAP_EOF]);
}

int dta_hdr_replace_N(DataFile *f, DtaHeader *h, int deltaN)
{
    if (deltaN < 1) {
        err_line("dta_hdr_replace_N called with deltaN<=0");
        return error(9);
    }
    int rc = dta_read_header(f, h);
    if (rc) return rc;
    if (h->release != 118 || h->byte_order != DTA_BYTE_LSF) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_text("cannot update ");
        out_text(f->path);
        out_newline();
        const char *l[] = {"Cannot update older format .dta datasets\n",
                           "or datasets with a differing byteorder.\n"};
        para(l, 2);
        return 459;
    }
    if (static_cast<int64_t>(h->N) + deltaN > DTA_MAX_OBS) return error(1001);
    h->N += deltaN;
    if ((rc = dta_seek(f, h->map[DTA_MAP_KELVO_DTA] + 79, 0)) || (rc = dta_write_u64(f, h->N)))
        return rc;
    return dta_seek(f, h->map[DTA_MAP_STRLS] - 7, 0);
}

int dta_scan_sections(DataFile *f, DtaHeader *h, DtaSectionIndex *idx)
{
    if (dta_seek(f, 0, 0)) return 688;
    std::memset(idx, 0, sizeof *idx);
    dta_header_reset(h);
    int rc = dta_read_header(f, h);
    if (rc) return rc;
    struct Section {
        int map_entry;
        const char *open, *close;
        int width;   // bytes per variable; the sort list has one more entry
    };
    const int rel = h->release;
    const Section sections[] = {
        {DTA_MAP_VARIABLE_TYPES, "<variable_types>", "</variable_types>", rel >= 116 ? 2 : 1},
        {DTA_MAP_VARNAMES, "<varnames>", "</varnames>", rel >= 118 ? 129 : 33},
        {DTA_MAP_SORTLIST, "<sortlist>", "</sortlist>", 2},
        {DTA_MAP_FORMATS, "<formats>", "</formats>", rel >= 118 ? 57 : 49},
        {DTA_MAP_VALUE_LABEL_NAMES, "<value_label_names>", "</value_label_names>", rel >= 118 ? 129 : 33},
        {DTA_MAP_VARIABLE_LABELS, "<variable_labels>", "</variable_labels>", rel >= 118 ? 321 : 81},
    };
    for (int i = 0; i < 6; ++i) {
        const Section &sec = sections[i];
        if ((rc = dtatell(f, &idx->start[i + 1]))) return rc;
        bool check = sec.map_entry != DTA_MAP_VARIABLE_LABELS;
        if ((rc = dta_open_read(f, h, sec.map_entry, sec.open, check))) return rc;
        if ((rc = dtatell(f, &idx->body[i + 1]))) return rc;
        int64_t body = int64_t{h->K} * sec.width + (sec.map_entry == DTA_MAP_SORTLIST ? 2 : 0);
        if ((rc = dta_seek(f, body, 1))) return rc;
        if ((rc = dta_close_read(f, h, sec.close))) return rc;
    }
    if ((rc = dtatell(f, &idx->start[7]))) return rc;
    if ((rc = dta_open_read(f, h, DTA_MAP_CHARACTERISTICS, "<characteristics>"))) return rc;
    return dtatell(f, &idx->body[7]);
}

// --- binary releases ----------------------------------------------------------

namespace {

int not_kelvo_format(DataFile *f)
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p 0 4 2}\n");
    out_text("file ");
    out_text(f->path);
    out_newline();
    out_tagl("not Kelvo format\n");
    out_tagl("{p_end}\n");
    return 610;
}

}  // namespace

int dta_read_old_header(DataFile *f, DtaHeader *h)
{
    h->timestamp[0] = '\0';
    h->label[0] = '\0';
    std::memset(h->map, 0, sizeof h->map);
    unsigned char b[109] = {};
    if (dta_read_raw(f, b, 1) != 1) return not_kelvo_format(f);
    int rel = b[0];
    if (rel == 119 || rel == 120) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_tagl("{p 0 4 4}\n");
        out_text("file ");
        out_text(f->path);
        out_text(" from more recent version of Kelvo;");
        out_tagl("{break}\n");
        out_tagl("type {kelvo \"update query\"} to see if an ");
        out_tagl("update to Kelvo is available and look at ");
        out_tagl("{browse \"https://www.kelvo.org\":https://www.kelvo.org}");
        out_tagl(" to see if a ");
        out_tagl("new version of Kelvo is available.");
        out_tagl("{break}\n");
        out_tagl("{p_end}\n");
        return 610;
    }
    if (rel == 102) {
        // No byte-order byte: always LSF, and N is 16-bit.
        if (dta_read_raw(f, b + 1, 39) != 39) return not_kelvo_format(f);
        h->release = 102;
        h->byte_order = DTA_BYTE_LSF;
        h->file_type = b[2];
        h->K = b[5] << 8 | b[4];
        h->N = static_cast<int16_t>(b[7] << 8 | b[6]);
        std::memcpy(h->label, b + 8, 32);
        h->label[31] = '\0';
    } else {
        // Releases 103 to 108 and 110 to 115.
        if (rel < 103 || rel > 115 || rel == 109) return not_kelvo_format(f);
        const int size = rel <= 104 ? 42 : rel <= 106 ? 60 : 109;
        const int label_width = rel <= 106 ? 32 : 81;
        if (dta_read_raw(f, b + 1, size - 1) != size - 1) return not_kelvo_format(f);
        if (rel >= 105 && b[size - 1] != '\0') return not_kelvo_format(f);
        h->release = static_cast<uint8_t>(rel);
        h->byte_order = b[1] == 2 ? DTA_BYTE_LSF : DTA_BYTE_MSF;
        h->file_type = b[2];
        bool msf = h->byte_order == DTA_BYTE_MSF;
        int k = msf ? (b[4] << 8 | b[5]) : (b[5] << 8 | b[4]);
        h->K = static_cast<int16_t>(k);
        h->N = static_cast<int32_t>(get_u32(b + 6, msf));
        std::memcpy(h->label, b + 10, static_cast<size_t>(label_width));
        h->label[label_width - 1] = '\0';
        if (rel >= 105) std::memcpy(h->timestamp, b + 10 + label_width, 18);
    }
    if (h->file_type != 1) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_text("file ");
        out_text(f->path);
        out_text(" xp format");
        out_newline();
        return 609;
    }
    // Negative counts are refused as the tagged reader refuses them.
    if (h->K < 0 || h->N < 0 || h->N > DTA_MAX_OBS) return msg_invalid_header(f->path, false);
    return 0;
}

int dta_write_old_header(DataFile *f, DtaHeader *h, int use_dataset_label)
{
    unsigned char b[109] = {};
    if (use_dataset_label) std::snprintf(h->label, sizeof h->label, "%s", dataset_label);
    dta_timestamp_now(h->timestamp);
    b[0] = 115;
    b[1] = DTA_BYTE_LSF;
    b[2] = 1;
    b[4] = static_cast<unsigned char>(h->K & 0xff);
    b[5] = static_cast<unsigned char>((h->K >> 8) & 0xff);
    for (int i = 0; i < 4; ++i) b[6 + i] = static_cast<unsigned char>(static_cast<uint32_t>(h->N) >> (8 * i));
    std::memcpy(b + 10, h->label, strnlen(h->label, 80));
    std::memcpy(b + 91, h->timestamp, strnlen(h->timestamp, 17));
    Mute m(f);
    if (dfile_write(f, b, 109) != 109) {
        error(693);
        return 1;
    }
    return 0;
}
