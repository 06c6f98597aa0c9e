#include "engine/system/text_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(TextReader, TextReaderSkipsCarriageReturnsAndRestores) {
    char path[] = "/tmp/kelvo-tr-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string content;
    for (int i = 0; i < 300; i++) content += "ab\r\n";  // crosses the 512-byte buffer
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);

    TextReader r;
    ASSERT_EQ(text_reader_open(&r, path), 0);
    std::string got;
    for (int i = 0; i < 30; i++) got += static_cast<char>(text_reader_getc(&r));
    TextReader save;
    text_reader_save(&save, &r);
    std::string rest;
    for (int c; (c = text_reader_getc(&r)) >= 0;) rest += static_cast<char>(c);
    EXPECT_EQ(got.size() + rest.size(), 900u);
    EXPECT_EQ(rest.find('\r'), std::string::npos);
    text_reader_restore(&r, &save);
    std::string again;
    for (int c; (c = text_reader_getc(&r)) >= 0;) again += static_cast<char>(c);
    EXPECT_EQ(again, rest);
    text_reader_ungetc('z', &r);
    EXPECT_EQ(text_reader_getc(&r), 'z');
    EXPECT_EQ(text_reader_getc(&r), -1);
    text_reader_finish(&r);
    text_reader_release(&r);
    unlink(path);
    EXPECT_EQ(text_reader_open(&r, "/nonexistent/kelvo/file"), 1);
}

}  // namespace
