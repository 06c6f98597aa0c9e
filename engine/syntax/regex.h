// The engine's own regular expressions: a compiler from a pattern to a
// compact node program and a backtracking matcher over bytes (no locale, no
// case folding, no multibyte awareness).
//
// Syntax: "|" alternatives (an empty one matches the empty text); "*", "+"
// and "?" after an atom; atoms "^", "$", ".", "[...]" / "[^...]" bracket
// sets with byte ranges, "(...)" subexpressions (at most 9), "\" quoting the
// next byte, and runs of ordinary bytes.
//
// regex_compile returns one malloc'd block, released with regex_free. A
// failure prints one error-class line "regexp: <text>" and gives NULL
// (compiler) or 0 (matcher); no return code is set. regex_exec reports the
// leftmost match, with greedy preference: slot 0 of match_start/match_end
// is the whole match, slots 1 to 9 the subexpressions in the order of their
// "(" (the last iteration of a repeated one; NULL when it did not take part).
//
// Needs: the output primitives (the error-class message line).
#pragma once
#include <cstdint>

constexpr int REGEX_SLOTS = 10;             // slot 0 plus nine subexpressions
constexpr int REGEX_PROGRAM_MAX = 32766;    // bytes of a compiled program
constexpr uint8_t REGEX_MAGIC = 0234;       // first byte of every program

struct RegexProg {
    const char *match_start[REGEX_SLOTS];
    const char *match_end[REGEX_SLOTS];
    char first_byte;        // every match begins with it, or 0
    int anchored;           // 1 when the pattern begins with "^"
    const char *must_text;  // a literal run every match contains, or NULL
    int must_len;
    unsigned char *program;  // inside the same block, after this header
};

RegexProg *kvregcomp(const char *pattern);
int kvregexec(RegexProg *prog, const char *subject);

// Public entries with the same contracts.
RegexProg *regex_compile(const char *pattern);
int regex_exec(RegexProg *prog, const char *subject);
void regex_free(RegexProg *prog);
