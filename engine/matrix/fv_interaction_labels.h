// The label of an interaction element (a name line from all parts of the
// term, level lines from each factor's level at that element, as plain
// levels, contrasts or a comparison), and the fitting of any label text to
// the label column: shortening with "..", wrapping at blanks or at the
// width (fvwrap(), fvwrapon()), and splitting long names at separators.
//
// Needs: the term-label helpers (factor information, value labels,
// contrast texts), variable-name abbreviation, UTF-8 widths.
#pragma once
#include <string>

#include "engine/matrix/fv_row_label.h"
#include "engine/matrix/fv_term_labels.h"

// Builds the label of interaction element index into label. 0 or an error.
int fvlab_interaction(FvRowLabel *label, const FvDisplayOpts *o, FvLabelLayout *l, const FvLabelStripe &s,
                      int first, int index);

// text fitted to w columns: a name is abbreviated, other texts end in "..";
// a leading '(' and a trailing '#' or ')' are kept.
std::string fvlab_fit_text(const std::string &text, int w);

// Appends the lines of text wrapped to w columns (at blanks, or at the
// width) with at most n extra lines to lines.
void fvlab_wrap_word(const std::string &text, int w, int n, std::vector<std::string> *lines);
void fvlab_wrap_width(const std::string &text, int w, int n, std::vector<std::string> *lines);
// By the layout's fvwrapon() and fvwrap().
void fvlab_wrap(const std::string &text, int w, const FvLabelLayout &l, std::vector<std::string> *lines);

// Appends the name lines of a long name cut at its separators (sep the
// ordinary one, '#' or '*').
void fvlab_split_at_separators(const std::string &name, char sep, int w, std::vector<std::string> *lines);
