// Row labels of tables whose rows are model terms: the record a label
// builder fills for one row (name, operator and level lines, base, empty
// and omitted marks, the row's numbers), the two option readers of such
// tables (display options and the label-column layout), the decision
// whether a row is shown at all, and the writer that puts a row's label
// lines into the label column.
//
// A line list holds either one entry, which is written, or the unfitted
// text followed by the fitted lines, which are written instead.
//
// Calling order for one row: fvlab_state_init, fvlab_build, fvlab_row_shown,
// fvlab_print and the row's numbers, fvlab_state_free.
//
// Needs: the option readers of the standard parse, the output primitives,
// the fv settings (fvlabel, fvwrap, fvwrapon), UTF-8 widths.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/syntax/parse_record.h"

constexpr int FVLAB_WIDTH_DEFAULT = 12;   // label column of the coefficient tables
constexpr int FVLAB_WIDTH_MIN = 7;
constexpr int FVDISP_FORMAT_MAX = 56;     // bytes of a cformat()/sformat()/pformat() text
constexpr uint8_t FVDISP_NOT_GIVEN = 2;   // unresolved default of a switch

struct FvRowLabel {
    int32_t kind = 0;
    uint8_t new_term = 0;
    uint8_t gap_before = 0;
    int32_t nfactors = 0;
    std::vector<std::string> name_lines;
    std::vector<std::string> op_lines;
    std::vector<std::string> level_lines;
    uint8_t base = 0;
    uint8_t empty = 0;
    uint8_t omitted = 0;
    uint8_t all_base = 0;
    uint8_t name_always = 0;
    double b = 0;
    double std_err = 0;
    double beta = 0;
};

struct FvDisplayOpts {
    uint8_t vsquish = 0;
    uint8_t allbaselevels = 0;
    uint8_t baselevels = 0;
    uint8_t emptycells = 0;
    uint8_t omitted = 0;
    uint8_t lstretch = 0;
    uint8_t coeflegend = 0;
    uint8_t selegend = 0;
    uint8_t noci = 0;
    uint8_t nopvalues = 0;
    std::string cformat;
    std::string sformat;
    std::string pformat;
};

struct FvLabelLayout {
    int32_t indent = 0;
    int32_t width = 0;
    int32_t nextra = 0;
    int32_t wextra = 0;
    uint8_t first = 0;
    uint8_t constant = 0;
    uint8_t name = 0;
    uint8_t vbar = 0;
    uint8_t v0bar = 0;
    uint8_t v1bar = 0;
    uint8_t v1space = 0;
    uint8_t nolevel = 0;
    uint8_t compare = 0;
    uint8_t coding = 0;
    uint8_t versus = 0;
    uint8_t joint = 0;
    uint8_t gsem = 0;
    uint8_t mecmd = 0;
    uint8_t sem = 0;
    uint8_t star = 0;
    uint8_t fvlabel = 0;
    int32_t wrap_lines = 0;      // extra lines a wrapped text may take
    uint8_t wrap_on_width = 0;   // 1: wrap at the width, 0: at blanks
    uint8_t nocommas = 0;
    uint8_t live_labels = 0;     // value labels from the dataset, not the kept copies
    uint8_t not_first_row = 0;
    uint8_t align_left = 0;
    uint8_t keep_coding = 0;
    int32_t extra_indent = 0;
};

// Clears the record; b, std_err and beta become missing. 0.
int fvlab_state_init(FvRowLabel *label);
void fvlab_state_free(FvRowLabel *label);

// The display options of the current command's options. resolved: the
// defaults are settled here (allbaselevels/baselevels off, emptycells,
// omitted and lstretch on); otherwise switches not given are
// FVDISP_NOT_GIVEN. with_formats also reads cformat(), sformat() and
// pformat(). 0 or 198.
int fvdisp_parse_opts(ParseRecord *rec, FvDisplayOpts *o, bool resolved, bool with_formats);

// The label-column layout of the current command's options; summary_mode
// reads only fvlabel, fvwrap(), fvwrapon() and nocommas. 0 or 198.
int fvdisp_parse_layout(ParseRecord *rec, FvLabelLayout *l, bool resolved, bool summary_mode);

// 1 when the row is printed under the options (NULL: none given).
int fvlab_row_shown(const FvRowLabel &label, const FvDisplayOpts *o);

// Writes the label lines of a built row; the last line is left open for the
// caller's numbers. 0.
int fvlab_print(const FvRowLabel &label, const FvDisplayOpts *o, FvLabelLayout *l);

// One label line. shift -1 leaves a blank column after the text, +1 lets a
// trailing separator stand in that column; more: another line follows.
void fvlab_print_line(const std::string &text, FvLabelLayout *l, int shift, bool more);

// Display columns of a text.
int fvlab_width(const std::string &s);
