// The clause engine shared by parse and syntax: clause specifications read
// from the caller's locals (varlist, using, if, in, exp, weight, then the
// options specification) drive the standard parse of a text, and each
// specification macro is replaced by the parsed result.
//
// Needs: the tokenizer, macro store, the standard parse record, varlist
// expansion, the option specifications (option_spec.h), errors and output.
#pragma once
#include <cstdint>

#include "engine/interp/names.h"

struct ParseRecord;

// Type restriction of a variable list.
using TypeRestriction = uint8_t;
constexpr TypeRestriction TYPE_ANY = 0;
constexpr TypeRestriction TYPE_NUMERIC = 1;
constexpr TypeRestriction TYPE_STRING = 2;
constexpr TypeRestriction TYPE_STR_FIXED = 3;
constexpr TypeRestriction TYPE_STRL = 4;

// At most this many characters of a specification macro are read.
constexpr int CLAUSE_SPEC_READ_MAX = 5399;
// _sortindex and _byindex values are read up to this many characters.
constexpr int CLAUSE_INDEX_NAME_MAX = NAME_MAX_BYTES;

struct ParseClause {
    int32_t min_count;
    int32_t max_count;
    uint8_t mode;          // ClauseMode: optional, required or not allowed
    uint8_t existing;
    uint8_t prefix;
    uint8_t none;
    uint8_t ts, fv, fvanova, lv;
    uint8_t generate;
    TypeRestriction type_restriction;
    uint8_t weight_mask;
    uint8_t first_weight;
};

// The clause engine over cmd_tok (the text to parse); work holds line_max
// bytes.
int parse_clauses(char *work);
// Reads and deletes the local of the clause name. 0 or 197.
int clause_spec_read(const char *name, ParseClause *clause);
// The text of cmd_parse's variable list into out (line_max bytes). name:
// clause or option name for the message (null: none); is_option selects the
// option wording. 0, 103 or 109.
int varlist_result_text(char *out, TypeRestriction restriction, const char *name,
                        bool is_option, const char *sortindex, const char *byindex);
// Every variable of the record's factor-variable terms must be numeric: 0 or
// 109.
int fv_string_check(const ParseRecord *rec, const char *name, bool is_option);

// Key of a result local: "_" + name, cut to 7 characters of name before
// version 7, to 127 after. out holds RESULT_KEY_SIZE bytes.
constexpr int RESULT_KEY_SIZE = 130;
char *result_macro_key(char *out, const char *name);
