// SAS transport (XPORT version 5) records: the forward-only record reader,
// the buffered writer, the numeric and missing-value encodings and the
// classes of SAS format names.
//
// A transport file is a run of 80-byte records. Header records stand alone;
// NAMESTR descriptors and observations run across record boundaries and
// are padded with blanks to the next boundary. Integers are big-endian,
// numbers IBM hexadecimal floating point; a missing value is a marker byte
// ("." or "A".."Z", "_" when reading) followed by zero bytes.
//
// The reader holds two records (the current one and one of look-ahead) and
// never seeks. Its messages are printed where they arise; header reads
// turn every negative outcome into 612. The writer buffers 8192 bytes and
// keeps a sticky failure flag that its caller reports as 693.
//
// Needs: fd_io (whole reads, sticky writes), the IBM double converter, the
// name check, the output primitives and the Break poll.
#pragma once
#include <cstdint>

constexpr int XPT_RECORD = 80;
constexpr int XPT_NAMESTR_BYTES = 140;
constexpr int XPT_NAME_BYTES = 8;
constexpr int XPT_LABEL_BYTES = 40;
constexpr int XPT_VARS_MAX = 9999;
constexpr int XPT_STR_WRITE_MAX = 200;
constexpr int XPT_NUM_BYTES = 8;
constexpr int XPT_STAMP_LEN = 16;
constexpr int XPT_WRITE_BUFFER = 8192;

// The record headers (78 characters each; a record adds two blanks).
extern const char XPT_LIBRARY_HEADER[];
extern const char XPT_MEMBER_HEADER[];
extern const char XPT_DSCRPTR_HEADER[];
extern const char XPT_OBS_HEADER[];
// The first 54 characters of the NAMESTR header record.
extern const char XPT_NAMESTR_HEADER[];

enum SasFormatClass : uint8_t {
    SAS_FMT_CHAR = 0,
    SAS_FMT_NUMERIC = 1,
    SAS_FMT_DATE = 2,
    SAS_FMT_TIME = 3,
    SAS_FMT_DATETIME = 4,
    SAS_FMT_PROBE = 5,   // passed as the type: is the name a SAS format?
};

// The class of a lower-case SAS format name (no width digits) for a
// variable of type `type` (SAS_FMT_CHAR or SAS_FMT_NUMERIC). A name SAS does
// not know that is a valid Kelvo name is copied to vlabel_out (9 bytes,
// emptied first) as a value label; such a name gives back `type`.
int sas_format_class(int type, const char *name, char *vlabel_out);

enum XptReaderState {
    XPT_MORE = 1,
    XPT_MEMBER_NEXT = 2,
    XPT_LAST = 3,
    XPT_END = -1,
    XPT_MEMBER_END = -2,
    XPT_BROKEN = -3,
    XPT_UNREAD = -99,
};

struct XptReader {
    int pos = XPT_RECORD;
    int state = XPT_UNREAD;
    unsigned char current[XPT_RECORD] = {};
    int fd = -1;
    unsigned char next[XPT_RECORD] = {};
    int next_state = XPT_UNREAD;
    const char *path = "";   // named in messages
};

struct XptMember {
    int nvars = 0;
    char name[XPT_NAME_BYTES + 1] = {};
    char stamp[XPT_STAMP_LEN + 1] = {};
};

struct XptVarDesc {
    uint8_t kind = 0;        // a SasFormatClass
    uint16_t length = 0;   // 16 bits unsigned: a width never turns negative
    char name[XPT_NAME_BYTES + 1] = {};
    char label[XPT_LABEL_BYTES + 1] = {};
    char vlabel[XPT_NAME_BYTES + 1] = {};
    char format[XPT_NAME_BYTES + 1] = {};
};

// 0 copied; -1 end (of file, of member before the stretch, or padding);
// -2 the member ends inside the stretch; -3 read failure inside it; 459
// after "invalid .xpt file or I/O error".
int xpt_read(XptReader *r, bool obs_mode, void *dst, int length);
// Reads the first record; 610 with "file ... not .xpt format" unless it is
// the library header.
int xpt_check_library(XptReader *r);
// 0 with the next member's header read, -1 when there is none, or a code.
int xpt_next_member(XptReader *r, XptMember *m);
// The NAMESTR header: the variable count into m->nvars (points 6-8).
int xpt_read_namestr_header(XptReader *r, XptMember *m);
int xpt_skip_to_obs(XptReader *r);
int xpt_read_namestrs(XptReader *r, int count, XptVarDesc *out, bool reject_labelled_strings);
// A numeric value of len (2-8) bytes as a Kelvo double.
double xpt_decode_number(const unsigned char *bytes, int len);
// Prints ".xpt file appears to be corrupted at point" N; 610.
int xpt_corrupt(int point);
// Prints "file PATH not .xpt format"; 610.
int xpt_not_xpt(const char *path);

struct XptWriter {
    int fd = -1;
    uint8_t failed = 0;
    unsigned int count = 0;
    int fill = 0;
    char stamp[XPT_STAMP_LEN + 1] = {};
    unsigned char buffer[XPT_WRITE_BUFFER] = {};
};

// The time stamp DDMMMYY:HH:MM:SS of now into w->stamp.
void xpt_stamp_now(XptWriter *w);
void xpt_write(XptWriter *w, const void *bytes, int length);
void xpt_write_fill(XptWriter *w, int byte, int count);
void xpt_write_u16(XptWriter *w, unsigned value);
void xpt_write_u32(XptWriter *w, uint32_t value);
// text up to width bytes, then blanks up to width.
void xpt_write_text(XptWriter *w, const char *text, int width);
void xpt_pad_record(XptWriter *w);
void xpt_write_number(XptWriter *w, double x);
// A header record: the 78-character text and two blanks.
void xpt_write_header(XptWriter *w, const char *text);
// The library header and its two records.
void xpt_write_library(XptWriter *w);
// The member, descriptor, SAS-name and stamp records, then the NAMESTR
// header for nvars variables.
void xpt_write_member(XptWriter *w, const char *upper_name, int nvars);
// One NAMESTR (type 1 numeric, 2 character).
void xpt_write_namestr(XptWriter *w, int type, int length, int number, const char *upper_name,
                       const char *label, const char *format, int format_width, uint32_t position);
// Flushes and closes: 0, or 693 when any write or the close failed.
int xpt_close(XptWriter *w);
