#include "engine/matrix/group_accum.h"
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/storage_type.h"
#include "engine/expr/str_value.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/stats/weighted_sums.h"

namespace {

constexpr int GROUP_STR_BUF = ST_STR_MAX + 1;  // widest str# and its NUL

StorageType var_type(int var) { return cur_tables.typ[var - 1]; }

// The key at obs into *key; 0 or 909.
int read_key(GroupKey *key, int var, int obs) {
    const StorageType t = var_type(var);
    if (vartype_is_str(t)) {
        char buf[GROUP_STR_BUF];
        dsa_get_str(dsa_current, var, obs, buf);
        key->is_text = true;
        key->text.assign(buf, std::strlen(buf));
        return 0;
    }
    if (t == ST_STRL) {
        int err = 0;
        StrValue *v = dsa_get_strl_strval(dsa_current, var, obs, &err);
        if (err || v == nullptr) return 909;
        bool has_nul = false;
        const int32_t len = strval_content_len(v, &has_nul);
        key->is_text = true;
        key->text.assign(reinterpret_cast<const char *>(strval_data(v)), static_cast<size_t>(len));
        strtemp_free(v);
        return 0;
    }
    key->is_text = false;
    key->num = dsa_get_num(dsa_current, var, obs);
    return 0;
}

int compare_keys(const GroupKey &a, const GroupKey &b) {
    if (!a.is_text) return a.num == b.num ? 0 : (a.num < b.num ? -1 : 1);
    // Bytewise as unsigned characters.
    const int c = std::memcmp(a.text.data(), b.text.data(), std::min(a.text.size(), b.text.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.text.size() == b.text.size()) return 0;
    return a.text.size() < b.text.size() ? -1 : 1;
}

}  // namespace

int group_key_read(GroupKey *key, int var, int obs) { return read_key(key, var, obs); }

int group_key_compare(const GroupKey *key, int var, int obs) {
    GroupKey other;
    if (read_key(&other, var, obs) != 0) return 1;
    const int c = compare_keys(other, *key);
    return key->is_text ? c : (c != 0 ? 1 : 0);
}

int group_order_sample(int *obs, double *w, size_t n, int var) {
    std::vector<GroupKey> keys(n);
    for (size_t i = 0; i < n; ++i)
        if (int rc = read_key(&keys[i], var, obs[i])) return rc;
    std::vector<size_t> idx(n);
    std::iota(idx.begin(), idx.end(), size_t{0});
    std::stable_sort(idx.begin(), idx.end(),
                     [&](size_t a, size_t b) { return compare_keys(keys[a], keys[b]) < 0; });
    std::vector<int> o2(n);
    std::vector<double> w2(n);
    for (size_t i = 0; i < n; ++i) {
        o2[i] = obs[idx[i]];
        w2[i] = w[idx[i]];
    }
    std::copy(o2.begin(), o2.end(), obs);
    std::copy(w2.begin(), w2.end(), w);
    return 0;
}

int accum_group_within(const int *obs, const double *w, size_t n, const int *vars, int nv,
                       int group_var, double *out, int ld, int *groups) {
    *groups = 0;
    const size_t k = static_cast<size_t>(nv);
    std::vector<CompSum> gsum(k);
    std::vector<double> shift(k), d(k);
    int poll = 0;
    size_t start = 0;
    while (start < n) {
        GroupKey key;
        if (int rc = read_key(&key, group_var, obs[start])) return rc;
        // Pass 1: the group's total weight and weighted column sums.
        CompSum wg;
        std::fill(gsum.begin(), gsum.end(), CompSum{});
        size_t end = start;
        while (end < n && group_key_compare(&key, group_var, obs[end]) == 0) {
            wg.add(w[end]);
            for (size_t j = 0; j < k; ++j) gsum[j].add(w[end] * dsa_get_num(dsa_current, vars[j], obs[end]));
            ++end;
            if (break_poll(&poll) && out_break) return out_break;
        }
        const double W = wg.value();
        // A group whose weights total 0 contributes nothing to any cell.
        for (size_t j = 0; j < k; ++j) shift[j] = W != 0 ? gsum[j].value() / W : 0.0;
        // Pass 2: cross products of the within deviations.
        for (size_t o = start; o < end; ++o) {
            if (w[o] == 0) continue;
            for (size_t j = 0; j < k; ++j) d[j] = dsa_get_num(dsa_current, vars[j], obs[o]) - shift[j];
            for (size_t i = 0; i < k; ++i) {
                const double wd = w[o] * d[i];
                if (wd == 0) continue;
                double *row = out + i * static_cast<size_t>(ld);
                for (size_t j = 0; j <= i; ++j) row[j] += wd * d[j];
            }
        }
        ++*groups;
        if (out_break) return out_break;
        start = end;
    }
    return 0;
}
