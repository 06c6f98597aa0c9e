// Appends to a fixed-size character buffer whose current length the caller
// keeps in an int (the index of the terminating NUL). Neither routine ever
// writes past the buffer, and the text stays NUL-terminated; an append that
// does not fit returns 1000 and leaves what was appended before it.
//
// Needs: nothing.
#pragma once

constexpr int TEXT_APPEND_NO_ROOM = 1000;

int buf_append_char(char *buf, int size, int *pos, char ch);
// text, optionally inside parentheses and double quotes; an empty text
// appends nothing, not even the parentheses or quotes.
int buf_append_text(char *buf, int size, int *pos, const char *text, bool parens, bool quotes);
