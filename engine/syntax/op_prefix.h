// The operator prefix of a varlist element: the letters, numbers and
// parenthesized items before the last "." of an element such as L2D.gdp,
// i(1 3)b2.region or 3b.rep, split into time-series letters and
// factor-variable operators.
//
// Needs: the time-series operator parser (tsop.h), the integer numlist, the
// level-table merge, errors and the output primitives.
#pragma once
#include <cstdint>

#include "engine/syntax/tsop.h"

struct Tokenizer;

// Size of the time-series letter buffer of parse_op_prefix; at most
// FV_TS_LETTERS_MAX characters are kept.
constexpr int FV_TS_LETTERS_SIZE = TSOP_PREFIX_MAX;
constexpr int FV_TS_LETTERS_MAX = 78;
constexpr int FV_LEVELS_MAX = 100;
constexpr int FV_LABEL_SIZE = 5292;

enum FvLevelKind : int32_t {
    FV_LEVEL_NONE_GIVEN = 0,
    FV_LEVEL_NUMBER = 1,
    FV_LEVEL_NTH = 2,
    FV_LEVEL_FIRST = 3,
    FV_LEVEL_FREQUENT = 4,
    FV_LEVEL_LAST = 5,
    FV_LEVEL_NOBASE = 6,
    FV_LEVEL_LABEL = 7,
};

enum ContrastKind : int32_t {
    CONTRAST_NONE = 0,
    CONTRAST_A = 1, CONTRAST_AR, CONTRAST_G, CONTRAST_GW, CONTRAST_H,
    CONTRAST_HW, CONTRAST_J, CONTRAST_JW, CONTRAST_P, CONTRAST_PW,
    CONTRAST_Q, CONTRAST_QW, CONTRAST_R, CONTRAST_U,
};

struct FvLevelSpec {
    int32_t kind;    // FvLevelKind
    int32_t level;   // FV_LEVEL_NUMBER
    int32_t nth;     // FV_LEVEL_NTH
    char label[FV_LABEL_SIZE];  // FV_LEVEL_LABEL
};

struct FvLevelList {
    int32_t count;
    int32_t levels[FV_LEVELS_MAX];   // ascending
    uint8_t flags[FV_LEVELS_MAX];    // 1: omitted
    int32_t omit_count;
    int32_t omit_values[FV_LEVELS_MAX];
    int32_t levels_given;
};

struct FvOpSpec {
    FvLevelSpec level_spec;
    FvLevelList levels;
    uint8_t has_b, has_c, has_e, has_i, has_o, has_ts, has_v;
    int32_t contrast;   // ContrastKind
    int32_t v_level;    // -1 none
};

// 0, 198, 123, 1000. On 0 tok is at the name after the
// prefix (or back at the element's start when it has none).
int parse_op_prefix(Tokenizer *tok, char ts_letters[FV_TS_LETTERS_SIZE],
                    FvOpSpec *spec, bool term_mode, bool coding_ok, bool e_ok,
                    bool quiet);
// 198 (with its message) when a factor-variable term carries S or D.
int fv_check_ts_letters(const char *ts_letters, bool header);
