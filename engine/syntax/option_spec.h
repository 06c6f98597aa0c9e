// Option specifications ("Detail noLabel Generate(string) Level(integer 5)
// Range(numlist max=2 >0) Vars(varlist numeric) *") and their matching
// against the options a user typed: one local macro per option.
//
// Leading capitals give an option's minimum abbreviation; a lower-case "no"
// in front of a switch gives its no-form. `*` collects what matched nothing
// into local options.
//
// Needs: the tokenizer, macro store, option readers (engine/interp/options.h),
// numlists, varlists, the clause engine's result text, errors and output.
#pragma once
#include <cstdint>

#include "engine/interp/names.h"

constexpr int OPTION_SPEC_MAX = 70;
constexpr int OPTION_NAME_MAX = NAME_MAX_BYTES;
// Numlist options hold at most this many numbers.
constexpr int OPTION_NUMLIST_MAX = 2500;
// A required integer option's default: stands for "not given".
constexpr int32_t OPTION_INT_ABSENT = -2147483647;

using OptionKind = uint8_t;
constexpr OptionKind OPTK_SWITCH = 1;
constexpr OptionKind OPTK_STRING = 2;
constexpr OptionKind OPTK_INTEGER = 3;
constexpr OptionKind OPTK_REAL = 4;
constexpr OptionKind OPTK_REST = 5;
constexpr OptionKind OPTK_NUMLIST = 6;
constexpr OptionKind OPTK_VARLIST = 7;
constexpr OptionKind OPTK_PASSTHRU = 8;
constexpr OptionKind OPTK_NAMELIST = 9;
constexpr OptionKind OPTK_CILEVEL = 10;
constexpr OptionKind OPTK_CRLEVEL = 11;

struct OptionSpec {
    double default_number;   // real default; numlist lower bound
    double upper_bound;      // numlist upper bound
    int32_t min_abbrev;
    int32_t value_a;         // switch no-flag; integer default; min count
    int32_t value_b;         // max count
    int32_t value_c;         // type restriction; local flag; numlist flags
    OptionKind kind;
    uint8_t required;
    uint8_t asis_or_ts;
    uint8_t fv, fvanova, lv;
    char name[OPTION_NAME_MAX + 1];
};

struct OptionSpecList {
    int32_t count;
    OptionSpec specs[OPTION_SPEC_MAX];
};

// Reads and deletes local options. 0 (no descriptors when undefined) or 197.
int option_specs_read(OptionSpecList *list);
int option_varlist_spec(OptionSpec *spec, int is_varname);
int option_numlist_spec(OptionSpec *spec);
// work holds line_max bytes.
int options_match(OptionSpecList *list, char *work, const char *sortindex,
                  const char *byindex);
int err_option_invalid(const char *name);
