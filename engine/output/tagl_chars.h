// tagl character directives: {c name} and {char name}; and, in streams of a
// graphics device only, the entities ({&alpha}), font faces ({kvMono},
// {fontface name}) and superscript and subscript.
//
// A character is named by a table name, "0x" and two hexadecimal digits, or
// a decimal code; the line-drawing names become glyph codes carried in the
// line-drawing style, "-(" and ")-" are the braces, codes from 128 up are
// windows-1252 characters put as UTF-8.
//
// Needs: c_name_code (char_names.h), windows1252_to_utf8
// (engine/system/encoding.h), the layout engine.
#pragma once
#include <cstdint>

struct OutputStream;
struct TaglCursor;

int tagl_dir_char(TaglCursor *c);
// {&name}: the character, or its Symbol-font byte when symbols are mapped.
int tagl_dir_entity(TaglCursor *c);
// {kvMono} {kvSans} {kvSerif} {kvSymbol} {fontface name}, each with an
// optional ":text".
int tagl_dir_face(TaglCursor *c);
// {sup} {super} {superscript} {sub} {subscript}: on, off or ":text".
int tagl_dir_script(TaglCursor *c);
// Puts one character code on the line as {c} does (glyph codes 1-8 and the
// line-drawing "-", "|", "+" when linedraw is set).
void tagl_put_code(OutputStream *s, int code, bool linedraw);
