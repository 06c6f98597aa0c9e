#include "engine/matrix/stored_results.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/interp/number_text.h"
#include <cmath>
#include "engine/matrix/matrix_stripes.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

int est_kind = 0;
uint8_t est_names_have_ops = 0;
// Missing until a command fills them.
double legacy_result_slots[LEGACY_RESULT_SLOTS] = {
    MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT,
    MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT,
    MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT,
    MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT,
    MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT,
    MissingValue::DOUBLE_DOT};

namespace {

constexpr int RESULT_NAME_SIZE = 129;
constexpr int16_t RESULT_TAG1 = -1;
constexpr int LOOKUP_TEXT_NUMBER = 254;   // bytes of a macro read as a number
constexpr char ESTIMATES_NAME[] = "_estimates_name";
constexpr char SAMPLE_MARKER[] = "(e)";
constexpr char LEGACY_E_PREFIX[] = "S_E_";

// Kinds that r() occupies, in the order a clear frees them.
constexpr int R_KINDS[] = {20, 21, 22, 23, 24, 52, 53};
// All of e(): its kinds, the estimation objects, the coefficient names and
// the kept value labels.
constexpr int E_HOLD_KINDS[] = {25, 26, 27, 28, 29, 54, 55, 5, 49, 56, 60};
static_assert(sizeof R_KINDS / sizeof R_KINDS[0] == RRESULT_HOLD_KIND_COUNT);
static_assert(sizeof E_HOLD_KINDS / sizeof E_HOLD_KINDS[0] == ERESULT_HOLD_KIND_COUNT);
constexpr int E_CLEAR_KINDS[] = {5, 49, 56, 60, 25, 26, 27, 28, 54, 29, 55};
constexpr int EST_OBJECT_KINDS[] = {5, 49, 56};

struct Slot {
    char name[RESULT_NAME_SIZE];
    double value;
    int32_t stamp;
};

struct Table {
    Slot slots[RESULT_TABLE_SLOTS];
    int n = 0;
};

Table r_table, e_table;
// bit 0: the r() table is in use; bit 1: r() objects may exist.
uint8_t retval_flag = 0;

enum Where { NOWHERE = 0, R_SLOT = 1, E_SLOT = 2, SCALAR_OBJ = 3, MACRO_OBJ = 4, MATRIX_OBJ = 5 };

struct LookupState {
    int where = NOWHERE;
    int slot = 0;
    void *object = nullptr;
} last;

int visible(int stamp) { return stamp == 0 ? STAMP_VISIBLE : stamp; }

int ret_kind(int offset) { return local_macro_level + offset; }

void free_named(const char *name, int kind) {
    if (void *p = pool_find(name, kind)) pool_free(p);
}

// Scalar object: one double, stamp in tag2.
int make_scalar(const char *name, int kind, double value, int stamp) {
    void *p = pool_create_ex(name, kind, 0, RESULT_TAG1, static_cast<int16_t>(stamp), 8);
    if (p == nullptr) return 950;
    std::memcpy(p, &value, 8);
    return 0;
}

int make_macro(const char *name, int kind, const char *text, int len, int stamp) {
    void *p = pool_create_ex(name, kind, len + 1, RESULT_TAG1, static_cast<int16_t>(stamp), len + 1);
    if (p == nullptr) return 950;
    std::memcpy(p, text, static_cast<size_t>(len));
    static_cast<char *>(p)[len] = '\0';
    return 0;
}

void table_post(Table &t, const char *name, double value, int stamp) {
    Slot &s = t.slots[t.n++];
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.value = value;
    s.stamp = stamp;
}

int table_find(const Table &t, const char *name) {
    for (int i = 0; i < t.n; ++i)
        if (std::strcmp(t.slots[i].name, name) == 0) return i;
    return -1;
}

void table_remove(Table &t, int i) {
    for (int k = i + 1; k < t.n; ++k) t.slots[k - 1] = t.slots[k];
    --t.n;
}

// Drops name from a table and, when the table had no slot of it, the
// scalar, macro and matrix objects of the kinds.
void drop_result(Table *t, const char *name, int scalar_kind, int macro_kind, int matrix_kind) {
    if (t != nullptr) {
        int i = table_find(*t, name);
        if (i >= 0) {
            table_remove(*t, i);
            return;
        }
    }
    free_named(name, scalar_kind);
    free_named(name, macro_kind);
    if (pool_find(name, matrix_kind) != nullptr) matrix_drop_all(name, matrix_kind);
}

int objects_find(const char *name, int scalar_kind, int macro_kind, int matrix_kind) {
    if (scalar_kind > 0)
        if (void *p = pool_lookup(name, scalar_kind, nullptr)) {
            last = {SCALAR_OBJ, 0, p};
            return RESULT_SCALAR;
        }
    if (macro_kind > 0)
        if (void *p = pool_lookup(name, macro_kind, nullptr)) {
            last = {MACRO_OBJ, 0, p};
            return RESULT_MACRO;
        }
    if (matrix_kind > 0)
        if (void *p = pool_lookup(name, matrix_kind, nullptr)) {
            last = {MATRIX_OBJ, 0, p};
            return RESULT_MATRIX;
        }
    return RESULT_NONE;
}

double scalar_value(const void *p) {
    double x;
    std::memcpy(&x, p, 8);
    return x;
}

int table_to_objects(Table &t, int kind) {
    for (int i = 0; i < t.n; ++i) {
        if (make_scalar(t.slots[i].name, kind, t.slots[i].value, t.slots[i].stamp) != 0) {
            for (int k = i - 1; k >= 0; --k) free_named(t.slots[k].name, kind);
            return 950;
        }
    }
    t.n = 0;
    return 0;
}

int slot_copy(const Table &t, bool in_use, int i, char *name_out, double *value_out) {
    if (!in_use || i < 0 || i >= t.n) return 0;
    if (name_out) std::strcpy(name_out, t.slots[i].name);
    if (value_out) *value_out = t.slots[i].value;
    return 1;
}

// Appends a name to a list of at most line_max - 1 bytes: 0 or 1000.
int list_append(std::string &out, const char *name) {
    size_t len = std::strlen(name);
    if (out.empty() ? len >= static_cast<size_t>(line_max) : out.size() + 1 + len >= static_cast<size_t>(line_max))
        return error(1000);
    if (!out.empty()) out.push_back(' ');
    out.append(name);
    return 0;
}

int list_kind(std::string &out, int kind) {
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, kind, nullptr); p != nullptr; p = pool_next(p, name, kind, nullptr))
        if (int rc = list_append(out, name)) return rc;
    return 0;
}

}  // namespace

