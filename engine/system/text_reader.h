// A buffered reader of a text file, with save and restore of its place;
// carriage returns are skipped.
#pragma once
#include <cstdint>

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
