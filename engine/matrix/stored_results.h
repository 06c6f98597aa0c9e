// Stored results r(), e() and s(), and the return level that a running
// r-class program fills.
//
// r() and e() scalars go first to a fixed table of 20 slots each, in posting
// order; further scalars, every macro and every matrix are pool objects of
// the store's kinds (r() 20/21/22, e() 25/26/27, s() macros 30, the return
// level local_macro_level + 64/128/192). Each result carries a stamp
// (pool tag2; -1 visible, 98 hidden, 100..9999 historical before that
// version, 10000 historical) that only the listings read. Posting never
// removes an older result of the same name: posters clear first or use the
// put and replace forms. Lookups compare names byte for byte and remember
// their hit for the accessors, until the next lookup.
//
// The estimation results also include the objects of the estimation
// namespace (pool kind 5: "_b", "VCE", "Cns", the header "gamma"), the
// coefficient names (stripe kind 49) and the sample marker variable "(e)".
//
// Holding results: after rresult_table_to_objects / eresult_table_to_objects
// every result of the store is in pool objects, so a hold moves the kinds of
// `rresult_hold_kinds` / `eresult_hold_kinds` (pool_retype_all) away and
// back; `est_kind` and `est_names_have_ops` are the only other state to save
// with e() (and the marker variable "(e)" lives in the dataset). After r()
// objects were moved back, call rresult_note_objects.
//
// Needs: the pool, the matrix store and stripes, the macro store, the
// dataset's variable lookup, number formatting.
#pragma once
#include <cstdint>

// Hit kinds of the lookups.
constexpr int RESULT_NONE = 0;
constexpr int RESULT_SCALAR = 15;
constexpr int RESULT_MACRO = 5179;
constexpr int RESULT_MATRIX = 9;

// Stamps.
constexpr int STAMP_VISIBLE = -1;
constexpr int STAMP_HIDDEN = 98;
constexpr int STAMP_NONE_FOUND = 97;
constexpr int STAMP_HISTORICAL = 10000;

// Pool kinds of the stores.
constexpr int RKIND_SCALAR = 20;
constexpr int RKIND_MACRO = 21;
constexpr int EKIND_SCALAR = 25;
constexpr int EKIND_MACRO = 26;
constexpr int SKIND_MACRO = 30;
constexpr int RESULT_TABLE_SLOTS = 20;
constexpr int LEGACY_RESULT_SLOTS = 21;

// Store codes of the listings and result_find_in_class.
constexpr int STORE_R = 3;
constexpr int STORE_RETURN = 4;
constexpr int STORE_E = 5;
constexpr int STORE_S = 6;

// The pool kinds that make up all of r() and of e() once the tables are
// turned into objects; count written to *n.
const int *rresult_hold_kinds(int *n);
const int *eresult_hold_kinds(int *n);

// Results family of the current estimation (0 none, 18 posted, 19 posted
// with equation names) and whether the coefficient names carry operators.
constexpr int EST_POSTED = 18;
constexpr int EST_POSTED_EQ = 19;
extern int est_kind;
extern uint8_t est_names_have_ops;
extern double legacy_result_slots[LEGACY_RESULT_SLOTS];

// r().
void rresult_clear();
// Clears r() and sets the 21 legacy numbered results to system missing.
void rresult_reset();
void rresult_free_all();
// Stamp 0 is taken as visible, as the engine's own posters pass it.
int rresult_set_scalar(const char *name, double value, int stamp);
// A visible r() scalar that older programs also read by its legacy slot number.
void rresult_set_scalar_slot(const char *name, double value, int slot);
int rresult_set_macro(const char *name, const char *text, int len);
int rresult_set_macro_stamped(const char *name, const char *text, int stamp);
void rresult_replace_scalar(const char *name, double value, int stamp);
void rresult_drop(const char *name);
// After a program's return level became r() objects.
void rresult_note_objects();

