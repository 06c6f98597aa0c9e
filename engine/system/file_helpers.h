// File and path helpers shared by several subsystems.
//
// Paths: completion against the working directory and tilde expansion, in
// place, in buffers of PATH_BUF_SIZE bytes (at most PATH_TEXT_MAX
// characters). Also: a descriptor writer with a sticky error, a buffered
// text reader with save and restore, byte reversal, the working directory,
// a day-month-year date text, and the factor-rotation callbacks.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int PATH_TEXT_MAX = 5286;
constexpr int PATH_BUF_SIZE = 5288;

// The working directory in buf (PATH_BUF_SIZE bytes); on failure buf is
// emptied and NULL returned.
char *cwd_get(char *buf);

// Puts the working directory and a '/' in front of a path that does not
// begin with '/', in place, cut at PATH_TEXT_MAX characters (the sized form:
// at size - 1).
void path_make_absolute(char *path);
void path_make_absolute_sized(char *path, size_t size);
// Expands a leading "~" ($HOME) or "~user" (that user's home directory) in
// place; unchanged when HOME is unset or the user unknown. Returns keep when
// it is set; otherwise removes one trailing '.' and returns the length the
// path had before. The sized form bounds the result by size bytes.
int path_expand_tilde(char *path, int keep);
int path_expand_tilde_sized(char *path, size_t size, int keep);
// Completes a using-file name in place (size bytes): made absolute; then,
// unless empty or ending in ':', "." and ext are appended when its last
// component (after the last '/' or '\') has no '.'.
void path_complete_ext(char *path, size_t size, const char *ext);
// The same for the using-file name of a parse record.
struct ParseRecord;
void parse_using_path_complete(ParseRecord *rec, const char *ext);

// Writes all bytes unless an earlier call failed since the last reset:
// 0 written, 1 failed (a short write sets the sticky error).
int fd_write_sticky(int fd, const void *buf, size_t len);
void fd_write_sticky_reset(int fd);
int fd_write_sticky_error();

// A buffered reader of a text file; carriage returns are skipped.
constexpr int TEXT_READER_BUF = 512;
struct TextReader {
    int fd = -1;
    int unread = 0;   // bytes not yet read in the buffer
    int pos = 0;      // read position in `data`
    // Two bytes of room before the buffer for pushed-back characters.
    unsigned char data[2 + TEXT_READER_BUF] = {};
    uint8_t at_eof = 0;
    uint8_t keep_open = 0;
    long long saved_offset = 0;  // descriptor offset recorded by save
};
// 0 opened, 1 when the file cannot be opened.
int text_reader_open(TextReader *r, const char *path);
// The next byte, or -1 at the end.
int text_reader_getc(TextReader *r);
void text_reader_ungetc(int c, TextReader *r);
void text_reader_save(TextReader *save, TextReader *r);
void text_reader_restore(TextReader *r, const TextReader *save);
void text_reader_release(TextReader *r);
void text_reader_finish(TextReader *r);

// Reverses len bytes in place.
void byte_reverse(void *p, int len);

// "%2d " day, the month's three-letter name, "%5d" year into out (at least
// DATE_TEXT_SIZE bytes): 0; " invld date" and 1 for month not 1-12, day not
// 1-31 or year not -999..9999.
constexpr int DATE_TEXT_SIZE = 16;
int date_text_dmy(char *out, int month, int day, int year);

// Factor-rotation callbacks: x * |x|^(p-1) with p the current power, 1/x.
extern double rotation_power_p;
double rotation_power(double x);
double rotation_reciprocal(double x);

// The bell: nothing in either program.
void os_beep();

// The main window's title; the console program has no window, so these do
// nothing here.
void title_set_file(const char *path);
void title_refresh(int now);