const int *rresult_hold_kinds(int *n) {
    *n = static_cast<int>(sizeof R_KINDS / sizeof R_KINDS[0]);
    return R_KINDS;
}

const int *eresult_hold_kinds(int *n) {
    *n = static_cast<int>(sizeof E_HOLD_KINDS / sizeof E_HOLD_KINDS[0]);
    return E_HOLD_KINDS;
}

// ---------------------------------------------------------------------------
// r()

void rresult_clear() {
    // The walk is cheap when a kind is empty, so objects that came from a
    // program's return level are freed whatever the flag says.
    for (int k : R_KINDS) pool_free_type(k);
    r_table.n = 0;
    retval_flag = 0;
}

void rresult_free_all() { rresult_clear(); }

void rresult_reset() {
    rresult_clear();
    for (double &x : legacy_result_slots) x = system_missing;
}

void rresult_note_objects() { retval_flag |= 2; }

int rresult_set_scalar(const char *name, double value, int stamp) {
    if (name == nullptr) return 0;
    stamp = visible(stamp);
    if (!(retval_flag & 1)) {
        r_table.n = 0;
        retval_flag |= 1;
    }
    if (r_table.n >= RESULT_TABLE_SLOTS) {
        retval_flag |= 2;
        make_scalar(name, RKIND_SCALAR, value, stamp);
        return 0;
    }
    table_post(r_table, name, value, stamp);
    return 0;
}

int rresult_set_macro_stamped(const char *name, const char *text, int stamp) {
    if (name == nullptr || text == nullptr || text[0] == '\0') return 0;
    retval_flag |= 2;
    make_macro(name, RKIND_MACRO, text, static_cast<int>(std::strlen(text)), visible(stamp));
    return 0;
}

void rresult_set_scalar_slot(const char *name, double value, int slot) {
    rresult_set_scalar(name, value, STAMP_VISIBLE);
    if (slot >= 0 && slot < LEGACY_RESULT_SLOTS) legacy_result_slots[slot] = value;
}

