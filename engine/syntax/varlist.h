// Varlist expansion: the words a user typed become an ordered list of
// variable numbers in a ParseRecord (or a plain array).
//
// Handles abbreviations, the wildcards *, ? and ~, ranges a-b in dataset
// order, _all, the default list (every variable but the estimation-sample
// marker "(e)"), new-variable lists with type words, _skip placeholders and
// value-label names, up to four parenthesised groups, and operator elements
// (L.x, L(1/3).(x y)) through the time-series operators. Nothing is undone on
// failure: entries appended and variables created before it stay.
//
// Needs: the tokenizer, errors, variable lookup (var_lookup, var_add), the
// dataset store, the settings of engine/system, tsop.h, numlist.h.
#pragma once
#include <cstddef>
#include <cstdint>

struct Tokenizer;
struct ParseRecord;

// The name of the estimation-sample marker variable.
constexpr const char *ESAMPLE_MARKER = "(e)";

int varlist_parse(Tokenizer *tok, ParseRecord *rec);
int varlist_parse_item(Tokenizer *tok, ParseRecord *rec);
int newvarlist_parse_item(Tokenizer *tok, int type, ParseRecord *rec);
int varlist_parse_tsop_item(Tokenizer *tok, ParseRecord *rec);
// A plain existing list into out (at most max), ending at a token that
// begins with `end` (consumed) or at the end of the text.
int varlist_parse_array(Tokenizer *tok, int32_t *out, int32_t *count,
                        int32_t max, char end);
int varlist_parse_array_item(Tokenizer *tok, int32_t *out, int32_t *count,
                             int32_t max);
// One existing variable named by a word that may hold "~"; -rc on failure.
int var_lookup_tilde(const char *name);

bool wildcard_match(const char *pattern, int plen, const char *name, int nlen);

int err_ambiguous_pattern(const char *text);  // 111
int err_invalid_varlist();                    // 198

// Empties the varlist of cmd_parse.
void parse_varlist_clear();

// Display abbreviation of a name within width bytes (clamped to 5..32),
// unambiguous among the dataset's names where it can be. Static buffer.
const char *abbrev_varname_bytes(const char *name, int width);
// At most one variable name of at least minlen bytes begins with head and
// ends with tail (the display abbreviations' uniqueness test).
bool abbrev_unique(const char *head, size_t hlen, const char *tail, size_t tlen,
                   size_t minlen);

// Collector of variable numbers for the factor-variable term parser.
struct TermVarLists {
    int16_t *vars;
    int16_t *vars2;
    int16_t *levels;      // TERMVARS_LEVELS entries
    int32_t capacity;
    int32_t nvars;
    int32_t nvars2;
    int32_t nlevels;
};
constexpr int TERMVARS_LEVELS = 8;
int termvars_init(TermVarLists *tv, int capacity);
void termvars_free(TermVarLists *tv);
int termvars_add(TermVarLists *tv, int var);
int termvars_add2(TermVarLists *tv, int var);
int termvars_add_level(TermVarLists *tv, int var);
void termvars_reverse_levels(TermVarLists *tv);
