#include "engine/data/preserve_cmd.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/vars_brought_in.h"
#include "engine/expr/str_value.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

int &preserve_marker = preserve_mark;

namespace {

constexpr int VARLABEL_BUF = 400;

// One pool entry kept with a preserved copy.
struct KeptEntry {
    std::string name;
    PoolObjectType kind;
    int32_t user;
    int16_t tag1, tag2;
    std::vector<char> bytes;
};

// The pool kinds that belong to the dataset and come back with it.
constexpr PoolObjectType KEPT_KINDS[] = {POOL_VALUE_LABEL, POOL_CHARACTERISTIC};

// A preserved copy: the data in a store of their own, with what the
// dataset's name and state were. The copy lives until the data are back.
struct Preserved {
    PreserveRecord head{};
    std::string filename;          // S_FN
    std::string c_filename;        // c(filename)
    DsaStore *copy = nullptr;      // null for preserve, changed
    std::vector<std::string> var_labels;
    std::string data_label;
    std::vector<KeptEntry> entries;   // value labels and characteristics
};

void keep_entries(std::vector<KeptEntry> &out) {
    for (PoolObjectType kind : KEPT_KINDS) {
        char name[POOL_NAME_SIZE];
        int32_t user = 0;
        for (void *p = pool_next(nullptr, name, kind, &user); p; p = pool_next(p, name, kind, &user)) {
            const PoolObject *e = pool_entry(p);
            const char *bytes = static_cast<const char *>(p);
            out.push_back({name, kind, e->user, e->tag1, e->tag2,
                           std::vector<char>(bytes, bytes + e->used)});
        }
    }
}

// Puts the kept entries back in place of the current ones. Every new block
// is made before an old one goes, so a refusal changes nothing (909).
int put_entries_back(const std::vector<KeptEntry> &kept) {
    std::vector<void *> old;
    for (PoolObjectType kind : KEPT_KINDS) {
        char name[POOL_NAME_SIZE];
        for (void *p = pool_next(nullptr, name, kind, nullptr); p; p = pool_next(p, name, kind, nullptr))
            old.push_back(p);
    }
    std::vector<void *> made;
    for (const KeptEntry &k : kept) {
        void *p = pool_create_from_ex(k.name.c_str(), k.kind, k.user, k.tag1, k.tag2,
                                      k.bytes.data(), static_cast<int32_t>(k.bytes.size()));
        if (!p) {
            for (void *q : made) pool_free(q);
            return 909;
        }
        made.push_back(p);
    }
    for (void *p : old) pool_free(p);
    return 0;
}

std::map<int, Preserved> preserved;
int preserve_counter = 0;

void free_store(DsaStore *s) {
    if (s && s != dsa_current) dsa_destroy(s);
}

// A copy of store src as a store that is not current; null when memory or
// the store refuse (src is untouched either way).
DsaStore *copy_store(DsaStore *src) {
    DsaStore *d = dsa_create(false, false);
    if (!d) return nullptr;
    dsa_tune_set_int(d, &DsaStore::K_max, src->K_max);
    dsa_tune_set_uint(d, &DsaStore::segsize_suggested, src->segsize_suggested);
    if (dsa_restart(d) != 0) {
        dsa_destroy(d);
        return nullptr;
    }
    const int K = static_cast<int>(src->K);
    const int N = dsa_N(src);
    for (int v = 1; v <= K; ++v)
        if (dsa_add_var(d, src->typ[v - 1], dsa_var_name(src, v), dsa_var_format(src, v)) != 0) {
            dsa_destroy(d);
            return nullptr;
        }
    for (int v = 1; v <= K; ++v)
        std::snprintf(dsa_var_vlabel(d, v), DSA_LBL_SIZE, "%s", dsa_var_vlabel(src, v));
    if (N > 0 && dsa_add_obs(d, N, false) != 0) {
        dsa_destroy(d);
        return nullptr;
    }
    const uint32_t len = src->lrec;
    std::vector<int> strl_vars;
    for (int v = 1; v <= K; ++v)
        if (vartype_is_strl(src->typ[v - 1])) strl_vars.push_back(v);
    for (int i = 1; i <= N && len > 0; ++i) {
        unsigned char *row = dsa_row_ptr(d, static_cast<uint32_t>(i));
        std::memcpy(row, dsa_row_ptr(src, static_cast<uint32_t>(i)), len);
        // strL cells refer to values owned by src: each copy gets its own.
        for (int v : strl_vars) std::memset(row + d->off[v - 1], 0, sizeof(void *));
    }
    for (int v : strl_vars)
        for (int i = 1; i <= N; ++i) {
            int err = 0;
            StrValue *val = dsa_get_strl_strval(src, v, i, &err);
            int rc = err ? 909 : 0;
            if (!rc && strval_len(val) > 0) rc = dsa_copy_strl_strval(d, v, i, val);
            strtemp_free(val);
            if (rc) {
                dsa_destroy(d);
                return nullptr;
            }
        }
    if (src->srt && d->srt) {
        uint32_t k = 0;
        for (; src->srt[k] && k + 1 < d->srt_alloc; ++k) d->srt[k] = src->srt[k];
        d->srt[k] = 0;
    }
    return d;
}

void put_names_back(const Preserved &p) {
    if (p.filename.empty()) macro_drop("S_FN");
    else macro_set("S_FN", p.filename.c_str());
    if (p.head.date_stamp[0] == 0) macro_drop("S_FNDATE");
    else macro_set("S_FNDATE", p.head.date_stamp);
    dataset_filename_set(p.c_filename.c_str());
}

int options_only_parse() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, rec);
}

}  // namespace