int rresult_set_macro(const char *name, const char *text, int len) {
    if (name == nullptr || text == nullptr || len <= 0) return 0;
    retval_flag |= 2;
    make_macro(name, RKIND_MACRO, text, len, STAMP_VISIBLE);
    return 0;
}

void rresult_replace_scalar(const char *name, double value, int stamp) {
    if (rresult_find(name) == RESULT_SCALAR && last.where == R_SLOT) {
        r_table.slots[last.slot].value = value;
        r_table.slots[last.slot].stamp = visible(stamp);
    }
}

void rresult_drop(const char *name) {
    if (name == nullptr) return;
    drop_result((retval_flag & 1) ? &r_table : nullptr, name, RKIND_SCALAR, RKIND_MACRO, MATNS_R);
}

// ---------------------------------------------------------------------------
// e()

int eresult_set_scalar(const char *name, double value, int stamp) {
    stamp = visible(stamp);
    if (e_table.n >= RESULT_TABLE_SLOTS) return make_scalar(name, EKIND_SCALAR, value, stamp);
    table_post(e_table, name, value, stamp);
    return 0;
}

int eresult_set_macro(const char *name, const char *text, int stamp) {
    if (text == nullptr || text[0] == '\0') return 0;
    return make_macro(name, EKIND_MACRO, text, static_cast<int>(std::strlen(text)), visible(stamp));
}

int eresult_put_scalar(const char *name, double value, int stamp) {
    eresult_drop(name);
    eresult_drop_estimates_name();
    return eresult_set_scalar(name, value, stamp);
}

int eresult_put_macro(const char *name, const char *text, int stamp) {
    eresult_drop(name);
    eresult_drop_estimates_name();
    return eresult_set_macro(name, text, stamp);
}

void eresult_drop(const char *name) { drop_result(&e_table, name, EKIND_SCALAR, EKIND_MACRO, MATNS_E); }

void eresult_drop_estimates_name() { free_named(ESTIMATES_NAME, EKIND_MACRO); }

void est_objects_clear() {
    est_kind = 0;
    est_names_have_ops = 0;
    for (int k : EST_OBJECT_KINDS) pool_free_type(k);
}

void eresult_clear(bool) {
    est_kind = 0;
    est_names_have_ops = 0;
    e_table.n = 0;
    for (int k : E_CLEAR_KINDS) pool_free_type(k);
    // The legacy estimation globals and their kin go with the results.
    const size_t plen = std::strlen(LEGACY_E_PREFIX);
    const int kinds[] = {2, 15, 9};
    for (int kind : kinds) {
        char name[POOL_NAME_SIZE];
        void *p = pool_next(nullptr, name, kind, nullptr);
        while (p != nullptr) {
            char next_name[POOL_NAME_SIZE];
            void *next = pool_next(p, next_name, kind, nullptr);
            if (std::strncmp(name, LEGACY_E_PREFIX, plen) == 0) {
                if (kind == 9) matrix_drop_all(name, MATNS_PLAIN);
                else pool_free(p);
            }
            p = next;
            std::memcpy(name, next_name, sizeof name);
        }
    }
}

void eresult_clear_values() {
    e_table.n = 0;
    pool_free_type(EKIND_SCALAR);
    pool_free_type(EKIND_MACRO);
}

void est_clear_all() {
    eresult_clear(false);
    if (int v = var_find(SAMPLE_MARKER)) dsa_drop_var(dsa_current, v, true);
}

bool estim_matrix_exists(char letter) {
    const char *name = letter == 'b' ? "_b" : letter == 'V' ? "VCE" : letter == 'C' ? "Cns" : nullptr;
    if (name == nullptr) return false;
    void *p = pool_find(name, MATNS_ESTIMATION);
    return p != nullptr && pool_entry(p)->user >= MAT_DENSE && pool_entry(p)->user <= MAT_SPARSE;
}

int eresult_get_int(const char *name) {
    double x = 0;
    if (eresult_find(name) == RESULT_NONE || result_last_as_double(&x) != 0) return -1;
    if (MissingValue::is_missing(x) || x > 2147483620.0 || x < -2147483647.0) return -1;
    return static_cast<int>(std::floor(x + 0.5));
}

