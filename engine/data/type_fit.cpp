#include "engine/data/type_fit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/strl.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/interp/break_poll.h"

namespace {

// Observations since the last Break poll.
int poll_count = 0;

constexpr int32_t BYTE_MIN = -127, BYTE_MAX = 100;
constexpr int32_t INT_MIN_ = -32767, INT_MAX_ = 32740;
constexpr int32_t LONG_MIN_ = -2147483647, LONG_MAX_ = 2147483620;
constexpr int VARLABEL_BUF = 400;

// Name used for the new column while the two coexist; never visible to users.
constexpr const char *RECAST_TEMP_NAME = "__recast__";

}  // namespace

int is_integer_storage_type(StorageType t) {
    t = vartype_modernize(t);
    return t == ST_BYTE || t == ST_INT || t == ST_LONG;
}

StorageType storage_type_for_value(StorageType t, double x) {
    const StorageType m = vartype_modernize(t);
    if (m == ST_DOUBLE || m == ST_FLOAT) return t;
    if (num_is_missing(x) || std::isnan(x)) return t;
    if (std::floor(x) != x) return m == ST_LONG ? ST_DOUBLE : ST_FLOAT;
    if (std::fabs(x) >= 2147483648.0) return ST_DOUBLE;
    const int32_t n = static_cast<int32_t>(x);
    StorageType cur = m;
    if (cur == ST_BYTE) {
        if (n >= BYTE_MIN && n <= BYTE_MAX) return ST_BYTE;
        cur = ST_INT;
    }
    if (cur == ST_INT) {
        if (n >= INT_MIN_ && n <= INT_MAX_) return ST_INT;
        cur = ST_LONG;
    }
    if (cur == ST_LONG && n >= LONG_MIN_ && n <= LONG_MAX_) return ST_LONG;
    return ST_DOUBLE;
}

const char *storage_type_default_format(StorageType t, char *buf, int size) {
    t = vartype_modernize(t);
    if (vartype_is_str(t)) {
        if (t <= 8) return "%9s";
        std::snprintf(buf, static_cast<size_t>(size), "%%%ds", static_cast<int>(t));
        return buf;
    }
    switch (t) {
    case ST_BYTE:
    case ST_INT: return "%8.0g";
    case ST_LONG: return "%12.0g";
    case ST_FLOAT: return "%9.0g";
    case ST_DOUBLE: return "%10.0g";
    default: return "%9s";
    }
}

int var_recast(int var, StorageType type, int nobs) {
    DsaStore *s = dsa_current;
    if (!s || var < 1 || var > static_cast<int>(s->K)) return 903;
    const StorageType old = s->typ[var - 1];
    if (old == type) return 0;
    const int N = dsa_N(s);
    if (nobs > N) nobs = N;
    if (nobs < 0) nobs = 0;

    // What the variable is known by, to be put back on the new column.
    const std::string name = dsa_var_name(s, var);
    const std::string vlabel = dsa_var_vlabel(s, var);
    std::string format = dsa_var_format(s, var);
    char fbuf[16];
    if (format.empty() || format == storage_type_default_format(old, fbuf, sizeof fbuf))
        format = storage_type_default_format(type, fbuf, sizeof fbuf);
    char label[VARLABEL_BUF] = {0};
    var_label_get(var, label);
    std::vector<int16_t> sortlist;
    if (s->srt)
        for (int16_t *p = s->srt; *p; ++p) sortlist.push_back(*p);

    const bool noisy = dsa_set_noisy(s, false);
    int rc = dsa_add_var(s, type, RECAST_TEMP_NAME, format.c_str());
    dsa_set_noisy(s, noisy);
    if (rc) return 903;
    const int nv = static_cast<int>(s->K);

    if (vartype_is_numeric(type)) {
        for (int i = 1; i <= nobs; ++i) {
            dsa_set_num(s, nv, i, dsa_get_num(s, var, i));
            break_poll(&poll_count);
        }
        for (int i = nobs + 1; i <= N; ++i) dsa_set_num(s, nv, i, system_missing);
    } else {
        std::vector<char> buf(ST_STR_MAX + 2);
        for (int i = 1; i <= nobs; ++i) {
            dsa_get_str_n(s, var, i, buf.data(), ST_STR_MAX);
            if (type == ST_STRL) {
                const int len = static_cast<int>(std::strlen(buf.data()));
                if (len > 0) {
                    rc = dsa_set_strl_bytes(s, nv, i, GSO_TEXT, len + 1, buf.data());
                    if (rc) break;
                }
            } else {
                dsa_set_str(s, nv, i, buf.data());
            }
            break_poll(&poll_count);
        }
        if (!rc && vartype_is_str(type))
            for (int i = nobs + 1; i <= N; ++i) dsa_set_str(s, nv, i, "");
        if (rc) {
            dsa_keep_vars(s, nv - 1, false);
            return rc;
        }
    }

    dsa_move_var(s, nv, var, nullptr, false);
    dsa_drop_var(s, var + 1, false);
    std::snprintf(dsa_var_name(s, var), DSA_NAME_SIZE, "%s", name.c_str());
    std::snprintf(dsa_var_vlabel(s, var), DSA_LBL_SIZE, "%s", vlabel.c_str());
    int truncated = 0;
    var_label_set(var, label, &truncated);
    if (s->srt && s->srt_alloc > sortlist.size()) {
        for (size_t k = 0; k < sortlist.size(); ++k) s->srt[k] = sortlist[k];
        s->srt[sortlist.size()] = 0;
    }
    dsa_publish(s);
    ds_refresh_vars = 1;
    return 0;
}

int var_promote_for_value(double x, int var, uint16_t *type_out) {
    DsaStore *s = dsa_current;
    const StorageType cur = s->typ[var - 1];
    const StorageType want = storage_type_for_value(cur, x);
    if (type_out) *type_out = cur;
    if (want == cur) return 0;
    int rc = var_recast(var, want, dsa_N(s));
    if (rc == 0 && type_out) *type_out = want;
    return rc;
}

int var_widen_str(int var, int width, int nobs) {
    int cut = 0;
    StorageType t;
    if (width == ST_STRL) {
        t = ST_STRL;
    } else if (width > ST_STR_MAX) {
        t = ST_STR_MAX;
        cut = -1;
    } else {
        t = static_cast<StorageType>(width < 1 ? 1 : width);
    }
    if (int rc = var_recast(var, t, nobs)) return rc;
    ++ds_change_count;
    return cut;
}