int preserve_data(bool write_copy) {
    if (preserve_mark != -1) return error(621);
    Preserved p;
    p.head.changed_number = ds_changed;
    p.head.copy_written = p.head.copy_written2 = write_copy ? 1 : 0;
    const char *fn = macro_value("S_FN");
    const char *fd = macro_value("S_FNDATE");
    p.filename = fn ? fn : "";
    std::snprintf(p.head.date_stamp, sizeof p.head.date_stamp, "%s", fd ? fd : "");
    p.c_filename = dataset_filename;
    if (write_copy && dsa_current) {
        p.copy = copy_store(dsa_current);
        if (!p.copy) return error(909);
        char buf[VARLABEL_BUF];
        for (int v = 1; v <= cur_K; ++v) p.var_labels.emplace_back(var_label_get(v, buf));
        p.data_label = dataset_label;
        keep_entries(p.entries);
    }
    const int n = ++preserve_counter;
    auto old = preserved.find(n);
    if (old != preserved.end()) {
        free_store(old->second.copy);
        preserved.erase(old);
    }
    preserved[n] = std::move(p);
    preserve_mark = n;
    return 0;
}

int restore_data(int flags) {
    if (preserve_mark == -1) return error(622);
    auto it = preserved.find(preserve_mark);
    if (it == preserved.end()) {
        preserve_mark = -1;
        return error(622);
    }
    Preserved &p = it->second;
    const bool keep = (flags & RESTORE_KEEP) != 0;
    int result = 0;
    if (!(flags & RESTORE_NOT)) {
        if (p.copy) {
            // With keep the preserved copy stays: the data come from a copy
            // of it. A copy that cannot be made changes nothing.
            DsaStore *back = keep ? copy_store(p.copy) : p.copy;
            if (back && put_entries_back(p.entries) != 0) {
                if (keep) free_store(back);
                back = nullptr;
            }
            if (!back) {
                const uint8_t saved = out_class;
                out_class = OUT_ERROR;
                out_tagl("unable to restore data due to insufficient memory; "
                         "try {cmd:discard} first\n");
                out_class = saved;
                return 909;
            }
            for (int v = 1; v <= cur_K; ++v) var_label_set(v, "", nullptr);
            DsaStore *old = dsa_make_current(back);
            free_store(old);
            if (!keep) p.copy = nullptr;
            for (int v = 1; v <= cur_K && v <= static_cast<int>(p.var_labels.size()); ++v)
                var_label_set(v, p.var_labels[static_cast<size_t>(v) - 1].c_str(), nullptr);
            std::snprintf(dataset_label, sizeof dataset_label, "%s", p.data_label.c_str());
            ds_vars_seen = cur_K;
            ds_vars_brought_in();
            ds_counters_bump_all();
        }
        put_names_back(p);
        ds_changed = p.head.changed_number;
    }
    if (!keep) {
        free_store(p.copy);
        preserved.erase(it);
        preserve_mark = -1;
    }
    return result;
}

void preserve_discard_all() {
    for (auto &entry : preserved) free_store(entry.second.copy);
    preserved.clear();
    preserve_mark = -1;
}

int preserve_cmd(int /*mode*/) {
    if (int rc = options_only_parse()) return rc;
    const int changed = opt_switch(&cmd_tok, &cmd_parse, "changed", 2, 0);
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;
    return preserve_data(changed == 0);
}

int restore_cmd(int /*mode*/) {
    if (int rc = options_only_parse()) return rc;
    int flags = 0;
    if (opt_switch(&cmd_tok, &cmd_parse, "not", 3, 0)) flags |= RESTORE_NOT;
    else if (opt_switch(&cmd_tok, &cmd_parse, "preserve", 4, 0)) flags |= RESTORE_KEEP;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;
    return restore_data(flags);
}
