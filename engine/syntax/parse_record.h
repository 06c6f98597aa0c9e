// The standard parse record and the common parse entry.
//
// Most built-in commands read their arguments in one shape: an optional
// varlist, then in any order if, in, using, =exp and [weight] clauses, then
// options after a comma. A command sets the clause specifications of a
// `ParseRecord` (usually the global `cmd_parse`), calls `parse_std_syntax`
// with the command-line tokenizer, reads its options with the opt_* readers
// (engine/interp/options.h) and finishes with `opt_check_leftover`.
//
// Options are recorded as pointers into the command line: they are valid only
// while that line is unchanged. Under a by prefix the first group parses and
// keeps a copy in the pool ("symbol"); later groups restore it.
//
// Needs: the tokenizer, errors and output primitives, varlist expansion,
// the expression compiler (if and weight), the dataset store and pool, the
// settings of engine/system, the by state of the interpreter.
#pragma once
#include <cstdint>

#include "engine/expr/expr_cache.h"
#include "engine/interp/names.h"
#include "engine/syntax/tsop.h"

struct Tokenizer;
struct ExprProgram;
struct FvToc;

// Clause specification values.
using ClauseMode = uint8_t;
constexpr ClauseMode CLAUSE_OPTIONAL = 0;
constexpr ClauseMode CLAUSE_REQUIRED = 1;
constexpr ClauseMode CLAUSE_SPECIAL = 2;       // meaning per clause
constexpr ClauseMode CLAUSE_NOT_ALLOWED = 3;
constexpr ClauseMode CLAUSE_LOCATE_ONLY = 4;   // if: found, not compiled

// Weight kinds as bits; 0 is the generic "weight".
using WeightType = uint8_t;
constexpr WeightType WEIGHT_GENERIC = 0;
constexpr WeightType WEIGHT_AW = 1;
constexpr WeightType WEIGHT_FW = 2;
constexpr WeightType WEIGHT_PW = 4;
constexpr WeightType WEIGHT_IW = 8;

constexpr int PARSE_MAX_OPTIONS = 70;
constexpr int PARSE_USING_SIZE = 5290;
constexpr int PARSE_IN_TEXT_SIZE = 32;    // in range as typed, 31 characters
constexpr int PARSE_MAX_GROUPS = 4;
constexpr int PARSE_MAX_TSOPS = 100;
constexpr int PARSE_NAME_SIZE = NAME_SIZE;      // one entry of a name table
// Largest observation number ("l" with in_spec 2).
constexpr int32_t PARSE_OBS_MAX = 2147483620;

// A varlist entry's time-series operator (none: NULL) and source variable.
struct VarTsPair {
    TsOp *op;
    int32_t var;
};

struct ParseRecord {
    ClauseMode tsop_spec;
    uint8_t fv_spec;          // 1: varlist through the factor-variable parser
    uint8_t vl_switch2;
    uint8_t fv_anova;
    uint8_t vl_switch4;
    uint8_t lv_allowed;
    uint8_t vl_switch6;
    ClauseMode in_spec;       // 2: observations may run past N
    ClauseMode if_spec;       // 4: located, not compiled
    ClauseMode varlist_spec;
    ClauseMode weight_spec;
    ClauseMode using_spec;    // 2: required, name may be missing
    ClauseMode exp_spec;
    ClauseMode by_spec;
    ClauseMode options_spec;
    uint8_t weight_mask;      // WeightType bits allowed
    uint8_t vl_existing;      // 1 existing variables, 0 new ones
    uint8_t need_any;         // one of varlist, if, in required
    uint8_t rest_allowed;     // stop at the first unknown token
    uint8_t skip_allowed;     // _skip in new-variable lists
    uint8_t exp_mode;
    uint8_t plain_compile;
    FvToc *fv_terms;
    uint8_t fv_active;
    uint8_t has_varlist;
    uint8_t has_in;
    char in_text[PARSE_IN_TEXT_SIZE];
    uint8_t has_if;
    uint8_t has_weight;
    WeightType weight_kind;
    uint8_t weight_kind2;
    uint8_t old_weight;       // the weight came as "=exp"
    uint8_t weight_note_off;  // suppresses the "weights assumed" note
    ExprProgram *ifpgm;
    ExprProgram *wepgm;
    char *options[PARSE_MAX_OPTIONS];
    int32_t noptions;
    uint8_t option_marks[PARSE_MAX_OPTIONS];
    char using_name[PARSE_USING_SIZE];
    int32_t nvars;
    int32_t aux_value;
    int32_t in_first, in_last;
    int32_t ngroups;
    int32_t group_start[PARSE_MAX_GROUPS + 1];
    int32_t *vl_vr;           // vl_capacity entries
    VarTsPair *vl_rcp;        // vl_capacity entries
    int32_t vl_capacity;      // entries allocated (varlist_capacity then)
    TsOp tsops[PARSE_MAX_TSOPS];
    int32_t ntsops;           // 0: no entry has operators
    char *alt_names;          // 129-byte names expressions resolve against
    int32_t alt_count;
    char *name_list;          // names collected by parse_record_add_name
    int32_t name_count, name_capacity;
};