// e().
int eresult_set_scalar(const char *name, double value, int stamp);
int eresult_set_macro(const char *name, const char *text, int stamp);
int eresult_put_scalar(const char *name, double value, int stamp);
int eresult_put_macro(const char *name, const char *text, int stamp);
void eresult_drop(const char *name);
void eresult_drop_estimates_name();
void eresult_clear(bool keep_tmpfile);
void est_objects_clear();
void eresult_clear_values();
// Whether e(b), e(V) or e(Cns) exists (letters b, V, C).
bool estim_matrix_exists(char letter);
// The current e(name) as an integer (-1 absent or not a number) or double.
int eresult_get_int(const char *name);
double eresult_get_double_or(const char *name, double dflt);
double eresult_get_scalar(const char *name);
char *eresult_get_macro(const char *name, char *dst, int dstlen);
// Clears e() and drops the sample marker "(e)".
void est_clear_all();

// s().
int sresult_set_macro(const char *name, const char *text);
void sresult_drop(const char *name);
void sresult_clear();

// The return level of the running program.
int return_set_scalar(const char *name, double value, int stamp);
int return_set_macro(const char *name, const char *text, int stamp);
void return_drop(const char *name);
int return_add();
void return_clear();

// Lookups: each returns the kind of the hit and remembers it.
int rresult_find(const char *name);
int eresult_find(const char *name);
int sresult_find(const char *name);
int return_results_find(const char *name);
int result_find_in_class(int store, const char *name);
void result_lookup_clear();
// Accessors of the last hit.
double result_last_value();
// A number by %18.0g without blanks, a macro cut to size - 1, "matrix",
// or "" for no hit.
char *result_last_text(char *buffer, int size);
int result_last_stamp();
const char *result_last_macro();
int result_last_as_double(double *out);
char *result_number_text(char *dst, double x);

// Table walks for result views: 1 with the slot, 0 past the end.
int rresult_slot(int i, char *name_out, double *value_out);
int eresult_slot(int i, char *name_out, double *value_out);

// Names for r(scalars) and the like: store 3, 5 or 6; what 1 scalars,
// 2 macros, 3 matrices, 4 functions. out holds line_max bytes; 0 or 1000.
int result_name_list(int store, int what, char *out);

// Turn the table slots into scalar objects: 0 or 950 (table unchanged).
int rresult_table_to_objects();
int eresult_table_to_objects();

// Whole-store holds: all of r() (or e() with its estimation objects) moves
// to the pool kinds base .. base + count - 1 and back. A restore first
// clears what is current. The sample marker "(e)" stays in the dataset.
constexpr int RRESULT_HOLD_KIND_COUNT = 7;
constexpr int ERESULT_HOLD_KIND_COUNT = 11;
struct EstHoldState {
    int kind = 0;
    uint8_t names_have_ops = 0;
};
int rresult_hold(int base);                         // 0 or 950 (nothing moved)
void rresult_unhold(int base);
int eresult_hold(int base, EstHoldState *state);    // 0 or 950 (nothing moved)
void eresult_unhold(int base, const EstHoldState &state);

// The holds of _estimates hold: slot s (0..ERESULT_HOLD_SLOTS - 1) keeps
// each e() kind, the estimation objects and the "S_E_" legacy globals,
// matrices, stripes and scalars in pool kinds s + base, the bases being 62
// + 301 * m. A move leaves no current results; a copy keeps them (and on
// a memory failure frees the slot's kinds: 950). Unholding clears what is
// current first. The sample marker "(e)" is the caller's business.
constexpr int ERESULT_HOLD_SLOTS = 301;
int eresult_hold_slot(int slot, bool copy, EstHoldState *state);
void eresult_unhold_slot(int slot, const EstHoldState &state);
void eresult_free_slot(int slot);
// Whether there are current estimation results to hold.
bool eresult_exist();

// The holds of _return hold: hold index i (0..RRESULT_HOLD_SLOTS - 1) keeps
// each r() kind in a pool kind of its own. Holding moves r() there (r() is
// then empty); unholding moves it back over a cleared r(); copying back
// leaves the hold as it was. 0 or 950; a failed copy leaves r() empty.
constexpr int RRESULT_HOLD_SLOTS = 10;
int rresult_hold_slot(int index);
void rresult_unhold_slot(int index);
int rresult_copy_slot(int index);
void rresult_free_slot(int index);
