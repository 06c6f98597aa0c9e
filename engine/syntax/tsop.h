// Time-series operators on variables (L., F., D., S. prefixes).
//
// `TsOp` is the operator record shared by the whole system; identical
// operators in one parse record share one copy in the record's `tsops`. This
// file holds the prefix grammar, its text form, the record's operator slots,
// operated values (lags searched within panels, differences, seasonal
// differences), their temporary variables and the tsrevar command.
//
// Needs: the parse record, the tokenizer, errors, the text helpers, the
// dataset store, variable lookup, stored results, temporary names.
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
// Rewrites text (TSOP_PREFIX_MAX bytes) in the normal form of
// its operators (LL. -> L2.).
int tsop_normalize(char *text, bool silent);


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

// The observation (1-based) whose panel equals obs's and whose time is
// lag x ts_delta earlier (a negative lag: later), searched within
// obs_range_first..obs_range_last; 0 when there is none. Needs the
// time-series settings loaded and the data sorted by panel and time.
int tsop_find_obs(int obs, int lag);
// The value of var under op at obs (system missing where an operand is
// missing or an observation absent); the stored value for no operator.
double tsop_value(const TsOp *op, int var, int obs);
double parse_var_value(ParseRecord *rec, int i, int obs);

// "prefix.name": the canonical operator text (TSOP_PREFIX_MAX bytes, "" when
// none) and the checked name (129 bytes).
int tsop_split_name(char *op_out, char *name_out, char *text);
int tsop_var_lookup(TsOp *out, int *var_out, char *text);
// As tsop_var_lookup without messages: 111 (var -111) when the name is not
// found, 198 for a bad prefix, 1000 for a long one.
int tsop_var_lookup_silent(TsOp *out, int *var_out, char *text);

// Temporary variables holding operated values, put into vl_vr.
int parse_tsops_materialize(ParseRecord *rec);
int tsop_materialize_entry(ParseRecord *rec, int i);

// The variable count when tsrevar last finished.
extern int tsrevar_floor;
// The name of the variable whose "tsrevar" characteristic holds key, into
// owner_out (129 bytes); null when none.
char *tsrevar_find(char *owner_out, const char *key);
// "prefix.name" shortened to width columns. Static text.
const char *abbrev_tsvarname(const char *text, int width);
// Dispatcher handler of tsrevar.
int tsrevar_cmd(int mode);
// Records the current dataset's file name for c(filename) (the settings'
// dataset_filename_set does the work).
void dataset_set_filename(const char *path);