double eresult_get_double_or(const char *name, double dflt) {
    double x = 0;
    if (eresult_find(name) == RESULT_NONE || result_last_as_double(&x) != 0) return dflt;
    return x;
}

double eresult_get_scalar(const char *name) {
    return eresult_find(name) == RESULT_SCALAR ? result_last_value() : system_missing;
}

char *eresult_get_macro(const char *name, char *dst, int dstlen) {
    dst[0] = '\0';
    if (const char *p = static_cast<const char *>(pool_find(name, EKIND_MACRO)))
        std::snprintf(dst, static_cast<size_t>(dstlen), "%s", p);
    return dst;
}

// ---------------------------------------------------------------------------
// s()

int sresult_set_macro(const char *name, const char *text) {
    sresult_drop(name);
    if (text == nullptr || text[0] == '\0') return 0;
    return make_macro(name, SKIND_MACRO, text, static_cast<int>(std::strlen(text)), STAMP_VISIBLE);
}

void sresult_drop(const char *name) { free_named(name, SKIND_MACRO); }

void sresult_clear() { pool_free_type(SKIND_MACRO); }

// ---------------------------------------------------------------------------
// The return level

void return_drop(const char *name) {
    free_named(name, ret_kind(RETLEVEL_SCALAR));
    free_named(name, ret_kind(RETLEVEL_MACRO));
    if (pool_find(name, ret_kind(RETLEVEL_MATRIX)) != nullptr)
        matrix_drop_all(name, ret_kind(RETLEVEL_MATRIX));
}

int return_set_scalar(const char *name, double value, int stamp) {
    return_drop(name);
    return make_scalar(name, ret_kind(RETLEVEL_SCALAR), value, visible(stamp));
}

int return_set_macro(const char *name, const char *text, int stamp) {
    return_drop(name);
    if (text == nullptr || text[0] == '\0') return 0;
    return make_macro(name, ret_kind(RETLEVEL_MACRO), text, static_cast<int>(std::strlen(text)),
                      visible(stamp));
}

int return_add() {
    if (retval_flag & 1) {
        for (int i = 0; i < r_table.n; ++i) {
            const Slot &s = r_table.slots[i];
            if (pool_find(s.name, ret_kind(RETLEVEL_SCALAR)) || pool_find(s.name, ret_kind(RETLEVEL_MACRO)) ||
                pool_find(s.name, ret_kind(RETLEVEL_MATRIX)))
                continue;
            if (make_scalar(s.name, ret_kind(RETLEVEL_SCALAR), s.value, s.stamp) != 0) return 950;
        }
    }
    if (retval_flag & 2) {
        const int to[] = {RETLEVEL_SCALAR, RETLEVEL_MACRO, RETLEVEL_MATRIX, RETLEVEL_ROWNAMES,
                          RETLEVEL_COLNAMES, RETLEVEL_ROWSTORE, RETLEVEL_COLSTORE};
        for (int k = 0; k < 7; ++k) pool_retype_all(R_KINDS[k], ret_kind(to[k]));
        for (int k : R_KINDS) pool_free_type(k);
    }
    r_table.n = 0;
    retval_flag = 0;
    static int poll_count = 0;
    break_poll(&poll_count);
    return out_break;
}

void return_clear() {
    const int offs[] = {RETLEVEL_SCALAR, RETLEVEL_MACRO, RETLEVEL_MATRIX, RETLEVEL_COLNAMES,
                        RETLEVEL_COLSTORE, RETLEVEL_ROWNAMES, RETLEVEL_ROWSTORE};
    for (int o : offs) pool_free_type(ret_kind(o));
}

// ---------------------------------------------------------------------------
// Lookups

int rresult_find(const char *name) {
    last = {};
    if (name == nullptr) return RESULT_NONE;
    if (retval_flag & 1) {
        int i = table_find(r_table, name);
        if (i >= 0) {
            last = {R_SLOT, i, nullptr};
            return RESULT_SCALAR;
        }
    }
    return objects_find(name, RKIND_SCALAR, RKIND_MACRO, MATNS_R);
}

int eresult_find(const char *name) {
    last = {};
    if (name == nullptr) return RESULT_NONE;
    int i = table_find(e_table, name);
    if (i >= 0) {
        last = {E_SLOT, i, nullptr};
        return RESULT_SCALAR;
    }
    return objects_find(name, EKIND_SCALAR, EKIND_MACRO, MATNS_E);
}

