#include "engine/data/xport_format.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/data/ibm_double.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/system/fd_io.h"
#include "engine/system/numeric_limits.h"

const char XPT_LIBRARY_HEADER[] =
    "HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!000000000000000000000000000000";
const char XPT_MEMBER_HEADER[] =
    "HEADER RECORD*******MEMBER  HEADER RECORD!!!!!!!000000000000000001600000000140";
const char XPT_DSCRPTR_HEADER[] =
    "HEADER RECORD*******DSCRPTR HEADER RECORD!!!!!!!000000000000000000000000000000";
const char XPT_OBS_HEADER[] =
    "HEADER RECORD*******OBS     HEADER RECORD!!!!!!!000000000000000000000000000000";
const char XPT_NAMESTR_HEADER[] = "HEADER RECORD*******NAMESTR HEADER RECORD!!!!!!!000000";

namespace {

constexpr int HEADER_CMP = 78;
constexpr int MEMBER_CMP = 75;
constexpr int NAMESTR_PREFIX = 54;
constexpr int COUNT_DIGITS = 4;
constexpr int SAS_PREFIX = 8;   // "SAS" and five blanks
constexpr int STAMP_AT = 64;
constexpr int NAME_AT = 8;
constexpr int DRAIN_EVERY = 5;
// Values below 2^-260 in magnitude have no IBM form; 2^249 and above are
// refused by the writer's caller.
const double IBM_TINY = std::ldexp(1.0, -260);

int poll_count = 0;

bool is_member_header(const unsigned char *rec) {
    return std::memcmp(rec, XPT_MEMBER_HEADER, MEMBER_CMP) == 0;
}

int read_record(int fd, unsigned char *buf) {
    const int n = fd_read_all(fd, buf, XPT_RECORD);
    if (n == XPT_RECORD) return XPT_MORE;
    return n == 0 ? XPT_LAST : XPT_BROKEN;
}

// Makes the look-ahead current and reads a new look-ahead. 0, -1 no
// record left, -2 (observation mode) the look-ahead starts a member, -3 a
// read failure.
int advance(XptReader *r, bool obs) {
    if (r->next_state == XPT_UNREAD) r->next_state = read_record(r->fd, r->next);
    if (r->next_state == XPT_BROKEN) {
        r->state = XPT_BROKEN;
        return -3;
    }
    if (r->next_state == XPT_LAST) {
        r->state = XPT_END;
        return -1;
    }
    if (obs && is_member_header(r->next)) {
        r->state = XPT_MEMBER_END;
        return -2;
    }
    std::memcpy(r->current, r->next, XPT_RECORD);
    r->pos = 0;
    r->next_state = read_record(r->fd, r->next);
    if (r->next_state == XPT_BROKEN) {
        r->state = XPT_BROKEN;
        return -3;
    }
    if (r->next_state == XPT_LAST) r->state = XPT_LAST;
    else r->state = obs && is_member_header(r->next) ? XPT_MEMBER_NEXT : XPT_MORE;
    return 0;
}

int broken_message() {
    out_class = OUT_ERROR;
    out_apply_class();
    out_text("invalid .xpt file or I/O error");
    out_newline();
    return 459;
}

// Trailing blanks off, A-Z to lower case unless keep_case.
void take_field(char *dst, const unsigned char *src, int len, bool keep_case) {
    int n = len;
    while (n > 0 && (src[n - 1] == ' ' || src[n - 1] == '\0')) --n;
    for (int i = 0; i < n; ++i) {
        const char c = static_cast<char>(src[i]);
        dst[i] = (!keep_case && c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    dst[n] = '\0';
}

int header_read(XptReader *r, void *dst, int len) {
    const int rc = xpt_read(r, false, dst, len);
    return rc < 0 ? error(612) : rc;
}

bool in_list(const char *name, const char *const *list) {
    for (; *list; ++list)
        if (std::strcmp(name, *list) == 0) return true;
    return false;
}

const char *const NUMERIC_FORMATS[] = {
    "best", "comma", "commax", "dollar", "dollarx", "e", "percent", "ssn", "wordf", "words",
    "binary", "d", "float", "fract", "hex", "ib", "ibr", "ieee", "negparen", "numx", "octal",
    "pd", "pib", "pibr", "pk", "pvalue", "rb", "roman", "s370ff", "s370fib", "s370fibu",
    "s370fpd", "s370fpdu", "s370fpib", "s370frb", "s370fzd", "s370fzdl", "s370fzds",
    "s370fzdt", "s370fzdu", "yen", "z", "zd", nullptr};
const char *const DATE_FORMATS[] = {
    "date", "day", "ddmmyy", "downame", "mmddyy", "mmyy", "monname", "month", "monyy", "qtr",
    "qtrr", "weekdate", "weekdatx", "weekday", "worddate", "worddatx", "year", "yymm",
    "yymmdd", "yymon", "yyq", "yyqr", "eurdfdd", "eurdfde", "eurdfdn", "eurdfdwn", "eurdfmn",
    "eurdfmy", "eurdfwdx", "eurdfwkx", "julday", "julian", "minguo", "nengo", "pdjulg",
    "pdjuli", nullptr};
const char *const TIME_FORMATS[] = {"hhmm", "hour", "time", "timeampm", "tod", "mmss", nullptr};
const char *const DATETIME_FORMATS[] = {"datetime", "dateampm", "eurdfdt", nullptr};

void put_be(unsigned char *p, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
}

void flush(XptWriter *w) {
    if (w->fill > 0 && !w->failed && w->fd >= 0)
        if (fd_write_sticky(w->fd, w->buffer, static_cast<size_t>(w->fill)) != 0) w->failed = 1;
    w->fill = 0;
}

}  // namespace

int xpt_corrupt(int point) {
    char text[64];
    std::snprintf(text, sizeof text, ".xpt file appears to be corrupted at point%d", point);
    return err_line(text, 610);
}

int xpt_not_xpt(const char *path) {
    out_class = OUT_ERROR;
    out_apply_class();
    out_text("file ");
    out_text(path);
    out_text(" not .xpt format");
    out_newline();
    return 610;
}

int sas_format_class(int type, const char *name, char *vlabel_out) {
    if (vlabel_out) vlabel_out[0] = '\0';
    if (type == SAS_FMT_CHAR) return SAS_FMT_CHAR;
    if (!name || !*name) return type == SAS_FMT_PROBE ? SAS_FMT_PROBE : SAS_FMT_NUMERIC;
    if (in_list(name, NUMERIC_FORMATS)) return SAS_FMT_NUMERIC;
    if (in_list(name, DATE_FORMATS)) return SAS_FMT_DATE;
    if (in_list(name, TIME_FORMATS)) return SAS_FMT_TIME;
    if (in_list(name, DATETIME_FORMATS)) return SAS_FMT_DATETIME;
    if (vlabel_out && std::strlen(name) <= XPT_NAME_BYTES && name_check(name, false) == 0)
        std::snprintf(vlabel_out, XPT_NAME_BYTES + 1, "%s", name);
    return type;
}

int xpt_read(XptReader *r, bool obs, void *dst_v, int length) {
    auto *dst = static_cast<unsigned char *>(dst_v);
    if (r->state == XPT_BROKEN) return broken_message();
    if (r->state == XPT_END || (obs && r->state == XPT_MEMBER_END)) return -1;
    if (r->pos >= XPT_RECORD) {
        const int a = advance(r, obs);
        if (a == -3) return broken_message();
        if (a < 0) return -1;
    }
    bool crossed = false;
    int want = length;
    while (XPT_RECORD - r->pos < want) {
        const int have = XPT_RECORD - r->pos;
        std::memcpy(dst, r->current + r->pos, static_cast<size_t>(have));
        dst += have;
        want -= have;
        r->pos = XPT_RECORD;
        const int a = advance(r, obs);
        if (a < 0) return a;
        crossed = true;
    }
    const int start = r->pos;
    std::memcpy(dst, r->current + start, static_cast<size_t>(want));
    r->pos += want;
    if (obs && !crossed && (r->state == XPT_LAST || r->state == XPT_MEMBER_NEXT)) {
        bool blank = true;
        for (int i = start; i < XPT_RECORD && blank; ++i) blank = r->current[i] == ' ';
        if (blank) {
            r->state = r->state == XPT_LAST ? XPT_END : XPT_MEMBER_END;
            return -1;
        }
    }
    return 0;
}

int xpt_check_library(XptReader *r) {
    // The first record is judged by itself; a damaged record after it is
    // reported by the read that needs it.
    if (r->next_state == XPT_UNREAD) r->next_state = read_record(r->fd, r->next);
    if (r->next_state != XPT_MORE || std::memcmp(r->next, XPT_LIBRARY_HEADER, HEADER_CMP) != 0)
        return xpt_not_xpt(r->path);
    advance(r, false);
    r->pos = XPT_RECORD;
    return 0;
}

int xpt_next_member(XptReader *r, XptMember *m) {
    if (r->state == XPT_MEMBER_END) r->state = XPT_MORE;
    r->pos = XPT_RECORD;
    unsigned char rec[XPT_RECORD];
    for (;;) {
        if (r->state == XPT_END || r->state == XPT_BROKEN) return -1;
        if (r->next_state == XPT_LAST || r->next_state == XPT_BROKEN) return -1;
        if (xpt_read(r, false, rec, XPT_RECORD) != 0) return -1;
        if (is_member_header(rec)) break;
        break_poll(&poll_count);
        if (out_break) return out_break;
    }
    int rc;
    if ((rc = header_read(r, rec, XPT_RECORD))) return rc;
    if (std::memcmp(rec, XPT_DSCRPTR_HEADER, HEADER_CMP) != 0) return xpt_corrupt(4);
    if ((rc = header_read(r, rec, XPT_RECORD))) return rc;
    if (std::memcmp(rec, "SAS     ", SAS_PREFIX) != 0) return xpt_corrupt(5);
    take_field(m->name, rec + NAME_AT, XPT_NAME_BYTES, false);
    take_field(m->stamp, rec + STAMP_AT, XPT_STAMP_LEN, false);
    return header_read(r, rec, XPT_RECORD);
}

int xpt_read_namestr_header(XptReader *r, XptMember *m) {
    unsigned char rec[XPT_RECORD];
    if (int rc = header_read(r, rec, XPT_RECORD)) return rc;
    if (std::memcmp(rec, XPT_NAMESTR_HEADER, NAMESTR_PREFIX) != 0) return xpt_corrupt(6);
    int n = 0;
    for (int i = 0; i < COUNT_DIGITS; ++i) {
        const unsigned char c = rec[NAMESTR_PREFIX + i];
        if (c < '0' || c > '9') return xpt_corrupt(7);
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > XPT_VARS_MAX) return xpt_corrupt(8);
    m->nvars = n;
    return 0;
}

int xpt_skip_to_obs(XptReader *r) {
    r->pos = XPT_RECORD;
    if (r->state == XPT_END || r->next_state == XPT_LAST) return xpt_corrupt(9);
    unsigned char rec[XPT_RECORD];
    if (int rc = header_read(r, rec, XPT_RECORD)) return rc;
    if (std::memcmp(rec, XPT_OBS_HEADER, HEADER_CMP) != 0) return xpt_corrupt(10);
    r->pos = XPT_RECORD;
    return 0;
}

int xpt_read_namestrs(XptReader *r, int count, XptVarDesc *out, bool reject_labelled_strings) {
    unsigned char ns[XPT_NAMESTR_BYTES];
    for (int i = 0; i < count; ++i) {
        if (i % DRAIN_EVERY == 0) break_poll(&poll_count);
        if (out_break) return out_break;
        if (int rc = header_read(r, ns, XPT_NAMESTR_BYTES)) return rc;
        XptVarDesc *d = &out[i];
        const int type = ns[1];
        if (type != 1 && type != 2) return xpt_corrupt(1);
        const int len = (ns[4] << 8) | ns[5];
        if (type == 1 && (len < 2 || len > XPT_NUM_BYTES)) return xpt_corrupt(2);
        if (type == 2 && len < 1) return xpt_corrupt(3);
        d->length = static_cast<uint16_t>(len);
        take_field(d->name, ns + 8, XPT_NAME_BYTES, false);
        take_field(d->label, ns + 16, XPT_LABEL_BYTES, true);
        take_field(d->format, ns + 56, XPT_NAME_BYTES, false);
        d->kind = static_cast<uint8_t>(
            sas_format_class(type == 1 ? SAS_FMT_NUMERIC : SAS_FMT_CHAR, d->format, d->vlabel));
        if (reject_labelled_strings && type == 2 && d->format[0]) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_tagl("{p}\n");
            out_tagl(r->path);
            out_tagl(" has string variable ");
            out_tagl(d->name);
            out_tagl(" with format (value label) ");
            out_tagl(d->format);
            out_tagl("; value labels for string variables ");
            out_tagl("are not allowed in Kelvo\n");
            out_tagl("{p_end}\n");
            return 610;
        }
    }
    return 0;
}

double xpt_decode_number(const unsigned char *bytes, int len) {
    unsigned char b[XPT_NUM_BYTES] = {};
    std::memcpy(b, bytes, static_cast<size_t>(len < XPT_NUM_BYTES ? len : XPT_NUM_BYTES));
    bool rest_zero = true;
    for (int i = 1; i < XPT_NUM_BYTES; ++i) rest_zero = rest_zero && b[i] == 0;
    if (rest_zero) {
        if (b[0] == '.') return MissingValue::of_double(0);
        if (b[0] >= 'A' && b[0] <= 'Z') return MissingValue::of_double(b[0] - 'A' + 1);
        if (b[0] == '_') return MissingValue::of_double('u' - 'a' + 1);
        // Any other zero fraction is an IBM zero (perhaps signed or with an
        // exponent): it means 0, not a missing value.
        return 0.0;
    }
    double x;
    double_convert(b, DFORM_IBM, &x, DFORM_IEEE_LE);
    return x;
}

void xpt_stamp_now(XptWriter *w) {
    static const char *const MONTHS[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char date[DATE_TIME_TEXT_SIZE], clock[DATE_TIME_TEXT_SIZE];
    date_time_text(date, 0);   // "dd Mon yyyy"
    date_time_text(clock, 1);  // "hh:mm:ss"
    int day = 0, year = 0;
    char mon[4] = "";
    std::sscanf(date, "%d %3s %d", &day, mon, &year);
    const char *m = "JAN";
    for (const char *cand : MONTHS)
        if (std::toupper(static_cast<unsigned char>(mon[0])) == cand[0] &&
            std::toupper(static_cast<unsigned char>(mon[1])) == cand[1] &&
            std::toupper(static_cast<unsigned char>(mon[2])) == cand[2])
            m = cand;
    char text[DATE_TIME_TEXT_SIZE * 2];
    std::snprintf(text, sizeof text, "%02d%s%02d:%.8s", day % 100, m, year % 100, clock);
    std::memcpy(w->stamp, text, XPT_STAMP_LEN);
    w->stamp[XPT_STAMP_LEN] = '\0';
}

void xpt_write(XptWriter *w, const void *bytes, int length) {
    const auto *p = static_cast<const unsigned char *>(bytes);
    w->count += static_cast<unsigned>(length);
    while (length > 0) {
        if (w->fill == XPT_WRITE_BUFFER) flush(w);
        const int take = length < XPT_WRITE_BUFFER - w->fill ? length : XPT_WRITE_BUFFER - w->fill;
        if (!w->failed) std::memcpy(w->buffer + w->fill, p, static_cast<size_t>(take));
        w->fill += take;
        p += take;
        length -= take;
    }
}

void xpt_write_fill(XptWriter *w, int byte, int count) {
    unsigned char chunk[XPT_RECORD];
    std::memset(chunk, byte, sizeof chunk);
    while (count > 0) {
        const int n = count < XPT_RECORD ? count : XPT_RECORD;
        xpt_write(w, chunk, n);
        count -= n;
    }
}

void xpt_write_u16(XptWriter *w, unsigned value) {
    unsigned char b[2];
    put_be(b, value, 2);
    xpt_write(w, b, 2);
}

void xpt_write_u32(XptWriter *w, uint32_t value) {
    unsigned char b[4];
    put_be(b, value, 4);
    xpt_write(w, b, 4);
}

void xpt_write_text(XptWriter *w, const char *text, int width) {
    int n = static_cast<int>(std::strlen(text));
    if (n > width) n = width;
    xpt_write(w, text, n);
    xpt_write_fill(w, ' ', width - n);
}

void xpt_pad_record(XptWriter *w) {
    const int rest = static_cast<int>(w->count % XPT_RECORD);
    if (rest) xpt_write_fill(w, ' ', XPT_RECORD - rest);
}

void xpt_write_number(XptWriter *w, double x) {
    unsigned char b[XPT_NUM_BYTES] = {};
    if (num_is_missing(x)) {
        const int code = MissingValue::code_of(x);
        b[0] = static_cast<unsigned char>(code == 0 ? '.' : 'A' + code - 1);
    } else if (x > -IBM_TINY && x < IBM_TINY) {
        // all zero bytes
    } else {
        double_convert(&x, DFORM_IEEE_LE, b, DFORM_IBM);
    }
    xpt_write(w, b, XPT_NUM_BYTES);
}

void xpt_write_header(XptWriter *w, const char *text) { xpt_write_text(w, text, XPT_RECORD); }

void xpt_write_library(XptWriter *w) {
    xpt_write_header(w, XPT_LIBRARY_HEADER);
    xpt_write_text(w, "SAS     SAS     SASLIB  6.06    bsd4.2", STAMP_AT);
    xpt_write(w, w->stamp, XPT_STAMP_LEN);
    xpt_write(w, w->stamp, XPT_STAMP_LEN);
    xpt_write_fill(w, ' ', XPT_RECORD - XPT_STAMP_LEN);
}

void xpt_write_member(XptWriter *w, const char *upper_name, int nvars) {
    xpt_write_header(w, XPT_MEMBER_HEADER);
    xpt_write_header(w, XPT_DSCRPTR_HEADER);
    xpt_write_text(w, "SAS", SAS_PREFIX);
    xpt_write_text(w, upper_name, XPT_NAME_BYTES);
    xpt_write_text(w, "SASDATA 6.06    bsd4.2", STAMP_AT - SAS_PREFIX - XPT_NAME_BYTES);
    xpt_write(w, w->stamp, XPT_STAMP_LEN);
    xpt_write(w, w->stamp, XPT_STAMP_LEN);
    xpt_write_fill(w, ' ', XPT_RECORD - XPT_STAMP_LEN);
    char rec[XPT_RECORD + 1];
    std::snprintf(rec, sizeof rec, "%s%04d%s", XPT_NAMESTR_HEADER, nvars, "00000000000000000000");
    xpt_write_header(w, rec);
}

void xpt_write_namestr(XptWriter *w, int type, int length, int number, const char *upper_name,
                       const char *label, const char *format, int format_width, uint32_t position) {
    xpt_write_u16(w, static_cast<unsigned>(type));
    xpt_write_u16(w, 0);
    xpt_write_u16(w, static_cast<unsigned>(length));
    xpt_write_u16(w, static_cast<unsigned>(number));
    xpt_write_text(w, upper_name, XPT_NAME_BYTES);
    xpt_write_text(w, label, XPT_LABEL_BYTES);
    xpt_write_text(w, format, XPT_NAME_BYTES);
    xpt_write_u16(w, static_cast<unsigned>(format_width));
    xpt_write_u16(w, 0);
    xpt_write_u16(w, 0);
    xpt_write_fill(w, ' ', 2);
    xpt_write_fill(w, ' ', XPT_NAME_BYTES);
    xpt_write_u16(w, 0);
    xpt_write_u16(w, 0);
    xpt_write_u32(w, position);
    xpt_write_fill(w, 0, XPT_NAMESTR_BYTES - 88);
}

int xpt_close(XptWriter *w) {
    flush(w);
    if (w->fd >= 0) {
        if (::close(w->fd) != 0) w->failed = 1;
        w->fd = -1;
    }
    return w->failed ? 693 : 0;
}
