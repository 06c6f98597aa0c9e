// The label of a stripe element in a table of estimates: an equation line
// (empty without an equation), then the term, on one line abbreviated to
// the label column or wrapped over several lines. Widths are display
// columns; names are shortened with the variable-name abbreviation, which
// never goes below 5 columns.
//
// Needs: the stripe-element writer, UTF-8 widths, variable-name
// abbreviation.
#pragma once
#include <string>
#include <vector>

#include "engine/matrix/stripe_spec.h"

constexpr int LABEL_SINGLE_EXTRA = 20;   // extra room of single-line labels
constexpr int LABEL_NAME_MIN = 5;        // narrowest abbreviated name

// Adds text to list in pieces of at most w columns; the last piece gets
// end_char (0 none). Nothing is added for an empty text.
void label_wrap(std::vector<std::string> *list, const std::string &text, int w, char end_char);

// The lines of one element's label, appended to lines.
void matstripe_element_labels(const MatStripeSpec &spec, int w, bool single_line, bool narrow,
                              bool eq_colon, std::vector<std::string> *lines);