int sresult_find(const char *name) {
    last = {};
    if (name == nullptr) return RESULT_NONE;
    return objects_find(name, 0, SKIND_MACRO, 0);
}

int return_results_find(const char *name) {
    last = {};
    if (name == nullptr) return RESULT_NONE;
    return objects_find(name, ret_kind(RETLEVEL_SCALAR), ret_kind(RETLEVEL_MACRO), ret_kind(RETLEVEL_MATRIX));
}

int result_find_in_class(int store, const char *name) {
    switch (store) {
    case STORE_R: return rresult_find(name);
    case STORE_RETURN: return return_results_find(name);
    case STORE_E: return eresult_find(name);
    case STORE_S: return sresult_find(name);
    default: return RESULT_NONE;
    }
}

void result_lookup_clear() { last = {}; }

double result_last_value() {
    switch (last.where) {
    case R_SLOT: return r_table.slots[last.slot].value;
    case E_SLOT: return e_table.slots[last.slot].value;
    case SCALAR_OBJ: return scalar_value(last.object);
    default: return system_missing;
    }
}

char *result_number_text(char *dst, double x) {
    char buf[64];
    format_number_n(buf, sizeof buf, "%18.0g", x);
    const char *a = buf;
    while (*a == ' ') ++a;
    std::strcpy(dst, a);
    size_t n = std::strlen(dst);
    while (n > 0 && dst[n - 1] == ' ') dst[--n] = '\0';
    return dst;
}

char *result_last_text(char *buffer, int size) {
    if (buffer == nullptr || size <= 0) return buffer;
    buffer[0] = '\0';
    switch (last.where) {
    case R_SLOT: case E_SLOT: case SCALAR_OBJ: {
        char num[64];
        result_number_text(num, result_last_value());
        std::snprintf(buffer, static_cast<size_t>(size), "%s", num);
        break;
    }
    case MACRO_OBJ:
        std::snprintf(buffer, static_cast<size_t>(size), "%s", static_cast<const char *>(last.object));
        break;
    case MATRIX_OBJ:
        std::snprintf(buffer, static_cast<size_t>(size), "matrix");
        break;
    default:
        break;
    }
    return buffer;
}

int result_last_stamp() {
    switch (last.where) {
    case R_SLOT: return r_table.slots[last.slot].stamp;
    case E_SLOT: return e_table.slots[last.slot].stamp;
    case SCALAR_OBJ: case MACRO_OBJ: return pool_entry(last.object)->tag2;
    default: return STAMP_NONE_FOUND;
    }
}

const char *result_last_macro() {
    return last.where == MACRO_OBJ ? static_cast<const char *>(last.object) : nullptr;
}

int result_last_as_double(double *out) {
    switch (last.where) {
    case R_SLOT: case E_SLOT: case SCALAR_OBJ:
        *out = result_last_value();
        return 0;
    case MACRO_OBJ: {
        char buf[LOOKUP_TEXT_NUMBER + 1];
        std::snprintf(buf, sizeof buf, "%s", static_cast<const char *>(last.object));
        double x = 0;
        if (text_to_double(buf, &x, false) != 0) return 1;
        *out = x;
        return 0;
    }
    default:
        return 1;
    }
}

int rresult_slot(int i, char *name_out, double *value_out) {
    return slot_copy(r_table, (retval_flag & 1) != 0, i, name_out, value_out);
}

int eresult_slot(int i, char *name_out, double *value_out) {
    return slot_copy(e_table, true, i, name_out, value_out);
}

