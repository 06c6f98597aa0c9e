// Option readers: after parse_std_syntax has recorded a command's options as
// pointers into the line, the command asks for each option it knows by name
// and minimum abbreviation. A reader marks what it consumed; the command
// ends with `opt_check_leftover`, which reports the first option nobody read
// ("option foo not allowed" / "option foo() incorrectly specified", 198).
//
// Every reader re-points the tokenizer at the option's text and does not
// restore it.
//
// Needs: the tokenizer, the parse record, the numlist and varlist parsers,
// errors and output primitives, the confidence-level setters, the settings.
#pragma once
#include <cstdint>

struct Tokenizer;
struct ParseRecord;

// The mark kept per option in a record's option_marks.
using OptionMark = uint8_t;
constexpr OptionMark OPT_UNTOUCHED = 0;
constexpr OptionMark OPT_CONSUMED = 1;      // bit 0
constexpr OptionMark OPT_RECOGNISED = 2;    // bit 1
constexpr OptionMark OPT_PARSED = 3;

// 1-based index of the option the latest lookup consumed, 0 none.
extern int32_t opt_last_index;

// The defaults that `set level` / `set clevel` made (the levels in force,
// level_in_force and clevel_in_force, are settings of engine/system).
extern double level_default;
extern double clevel_default;

// Level texts must be shorter than this.
constexpr int OPT_LEVEL_TEXT_MAX = 80;
// "no" + name: the name is cut to this many characters.
constexpr int OPT_NO_NAME_MAX = 125;

int opt_switch(Tokenizer *tok, ParseRecord *rec, const char *name,
               int minabbrev, int dflt);
int opt_switch_nocase(Tokenizer *tok, const char *name, int minabbrev,
                      int dflt);
int opt_int(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev,
            int dflt);
int opt_long(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev,
             int dflt);
int opt_numbers(Tokenizer *tok, ParseRecord *rec, const char *name,
                int minabbrev, double *out, int maxcount, bool case_sensitive);
int opt_numlist(Tokenizer *tok, ParseRecord *rec, const char *name,
                int minabbrev, double *out, int maxcount, bool missing_ok);
int opt_numlist_nocase(Tokenizer *tok, const char *name, int minabbrev,
                       double *out, int maxcount, bool missing_ok);
int opt_varlist(Tokenizer *tok, ParseRecord *rec, const char *name,
                int minabbrev, int32_t *vars_out, int max);
int opt_text(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev,
             char *out, int outlen);
int opt_words(Tokenizer *tok, ParseRecord *rec, const char *name,
              int minabbrev, char *out, int outlen, int maxwords);
// saving: saving(file[, replace]); else using(file). 1 file, 2 file and
// replace, 0 absent or rejected. path_out must hold 5287 bytes.
int opt_saving(Tokenizer *tok, ParseRecord *rec, int minabbrev,
               char *path_out, bool saving);
int opt_clevel_named(Tokenizer *tok, ParseRecord *rec, const char *name,
                     int minabbrev);
int opt_clevel(Tokenizer *tok, ParseRecord *rec, int minabbrev);
int opt_level_named(Tokenizer *tok, ParseRecord *rec, const char *name,
                    int minabbrev);
int opt_level(Tokenizer *tok, ParseRecord *rec, int minabbrev);
// Old-style weights: 1 when the weight ends up an aweight.
int opt_scale(Tokenizer *tok, ParseRecord *rec, int default_kind,
              int minabbrev);

int opt_check_leftover(Tokenizer *tok, ParseRecord *rec);
void opt_clear_marks(ParseRecord *rec);

int check_range_int(const char *label, int n, int lo, int hi);
int check_range_real(const char *label, double x, double lo, double hi);
int check_obs_number(const char *optname, int n, int lo, int hi);
