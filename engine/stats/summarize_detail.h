// summarize, detail: per variable a titled block of nine percentiles, the
// four smallest and largest values, and the moments, posted as r(). Also the
// text-piece routine that cuts a title into lines of a given width.
//
// Needs: summarize_cmd.h, the dataset store, the weight rules, the output
// primitives, r().
#pragma once
#include <string>
#include <vector>

struct ParseRecord;

// All variables of rec (names as shown in the titles). iweights: 101.
int summarize_detail(ParseRecord *rec, const std::vector<std::string> &names, bool format);

// Line k (from 1) of src cut into lines of at most width bytes at blanks;
// "" when src has fewer lines. A word longer than width is cut at the start
// of the UTF-8 character holding byte width (brk) or kept whole.
std::string text_piece_bytes(int k, int width, const char *src, bool brk);