int result_name_list(int store, int what, char *out) {
    std::string list;
    int rc = 0;
    if (what == 1 && (store == STORE_R || store == STORE_E)) {
        const Table &t = store == STORE_R ? r_table : e_table;
        if (store == STORE_E || (retval_flag & 1))
            for (int i = 0; i < t.n && rc == 0; ++i) rc = list_append(list, t.slots[i].name);
        if (rc == 0) rc = list_kind(list, store == STORE_R ? RKIND_SCALAR : EKIND_SCALAR);
    } else if (what == 2) {
        rc = list_kind(list, store == STORE_R ? RKIND_MACRO : store == STORE_E ? EKIND_MACRO : SKIND_MACRO);
    } else if (what == 3 && store == STORE_E) {
        if (estim_matrix_exists('b')) rc = list_append(list, "b");
        if (rc == 0 && estim_matrix_exists('V')) rc = list_append(list, "V");
        if (rc == 0 && version_in_force >= 1100 && estim_matrix_exists('C')) rc = list_append(list, "Cns");
        if (rc == 0) rc = list_kind(list, MATNS_E);
    } else if (what == 3 && store == STORE_R) {
        rc = list_kind(list, MATNS_R);
    } else if (what == 4 && store == STORE_E) {
        if (est_kind != 0 && var_find(SAMPLE_MARKER) > 0) rc = list_append(list, "sample");
    }
    std::memcpy(out, list.c_str(), list.size() + 1);
    return rc;
}

int rresult_table_to_objects() {
    if (!(retval_flag & 1)) return 0;
    if (int rc = table_to_objects(r_table, RKIND_SCALAR)) return rc;
    retval_flag |= 2;
    return 0;
}

int eresult_table_to_objects() { return table_to_objects(e_table, EKIND_SCALAR); }

int rresult_hold(int base) {
    if (int rc = rresult_table_to_objects()) return rc;
    for (int k = 0; k < RRESULT_HOLD_KIND_COUNT; ++k) pool_retype_all(R_KINDS[k], base + k);
    r_table.n = 0;
    retval_flag = 0;
    return 0;
}

void rresult_unhold(int base) {
    rresult_clear();
    for (int k = 0; k < RRESULT_HOLD_KIND_COUNT; ++k) pool_retype_all(base + k, R_KINDS[k]);
    retval_flag = 2;
}

int eresult_hold(int base, EstHoldState *state) {
    if (int rc = eresult_table_to_objects()) return rc;
    for (int k = 0; k < ERESULT_HOLD_KIND_COUNT; ++k) pool_retype_all(E_HOLD_KINDS[k], base + k);
    state->kind = est_kind;
    state->names_have_ops = est_names_have_ops;
    est_kind = 0;
    est_names_have_ops = 0;
    return 0;
}

void eresult_unhold(int base, const EstHoldState &state) {
    eresult_clear(true);
    for (int k = 0; k < ERESULT_HOLD_KIND_COUNT; ++k) pool_retype_all(base + k, E_HOLD_KINDS[k]);
    est_kind = state.kind;
    est_names_have_ops = state.names_have_ops;
}

namespace {
// Held kind of hold 0 for each of R_KINDS; hold i adds i.
constexpr int R_HOLD_KIND_BASE[] = {5701, 5691, 5711, 5721, 5731, 5741, 5751};
static_assert(sizeof R_HOLD_KIND_BASE / sizeof R_HOLD_KIND_BASE[0] == RRESULT_HOLD_KIND_COUNT);
}  // namespace

int rresult_hold_slot(int index) {
    if (index < 0 || index >= RRESULT_HOLD_SLOTS) return 950;
    if (int rc = rresult_table_to_objects()) return rc;
    for (int k = 0; k < RRESULT_HOLD_KIND_COUNT; ++k)
        pool_retype_all(R_KINDS[k], R_HOLD_KIND_BASE[k] + index);
    r_table.n = 0;
    retval_flag = 0;
    return 0;
}

void rresult_unhold_slot(int index) {
    if (index < 0 || index >= RRESULT_HOLD_SLOTS) return;
    rresult_clear();
    for (int k = 0; k < RRESULT_HOLD_KIND_COUNT; ++k)
        pool_retype_all(R_HOLD_KIND_BASE[k] + index, R_KINDS[k]);
    retval_flag = 2;
}

int rresult_copy_slot(int index) {
    if (index < 0 || index >= RRESULT_HOLD_SLOTS) return 950;
    rresult_clear();
    char name[POOL_NAME_SIZE];
    int32_t user = 0;
    for (int k = 0; k < RRESULT_HOLD_KIND_COUNT; ++k) {
        const int held = R_HOLD_KIND_BASE[k] + index;
        for (const void *p = pool_next(nullptr, name, held, &user); p != nullptr;
             p = pool_next(p, name, held, &user)) {
            if (pool_copy(name, R_KINDS[k], name, held, false) == nullptr) {
                rresult_clear();
                return 950;
            }
        }
    }
    retval_flag = 2;
    return 0;
}

