// Time-series operators on variables (L., F., D., S. prefixes).
//
// `TsOp` is the operator record shared by the whole system; identical
// operators in one parse record share one copy in the record's `tsops`. This
// file holds the prefix grammar, its text form and the record's operator
// slots; operated values, materialising and tsrevar come later.
//
// Needs: the parse record, the tokenizer, errors, the text helpers.
#pragma once
#include <cstdint>

struct ParseRecord;
struct Tokenizer;

constexpr int TSOP_MAX_SEASONAL = 8;
constexpr int TSOP_TEXT_MAX = 20;      // canonical text must stay shorter
constexpr int TSOP_PREFIX_MAX = 80;    // operator part of an element
constexpr int TSOP_NUMLIST_MAX = 100;

// Lag (positive L, negative F), difference order, seasonal lags (ascending).
// All zero means no operator. Compared and copied as a whole.
struct TsOp {
    int32_t lag;
    int32_t order;
    int32_t nseasonal;
    int32_t seasonal[TSOP_MAX_SEASONAL];
};

// The operator part of an operator element: head(numlist)rest.
struct TsOpSpec {
    int32_t count;
    int32_t numbers[TSOP_NUMLIST_MAX];
    char head[TSOP_PREFIX_MAX];
    char rest[TSOP_PREFIX_MAX];
};

bool tsop_empty(const TsOp *op);
// 0, 198 (invalid), 1000 (too long), 101 (b., i., o.); 1 silently while
// internal_op is set.
int tsop_parse(TsOp *out, const char *prefix);
// Static text; "" for NULL or an empty record.
const char *tsop_format(const TsOp *op, bool trailing_dot);

// Entry i's operator pair: none for NULL or empty op, else the record's
// shared copy and the variable of entry i. 0 or 1000.
int parse_add_tsop(ParseRecord *rec, const TsOp *op, int i);
int tsop_intern(ParseRecord *rec, TsOp **slot_out, const TsOp *op);
int parse_var_index(const ParseRecord *rec, int i);
const TsOp *parse_var_tsop(const ParseRecord *rec, int i);
// Operator text with "." and the variable's name (name alone without one).
const char *tsop_var_name(const TsOp *op, int var);
const char *varlist_entry_name(int i);

// Time-series settings: time variable, panel variable (0 none), delta.
extern int ts_time_var;
extern int ts_panel_var;
extern double ts_delta;
int ts_settings_load();

// Storage type of an operated variable.
int tsop_storage_type(int type, const TsOp *op);

// Operator parts of varlist elements.
int tsop_spec_parse(Tokenizer *tok, TsOpSpec *spec, const char *from,
                    const char *to);
// Operator text of variant k (head, k-th number, rest) into out
// (TSOP_VARIANT_SIZE bytes); false when there is no k-th variant.
constexpr int TSOP_VARIANT_SIZE = 2 * TSOP_PREFIX_MAX + 16;
bool tsop_spec_variant(char *out, const TsOpSpec *spec, int k);
