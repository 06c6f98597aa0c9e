#include "engine/system/message_tables.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char *PIECES[ERRMSG_PIECE_COUNT] = {
    "not possible on xp data\n",                   // 0
    "requires xp data\n",                          // 1
    "no; data in memory would be lost\n",          // 2
    "no dataset in use\n",                         // 3
    "syntax",                                      // 4
    "expression too long\n",                       // 5
    "%format",                                     // 6
    "request may not be combined with by\n",       // 7
    "you must start with an empty dataset\n",      // 8
    "last estimates",                              // 9
    "not possible with test\n",                    // 10
    "last test",                                   // 11
    "too few ",                                    // 12
    "too many ",                                   // 13
    "variables specified\n",                       // 14
    "values\n",                                    // 15
    "log file already open\n",                     // 16
    "not sorted\n",                                // 17
    "system limit exceeded - see manual\n",        // 18
    "no room to add more ",                        // 19
    "variables\n",                                 // 20
    "observations\n",                              // 21
    "no fullscreen hardware\n",                    // 22
    "no observations\n",                           // 23
    "unidentifiable error\n",                      // 24
    "%s not allowed\n",                            // 25
    "%s required\n",                               // 26
    "", "", "", "", "", "", "", "", "", "", "", "", "",  // 27-39
    "name",                                        // 40
    "no variables defined\n",                      // 41
    "%s already defined\n",                        // 42
    "%s ambiguous abbreviation\n",                 // 43
    "multiple by's not allowed\n",                 // 44
    "",                                            // 45
    "unrecognized command\n",                      // 46
    "", "",                                        // 47-48
    "file specification",                          // 49
    "record too long\n",                           // 50
    "unexpected end of file\n",                    // 51
    "file does not contain dictionary\n",          // 52
    "dictionary invalid\n",                        // 53
    "",                                            // 54
    "no log file open\n",                          // 55
    "",                                            // 56
    "repeated categorical variable in term\n",     // 57
    "repeated term\n",                             // 58
    "attempt to classify extraneous variable\n",   // 59
    "variable left unclassified\n",                // 60
    "variable classified inconsistently\n",        // 61
    "term contains more than 8 variables\n",       // 62
    "too many variables or values\n",              // 63
    "term not in model\n",                         // 64
    "'%s' found where %s expected\n",              // 65
    "xp (%d) - see manual\n",                      // 66
    "obs was %d, now %d\n",                        // 67
    "",                                            // 68
    "not possible with weighted data\n",           // 69
    "may not use noninteger frequency weights\n",  // 70
    "number",                                      // 71
    "nothing",                                     // 72
};

constexpr bool pieces_fit() {
    for (const char *p : PIECES)
        if (std::string_view(p).size() >= ERRMSG_PIECE_SIZE) return false;
    return true;
}
static_assert(pieces_fit(), "a message piece is longer than ERRMSG_PIECE_SIZE allows");

}  // namespace

const char *errmsg_piece_text(int n) {
    if (n < 0 || n >= ERRMSG_PIECE_COUNT) n = ERRMSG_PIECE_COUNT - 1;
    return PIECES[n];
}

char *errmsg_piece(char *dst, int n) {
    std::snprintf(dst, ERRMSG_PIECE_SIZE, "%s", errmsg_piece_text(n));
    return dst;
}
