// Blocks and the operator prefixes of varlist elements.
//
// The block: the "{" command and the two body runners that if, while,
// foreach and forvalues use. A runner reads the lines after a block header
// up to the matching "}" and runs them; after a failing line (or Break) the
// rest is only scanned, so nested braces still match. A continue or break
// requested inside keeps scan mode alive for the enclosing loop body.
//
// The operator prefix: the letters, numbers and parenthesized items before
// the last "." of an element such as L2D.gdp, i(1 3)b2.region or 3b.rep,
// split into time-series letters and factor-variable operators.
//
// Needs: the line reader and command runner (execute.h), errors, the output
// primitives, the time-series operator parser and the integer numlist.
#pragma once
#include <cstdint>

struct Tokenizer;

// Size of the time-series letter buffer of parse_op_prefix; at most
// FV_TS_LETTERS_MAX characters are kept.
constexpr int FV_TS_LETTERS_SIZE = 80;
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

// Handler of the "{" command.
int cmd_block(int mode);
// Body runners, called with cmd_tok just after the "{" of the header line:
// 0 or the first failing line's code (198 for a missing "}", 1 for Break).
int block_run();
int block_run_old();
// The body of a block whose header was already checked (loops re-run it).
int block_run_body();

// 0, 198, 123, 1000. On 0 tok is at the name after the
// prefix (or back at the element's start when it has none).
int parse_op_prefix(Tokenizer *tok, char ts_letters[FV_TS_LETTERS_SIZE],
                    FvOpSpec *spec, bool term_mode, bool coding_ok, bool e_ok,
                    bool quiet);
// Rewrites text (at least FV_TS_LETTERS_SIZE bytes) in the normal form of
// its operators (LL. -> L2.).
int tsop_normalize(char *text, bool silent);
// 198 (with its message) when a factor-variable term carries S or D.
int fv_check_ts_letters(const char *ts_letters, bool header);

// One ascending table of levels with a flag byte each (values optional).
struct LevelTable {
    int32_t count;
    int32_t *levels;
    uint8_t *flags;
    double *values;   // may be null
};
constexpr int LEVEL_MERGE_A_ONLY_DROPPED = 1;  // levels only in A are left out
constexpr int LEVEL_MERGE_COMBINE = 2;         // a common level is flagged when either is
// Merges a and b into out (capacity entries; out->values may be null);
// *flagged gets the number of flagged levels. 0 or 123 (capacity reached).
int level_table_merge(LevelTable *out, const LevelTable *a, const LevelTable *b,
                      int capacity, int mode, int *flagged);
