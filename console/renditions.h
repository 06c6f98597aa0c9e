// Console renditions: the escape sequences, set with `set conren`, that the
// terminal sink sends when the class, face or underlining of the results
// changes. 21 class entries (style sf/it/bf by class result, text, blue,
// error, input, link, hilite), plus reset, uloff and ulon; all empty at
// start, so a terminal shows plain text until the user defines them.
//
// Needs: the command tokenizer, the output primitives, the results stream
// (its underline-possible flag), plain_output.
#pragma once
#include <string>

constexpr int CONREN_SEQ_MAX = 19;
constexpr int CONREN_STYLES = 3;
constexpr int CONREN_CLASSES = 7;

struct RenditionTable {
    std::string cls[CONREN_STYLES * CONREN_CLASSES];  // style * 7 + class
    std::string reset, uloff, ulon;
};
extern RenditionTable conren;

// set conren [clear | [sf|it|bf] name sequence...]: 0 or 198.
int conren_set();
void conren_report();
// The bytes to send before a run of attribute word attr (empty when the
// rendition does not change); keeps the last attribute and underline state.
std::string conren_switch(unsigned attr);
// Forgets the last attribute sent (the next run sends its rendition).
void conren_forget();