void rresult_free_slot(int index) {
    if (index < 0 || index >= RRESULT_HOLD_SLOTS) return;
    for (int k = 0; k < RRESULT_HOLD_KIND_COUNT; ++k) pool_free_type(R_HOLD_KIND_BASE[k] + index);
}

namespace {

// Where each part of e() waits in a hold slot: the live kind, the base of
// its slot kinds, and whether only names beginning "S_E_" move. The global
// macros share kind 5's base and are told apart by the prefix on the way
// back, so the kind-5 row must come after them when restoring.
struct EHoldKind {
    int live;
    int base;
    bool legacy_only;
};
constexpr EHoldKind E_SLOT_KINDS[] = {
    {25, 62, false},   {26, 363, false},  {27, 664, false},  {28, 965, false},
    {29, 1266, false}, {2, 3072, true},   {5, 3072, false},  {9, 2169, true},
    {10, 1868, true},  {11, 1567, true},  {15, 2470, true},  {49, 2771, false},
    {54, 3373, false}, {55, 3674, false}, {56, 4577, false}, {60, 4878, false},
};
// Bases that a slot releases although nothing is kept there.
constexpr int E_SLOT_SPARE_BASES[] = {3975, 4276};

bool legacy_name(const char *name) {
    return std::strncmp(name, LEGACY_E_PREFIX, std::strlen(LEGACY_E_PREFIX)) == 0;
}

std::vector<std::string> kind_names(int kind, bool legacy_only) {
    std::vector<std::string> names;
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, kind, nullptr); p != nullptr;
         p = pool_next(p, name, kind, nullptr))
        if (!legacy_only || legacy_name(name)) names.emplace_back(name);
    return names;
}

// Copies the entries of one kind in reverse walk order, so that the copies
// are walked in the order of the originals.
int copy_kind(int from, int to, bool legacy_only) {
    const std::vector<std::string> names = kind_names(from, legacy_only);
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (pool_copy(it->c_str(), to, it->c_str(), from, false) == nullptr) return 950;
    return 0;
}

void move_kind(int from, int to, bool legacy_only, bool legacy_back) {
    if (!legacy_only && !legacy_back) {
        pool_retype_all(from, to);
        return;
    }
    const std::vector<std::string> names = kind_names(from, legacy_only || legacy_back);
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (void *p = pool_find(it->c_str(), from)) pool_set_type(p, to);
}

}  // namespace

bool eresult_exist() {
    return est_kind != 0 || e_table.n > 0 || pool_next(nullptr, nullptr, EKIND_SCALAR, nullptr) ||
           pool_next(nullptr, nullptr, EKIND_MACRO, nullptr) ||
           pool_next(nullptr, nullptr, MATNS_E, nullptr);
}

int eresult_hold_slot(int slot, bool copy, EstHoldState *state) {
    if (slot < 0 || slot >= ERESULT_HOLD_SLOTS) return 950;
    if (int rc = eresult_table_to_objects()) return rc;
    eresult_free_slot(slot);
    for (const EHoldKind &k : E_SLOT_KINDS) {
        if (!copy) {
            move_kind(k.live, k.base + slot, k.legacy_only, false);
        } else if (int rc = copy_kind(k.live, k.base + slot, k.legacy_only)) {
            eresult_free_slot(slot);
            return rc;
        }
    }
    state->kind = est_kind;
    state->names_have_ops = est_names_have_ops;
    if (!copy) {
        est_kind = 0;
        est_names_have_ops = 0;
    }
    return 0;
}

void eresult_unhold_slot(int slot, const EstHoldState &state) {
    if (slot < 0 || slot >= ERESULT_HOLD_SLOTS) return;
    eresult_clear(true);
    for (const EHoldKind &k : E_SLOT_KINDS)
        move_kind(k.base + slot, k.live, false, k.legacy_only);
    est_kind = state.kind;
    est_names_have_ops = state.names_have_ops;
}

void eresult_free_slot(int slot) {
    if (slot < 0 || slot >= ERESULT_HOLD_SLOTS) return;
    for (const EHoldKind &k : E_SLOT_KINDS) pool_free_type(k.base + slot);
    for (int base : E_SLOT_SPARE_BASES) pool_free_type(base + slot);
}
