// The translate command: a tagl file or a plain-text log printed to a
// PostScript or PDF file through a paginated print job (US letter, one-inch
// margins, 9-point Courier, a dated header on every page).
//
// The target is written completely or not at all: a failed write removes
// it and is reported, never "(file ... written)".
//
// Needs: the print job, the PostScript and PDF callbacks, the output
// stream, option parsing, path helpers.
#pragma once

int translate_cmd(int mode);
