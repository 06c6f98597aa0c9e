// Translating a tagl file (a tagl log, a help file) to plain text, TeX or
// HTML: the translate, texman, html and webhtml subcommands of log.
//
// The file is fed through a private output stream at the chosen width; each
// rendered line goes to a sink of this module that writes the target. Every
// write is checked: a target that cannot be written completely is an error
// and is removed, never reported as written.
//
// Needs: the output stream and rendered-line records, option parsing, path
// helpers, the Break flag.
#pragma once
#include <cstdint>

enum LogTranslateKind : int {
    LOG_TR_TEXT = 1,
    LOG_TR_TEXMAN = 2,
    LOG_TR_HTML = 3,
    LOG_TR_WEBHTML = 4,
};

// Width of the translated lines: default and range of ll().
constexpr int LOG_TR_WIDTH_DEFAULT = 79;
constexpr int LOG_TR_WIDTH_MIN = 40;
constexpr int LOG_TR_WIDTH_MAX = 255;
// The source is fed to the stream in pieces of this many bytes.
constexpr int LOG_TR_PIECE = 512;

// The command after its subcommand word: source [target] [, options].
int log_translate(int kind);

// Line-drawing bytes of a rendered line as TeX (mode 2) or plain characters
// (mode 3), appended to out; book wraps each TeX piece in grave accents.
constexpr int LOG_TR_LINEDRAW_TEX = 2;
constexpr int LOG_TR_LINEDRAW_PLAIN = 3;
struct TrWriter;
void tex_linedraw(TrWriter *w, int byte, int count, int mode, bool book);