// The record of the built-in commands.
extern ParseRecord cmd_parse;
// The observation range that evaluation uses.
extern int32_t obs_range_first;
extern int32_t obs_range_last;
// Set by the parse command while it calls the entry under by.
extern uint8_t parse_in_by_flag;

// Start-up of `cmd_parse`: clears it, points ifpgm/wepgm at the static
// program buffers and sizes the varlist tables from the maxvar setting
// (cmd_parse_size_varlists). 0 or 909.
int cmd_parse_startup();
// (Re)allocates cmd_parse's vl_vr and vl_rcp for maxvar + 1 entries, sets
// varlist_capacity and empties the varlist. 0 or 909 (tables unchanged).
int cmd_parse_size_varlists(int32_t maxvar);
// The per-command defaults of the clause and switch bytes (all but
// vl_switch6, plain_compile, fv_terms and fv_active); name_count to 0.
void parse_record_reset_specs(ParseRecord *rec);

// A command-owned record: 0 or 950 (nothing left allocated).
int parse_record_init(ParseRecord *rec);
void parse_record_clear(ParseRecord *rec);
void parse_record_free(ParseRecord *rec);

int parse_std_syntax(Tokenizer *tok, ParseRecord *rec);
int parse_std_clauses(Tokenizer *tok, ParseRecord *rec);
// parse_std_syntax for a record that takes "= exp" and an optional in range
// alone, when the text left is "=" and arithmetic on numbers (no names,
// quotes, brackets or commas, so no other clause can follow): the record
// ends as parse_std_syntax would leave it. PARSE_EXP_NOT_TAKEN when the text
// or the record does not qualify or the expression does not end the text
// (the tokenizer is then where it was), else 0 or the compile's code.
constexpr int PARSE_EXP_NOT_TAKEN = -1;
int parse_exp_only(Tokenizer *tok, ParseRecord *rec);
// The same for a text whose expression cache key and numbers the caller
// kept (exprcache_text_shape of that very text), the caller having found
// every character of it a number's, blank or operator
// (exprcache_number_char).
int parse_exp_only_shaped(Tokenizer *tok, ParseRecord *rec, ExprShape *shape);
int parse_in_range(Tokenizer *tok, ParseRecord *rec);
// -1 a kind of the mask, 0 the generic weight, 101 or 198.
int parse_weight_type(Tokenizer *tok, ParseRecord *rec);
int parse_if_in_options(Tokenizer *tok, ParseRecord *rec);
int parse_option_list(Tokenizer *tok, ParseRecord *rec);
// After an option's "(": steps to past the matching ")". 0, 100 or 198.
int opt_skip_paren_arg(Tokenizer *tok);

int parse_saved_store(ParseRecord *rec);
void parse_saved_restore(ParseRecord *rec);
void parse_saved_drop();

int parse_record_add_name(ParseRecord *rec, const char *name);

int is_varlist_end(const char *token);
int is_varlist_end_bracket(const char *token);
// Makes "name exp" read as "name = exp".
void tok_insert_equals(Tokenizer *tok);
// The "clear" option of data-loading commands, found without consuming.
int opt_clear_data(Tokenizer *tok);

// While a by prefix runs, no-observation codes (2000, 2001) become 0; a
// negative rc reads as 2000.
int by_ignore_noobs_rc(int rc);
