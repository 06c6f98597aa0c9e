// Upgrade of legacy storage types. See dsa_legacy.h.
#include "engine/data/dsa_legacy.h"

#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/type_fit.h"
#include "engine/system/numeric_limits.h"

namespace {

// Largest valid value of a legacy integer type, and the modern type a
// variable with larger values is recast to.
struct IntUpgrade {
    StorageType legacy, modern, wider;
    double largest;
};

constexpr IntUpgrade INT_UPGRADES[] = {
    {ST_LEGACY_LONG, ST_LONG, ST_DOUBLE, MissingValue::LONG_MAX_VALUE},
    {ST_LEGACY_INT, ST_INT, ST_LONG, 32740},
    {ST_LEGACY_BYTE, ST_BYTE, ST_INT, 100},
};

// The raw cell of a legacy float or double as a double (no missing rule).
double raw_real(const DsaStore *s, int v, int i) {
    const unsigned char *p = dsa_cell_ptr(s, v, i);
    if (s->typ[v - 1] == ST_LEGACY_FLOAT) {
        float f;
        std::memcpy(&f, p, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

int upgrade_real(DsaStore *s, int v, StorageType modern, double largest) {
    StorageType legacy = s->typ[v - 1];
    int N = dsa_N(s);
    s->typ[v - 1] = modern;
    for (int i = 1; i <= N; i++) {
        s->typ[v - 1] = legacy;
        double x = raw_real(s, v, i);
        s->typ[v - 1] = modern;
        if (x > largest) dsa_set_num(s, v, i, MissingValue::DOUBLE_DOT);
    }
    return 0;
}

int upgrade_int(DsaStore *s, int v, const IntUpgrade &u) {
    int N = dsa_N(s);
    bool missing = false;
    for (int i = 1; i <= N; i++) {
        double x = dsa_get_num(s, v, i);
        if (MissingValue::is_missing(x)) missing = true;
        else if (x > u.largest) return var_recast(v, u.wider, N);
    }
    if (missing)
        for (int i = 1; i <= N; i++) {
            s->typ[v - 1] = u.legacy;
            bool is_missing = MissingValue::is_missing(dsa_get_num(s, v, i));
            s->typ[v - 1] = u.modern;
            if (is_missing) dsa_set_num(s, v, i, MissingValue::DOUBLE_DOT);
        }
    s->typ[v - 1] = u.modern;
    return 0;
}

}  // namespace

int dsa_upgrade_legacy_var(int v) {
    DsaStore *s = dsa_current;
    if (!s || dsa_is_lost(s) || v < 1 || v > static_cast<int>(s->K)) return 0;
    switch (s->typ[v - 1]) {
    case ST_LEGACY_DOUBLE: return upgrade_real(s, v, ST_DOUBLE, MissingValue::DOUBLE_MAX);
    case ST_LEGACY_FLOAT: return upgrade_real(s, v, ST_FLOAT, MissingValue::FLOAT_MAX);
    default: break;
    }
    for (const IntUpgrade &u : INT_UPGRADES)
        if (s->typ[v - 1] == u.legacy) return upgrade_int(s, v, u);
    return 0;
}

int dsa_upgrade_legacy_types() {
    if (!dsa_current) return 0;
    for (int v = 1; v <= static_cast<int>(dsa_current->K); v++)
        if (int rc = dsa_upgrade_legacy_var(v)) return rc;
    return 0;
}
