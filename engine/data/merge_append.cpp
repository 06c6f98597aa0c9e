#include "engine/data/merge_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dta_descriptors.h"
#include "engine/data/dta_strls.h"
#include "engine/data/dta_value_labels.h"
#include "engine/data/fsa_map.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
#include "engine/data/use_cmd.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/paths.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int VERSION_PROMOTE = 500;     // storage types widen for using values
constexpr int VERSION_NO_FORCE = 1100;   // below: force is implied; _append needs data
constexpr int MERGE_VARLABEL_SIZE = 321;
constexpr uint32_t PRIVATE_SEGMENT_BYTES = 1u << 20;
constexpr const char *PRIVATE_STORE_WHAT = "Kelvo's ds3 system for merging and appending data";
constexpr int64_t READ_RUN_MAX = 4096;   // rows read in one call (keeps Break responsive)
constexpr int FIRST_ADD_CHUNK = 50;      // observations made room for at a time, at first

int write_tagl(uint8_t cls, const std::string &text)
{
    out_class = cls;
    out_apply_class();
    return out_tagl(text.c_str());
}

StorageType modern(StorageType t)
{
    if (t == ST_STRL_LOADING) return ST_STRL;
    return vartype_modernize(t);
}

bool is_string(StorageType t) { return vartype_is_string(t); }

// Target type of a common variable whose master type m meets using type u.
StorageType promoted_type(StorageType m, StorageType u)
{
    if (m == u) return m;
    if (vartype_is_str(m)) {
        if (u == ST_STRL || (vartype_is_str(u) && u > m)) return u;
        return m;
    }
    if (m == ST_STRL || is_string(u)) return m;
    auto rank = [](StorageType t) {
        switch (t) {
        case ST_BYTE: return 0;
        case ST_INT: return 1;
        case ST_LONG: return 2;
        case ST_FLOAT: return 3;
        default: return 4;
        }
    };
    switch (m) {
    case ST_DOUBLE: return m;
    case ST_FLOAT: return rank(u) <= 1 ? m : ST_DOUBLE;
    case ST_LONG: return rank(u) <= 1 ? m : ST_DOUBLE;
    case ST_INT: return rank(u) == 0 ? m : u;
    default: return rank(u) > rank(m) ? u : m;
    }
}

std::string type_name(StorageType t) { return vartype_name(modern(t)); }

int check_types(MergeContext &c)
{
    DsaStore *m = c.master, *p = c.priv;
    // Keys: never strL, the same generic type on both sides.
    bool bad = false;
    std::string msg;
    for (size_t k = 0; k < c.master_keys.size(); ++k) {
        StorageType mt = m->typ[c.master_keys[k] - 1], ut = modern(p->typ[c.using_keys[k] - 1]);
        if (mt != ST_STRL && ut != ST_STRL) continue;
        bad = true;
        msg += "{p 0 2 2}\nkey variable\n";
        msg += dsa_var_name(m, c.master_keys[k]);
        msg += " is {bf:strL}\n";
        if ((mt == ST_STRL) != (ut == ST_STRL))
            msg += std::string("in\n") + (mt == ST_STRL ? "master" : "using") + " data.\n";
        msg += "{p_end}\n";
    }
    if (bad) {
        msg += "{p 4 4 2}\nThe key variables -- the variables on\nwhich observations are\n"
               "matched -- can be {bf:str}{it:#}, but\nthey cannot be {bf:strL}s.\n{p_end}\n";
        write_tagl(OUT_ERROR, msg);
        return 106;
    }
    for (size_t k = 0; k < c.master_keys.size(); ++k) {
        StorageType mt = m->typ[c.master_keys[k] - 1], ut = modern(p->typ[c.using_keys[k] - 1]);
        if (is_string(mt) == is_string(ut)) continue;
        bad = true;
        msg += "{p 0 2 2}\nkey variable\n";
        msg += dsa_var_name(m, c.master_keys[k]);
        msg += " is\n" + type_name(mt) + " in master but\n" + type_name(ut) + " in using data\n{p_end}\n";
    }
    if (bad) {
        msg += "{p 4 4 2}\nEach key variable -- the variables on\nwhich observations are\n"
               "matched -- must be of the same generic\ntype in the master and using datasets.\n"
               "Same generic type means both numeric or\nboth string.\n{p_end}\n";
        write_tagl(OUT_ERROR, msg);
        return 106;
    }
    for (const MergeCell &cell : c.common) {
        StorageType mt = m->typ[cell.mvar - 1], ut = modern(p->typ[cell.uvar - 1]);
        if (is_string(mt) == is_string(ut)) continue;
        std::string name = dsa_var_name(m, cell.mvar);
        if (!c.force) {
            msg = "{p 0 2 2}\nvariable\n" + name + " is\n" + type_name(mt) + " in master but\n" +
                  type_name(ut) + " in using data\n{p_end}\n{p 4 4 2}\nYou could specify\n" +
                  (c.merge_mode ? "{bf:merge}'s\n" : "{bf:append}'s\n") +
                  "{bf:force} option to ignore this\n" +
                  (is_string(ut) ? "numeric/string" : "string/numeric") +
                  " mismatch.  The using variable\nwould then be treated as if it\ncontained " +
                  (is_string(ut) ? "numeric missing value.\n" : "\"\".\n") + "{p_end}\n";
            write_tagl(OUT_ERROR, msg);
            return 106;
        }
        msg = "{p 0 7 2}\n(note: variable\n" + name + " was " + type_name(ut) +
              " in the using data, but will be\n" + type_name(mt) + " now)\n{p_end}\n";
        if (write_tagl(OUT_TEXT, msg)) return 1;
    }
    return 0;
}

MergeCopy copy_kind(StorageType mt, StorageType ut)
{
    if (is_string(mt) != is_string(ut)) return is_string(mt) ? MergeCopy::TO_EMPTY : MergeCopy::TO_MISSING;
    if (!is_string(mt)) return mt == ut ? MergeCopy::RAW : MergeCopy::NUMBER;
    if (mt == ST_STRL) return ut == ST_STRL ? MergeCopy::STRL_TO_STRL : MergeCopy::STR_TO_STRL;
    if (ut == ST_STRL) return MergeCopy::STRL_TO_STR;
    return mt == ut ? MergeCopy::RAW : MergeCopy::STR_TO_STR;
}

// Reads the descriptor sections of the using file into the private store.
int read_descriptors(MergeContext &c, std::vector<std::string> &varlabels)
{
    DataFile *f = c.file;
    DtaHeader *h = &c.header;
    const int K = h->K;
    std::vector<StorageType> types;
    int64_t rowlen = 0;
    DsaStore *p = c.priv;
    int rc;
    if ((rc = dta_descriptors_read_vars(f, h, p, &types, &rowlen))) return rc;
    if (rowlen != static_cast<int64_t>(p->lrec)) return error(612);
    // Variable labels go to a list: the label store is keyed by name and
    // would otherwise take them for the master's variables.
    varlabels.assign(static_cast<size_t>(K) + 1, std::string());
    if ((rc = dta_open_read(f, h, DTA_MAP_VARIABLE_LABELS, "<variable_labels>", false))) return rc;
    for (int v = 1; v <= K; ++v) {
        char text[MERGE_VARLABEL_SIZE];
        if ((rc = dta_varlabel_read_one(f, h, text, sizeof text))) return rc;
        varlabels[v] = text;
    }
    return dta_close_read(f, h, "</variable_labels>");
}

int parse_keep_list(MergeContext &c, std::vector<uint8_t> &wanted)
{
    wanted.assign(static_cast<size_t>(c.UK) + 1, c.keep_list.empty() ? 1 : 0);
    if (c.keep_list.empty()) return 0;
    DsaStore *prev = dsa_make_current(c.priv);
    std::vector<int32_t> vars(static_cast<size_t>(c.UK) + 1);
    int32_t count = 0;
    std::vector<char> text(c.keep_list.begin(), c.keep_list.end());
    text.push_back('\0');
    Tokenizer tok;
    tok_init(&tok, text.data());
    int rc = varlist_parse_array(&tok, vars.data(), &count, c.UK, '\0');
    dsa_make_current(prev);
    if (rc) {
        write_tagl(OUT_ERROR, "{p 4 4 2}\nYou specified the\n{bf:keep(}{it:varlist}{bf:)} option.\n"
                              "The above error was the result of\nparsing the list of variables you\n"
                              "supplied against the using data.\n{p_end}\n");
        return rc;
    }
    for (int k = 0; k < count; ++k)
        if (vars[k] >= 1 && vars[k] <= c.UK) wanted[vars[k]] = 1;
    return 0;
}

int find_name(DsaStore *s, int K, const char *name)
{
    for (int v = 1; v <= K; ++v)
        if (std::strcmp(dsa_var_name(s, v), name) == 0) return v;
    return 0;
}

// Records what the master looks like before anything is changed.
void remember_master(MergeContext &c)
{
    DsaStore *m = c.master;
    c.orig_types.assign(m->typ, m->typ + c.K0);
    c.orig_formats.clear();
    c.orig_vlnames.clear();
    c.orig_varlabels.clear();
    for (int v = 1; v <= c.K0; ++v) {
        c.orig_formats.emplace_back(dsa_var_format(m, v));
        c.orig_vlnames.emplace_back(dsa_var_vlabel(m, v));
    }
    c.orig_sort.clear();
    for (int k = 0; m->srt && m->srt[k] > 0; ++k) c.orig_sort.push_back(m->srt[k]);
}

// Reads the data rows (and strL values) of the using file into the private store.
int read_rows(MergeContext &c)
{
    DataFile *f = c.file;
    DtaHeader *h = &c.header;
    DsaStore *p = c.priv;
    const int K = c.UK, N = c.UN;
    int rc = dta_read_data_begin(f, h);
    if (rc) return rc;
    const int64_t rowlen = p->lrec;
    int64_t left = dta_bytes_left(f);
    if (left < 0 || (rowlen > 0 && N > left / rowlen)) return dta_ended_early();
    if (N > 0 && K > 0 && (rc = dsa_add_obs(p, N, false))) return rc;
    std::vector<int> strl_vars;
    for (int v = 1; v <= K; ++v)
        if (p->typ[v - 1] == ST_STRL) strl_vars.push_back(v);
    const int nstrl = static_cast<int>(strl_vars.size());
    std::vector<uint32_t> vo(static_cast<size_t>(N > 0 ? N : 0) * nstrl * 2);
    std::vector<unsigned char> row(static_cast<size_t>(rowlen) + 1);
    const bool swap = dta_needs_swap(h);
    int poll = 0;
    // Rows as stored in memory go straight into the store, a segment's run
    // of rows at a time when the rows lie back to back.
    const bool raw = nstrl == 0 && !swap;
    const bool packed = raw && rowlen > 0 && static_cast<int64_t>(p->width) == rowlen;
    for (int i = 1; i <= N && K > 0;) {
        if (break_poll(&poll)) {
            if (out_break) return 1;
        }
        unsigned char *dst = dsa_row_ptr(p, static_cast<uint32_t>(i));
        if (packed) {
            const uint32_t seg = fsa_segment(p, static_cast<uint32_t>(i));
            int64_t run = static_cast<int64_t>(seg + 1) * p->n_per_S - i;
            if (run > N - i + 1) run = N - i + 1;
            if (run > READ_RUN_MAX) run = READ_RUN_MAX;
            if ((rc = dta_read_bytes(f, dst, run * rowlen))) return rc;
            i += static_cast<int>(run);
            continue;
        }
        if (raw) {
            if ((rc = dta_read_bytes(f, dst, rowlen))) return rc;
            ++i;
            continue;
        }
        if ((rc = dta_read_bytes(f, row.data(), rowlen))) return rc;
        if (swap)
            for (int v = 1; v <= K; ++v) dta_swap_cell(row.data() + p->off[v - 1], p->typ[v - 1], h->release);
        int j = 0;
        for (int v = 1; v <= K; ++v) {
            unsigned char *cell = dst + p->off[v - 1];
            if (p->typ[v - 1] == ST_STRL) {
                size_t at = 2 * (static_cast<size_t>(i - 1) * nstrl + j++);
                dta_decode_strl_ref(row.data() + p->off[v - 1], h->release, &vo[at], &vo[at + 1]);
                std::memset(cell, 0, sizeof(Dsablob *));
            } else {
                std::memcpy(cell, row.data() + p->off[v - 1], static_cast<size_t>(vartype_width(p->typ[v - 1])));
            }
        }
        ++i;
    }
    if ((rc = dta_read_data_end(f, h))) return rc;
    if (nstrl > 0) {
        DsaStore *prev = dsa_make_current(p);
        rc = dta_strls_resolve(f, h, p, vo.data(), strl_vars.data(), nstrl, N);
        dsa_make_current(prev);
    } else if (h->release >= 116) {
        rc = dta_strls_read_empty(f, h);
    }
    return rc;
}

// Writes the note of a promoted variable; 1 on Break.
int promotion_note(const char *name, StorageType from, StorageType to)
{
    std::string msg = std::string("{p 0 7 2}\n(note: variable\n") + name + " was \n" + type_name(from) +
                      ", now " + type_name(to) + " to accommodate using data's values)\n{p_end}\n";
    return write_tagl(OUT_TEXT, msg) ? 1 : 0;
}

void set_empty(DsaStore *s, int v, int i)
{
    StorageType t = s->typ[v - 1];
    if (t == ST_STRL) dsa_set_strl_ref(s, v, i, nullptr);
    else if (vartype_is_str(t)) dsa_set_str(s, v, i, "");
    else dsa_set_num(s, v, i, MissingValue::DOUBLE_DOT);
}

int copy_strl(DsaStore *dst, int v, int i, const DsaStore *src, int w, int j)
{
    Dsablob *ref;
    GSO *g;
    dsa_get_strl_gso(&ref, &g, src, w, j);
    if (!g || gso_content_len(g->type, g->storlen) == 0) {
        Dsablob *old = dsa_get_strl_ref(dst, v, i);
        if (old) {
            blob_release(old);
            dsa_set_strl_ref(dst, v, i, nullptr);
        }
        return 0;
    }
    return dsa_set_strl_bytes(dst, v, i, g->type, g->storlen, gso_data(g));
}

// One using cell into one master cell.
int copy_cell(MergeContext &c, const MergeCell &cell, int obs, int u)
{
    DsaStore *m = c.master, *p = c.priv;
    char buf[ST_STR_MAX + 1];
    switch (cell.how) {
    case MergeCopy::RAW:
        std::memcpy(dsa_cell_ptr(m, cell.mvar, obs), dsa_cell_ptr(p, cell.uvar, u),
                    static_cast<size_t>(vartype_width(m->typ[cell.mvar - 1])));
        return 0;
    case MergeCopy::NUMBER:
        dsa_set_num(m, cell.mvar, obs, dsa_get_num(p, cell.uvar, u));
        return 0;
    case MergeCopy::STR_TO_STR:
    case MergeCopy::STRL_TO_STR:
        dsa_set_str(m, cell.mvar, obs, dsa_get_str(p, cell.uvar, u, buf));
        return 0;
    case MergeCopy::STR_TO_STRL: {
        dsa_get_str(p, cell.uvar, u, buf);
        int len = static_cast<int>(std::strlen(buf));
        if (len == 0) {
            Dsablob *old = dsa_get_strl_ref(m, cell.mvar, obs);
            if (old) blob_release(old);
            dsa_set_strl_ref(m, cell.mvar, obs, nullptr);
            return 0;
        }
        return dsa_set_strl_bytes(m, cell.mvar, obs, GSO_TEXT, len + 1, buf);
    }
    case MergeCopy::STRL_TO_STRL:
        return copy_strl(m, cell.mvar, obs, p, cell.uvar, u);
    case MergeCopy::TO_MISSING:
    case MergeCopy::TO_EMPTY:
        if (m->typ[cell.mvar - 1] == ST_STRL) {
            Dsablob *old = dsa_get_strl_ref(m, cell.mvar, obs);
            if (old) blob_release(old);
            dsa_set_strl_ref(m, cell.mvar, obs, nullptr);
        } else {
            set_empty(m, cell.mvar, obs);
        }
        return 0;
    }
    return 0;
}

// Keeps master cell (obs, v) so that a failure can put it back.
void remember_cell(MergeContext &c, int obs, int v)
{
    if (obs > c.N0) return;
    DsaStore *m = c.master;
    MergeUndo u{obs, v, c.undo_bytes.size(), 0, 0};
    if (m->typ[v - 1] == ST_STRL) {
        Dsablob *ref;
        GSO *g;
        dsa_get_strl_gso_or_null(&ref, &g, m, v, obs);
        if (g && !gso_is_code(g)) {
            u.strl_type = g->type;
            u.len = g->storlen;
            c.undo_bytes.insert(c.undo_bytes.end(), gso_data(g), gso_data(g) + g->storlen);
        }
    } else {
        const unsigned char *p = dsa_cell_ptr(m, v, obs);
        u.len = vartype_width(m->typ[v - 1]);
        c.undo_bytes.insert(c.undo_bytes.end(), p, p + u.len);
    }
    c.undo.push_back(u);
}

std::string cell_text(const DsaStore *s, int v, int i)
{
    if (s->typ[v - 1] == ST_STRL) {
        Dsablob *ref;
        GSO *g;
        dsa_get_strl_gso(&ref, &g, s, v, i);
        if (!g || gso_is_code(g)) return std::string();
        return std::string(reinterpret_cast<const char *>(gso_data(g)),
                           static_cast<size_t>(gso_content_len(g->type, g->storlen)));
    }
    char buf[ST_STR_MAX + 1];
    return dsa_get_str(s, v, i, buf);
}

// The update rule for the common variables of obs against using row u;
// returns the raised code or -rc.
int update_common(MergeContext &c, int obs, int u, int code)
{
    DsaStore *m = c.master, *p = c.priv;
    for (const MergeCell &cell : c.common) {
        int result = 0;
        StorageType mt = m->typ[cell.mvar - 1];
        if (!is_string(mt)) {
            double mv = dsa_get_num(m, cell.mvar, obs);
            double uv = cell.how == MergeCopy::TO_MISSING ? MissingValue::DOUBLE_DOT : dsa_get_num(p, cell.uvar, u);
            if (uv == mv) continue;
            if (mv >= MissingValue::DOUBLE_DOT) result = MERGE_UPDATED;
            else if (uv >= MissingValue::DOUBLE_DOT) continue;
            else result = MERGE_CONFLICT;
        } else {
            std::string mtext = cell_text(m, cell.mvar, obs);
            std::string utext = cell.how == MergeCopy::TO_EMPTY ? std::string() : cell_text(p, cell.uvar, u);
            if (mtext == utext) continue;
            if (mtext.empty()) result = MERGE_UPDATED;
            else if (utext.empty()) continue;
            else result = MERGE_CONFLICT;
        }
        code = std::max(code, result);
        if (result == MERGE_UPDATED || c.replace) {
            remember_cell(c, obs, cell.mvar);
            if (int rc = copy_cell(c, cell, obs, u)) return -rc;
        }
    }
    return code;
}

int fill_new_vars(MergeContext &c, int obs, int u)
{
    DsaStore *m = c.master;
    if (u == 0) {
        if (!c.empty_new.empty()) {
            // strL cells of the new part are empty on entry or are released first.
            for (const MergeCell &cell : c.added)
                if (m->typ[cell.mvar - 1] == ST_STRL)
                    if (Dsablob *old = dsa_get_strl_ref(m, cell.mvar, obs)) {
                        blob_release(old);
                        dsa_set_strl_ref(m, cell.mvar, obs, nullptr);
                    }
            unsigned char *row = dsa_row_ptr(m, static_cast<uint32_t>(obs));
            std::memcpy(row + c.new_offset, c.empty_new.data(), c.empty_new.size());
        }
        return 0;
    }
    if (c.added_raw) {
        // Same types on both sides and no strL: the cells' bytes, from two
        // rows located once.
        unsigned char *dst = dsa_row_ptr(m, static_cast<uint32_t>(obs));
        const unsigned char *src = dsa_row_ptr(c.priv, static_cast<uint32_t>(u));
        for (const MergeCell &cell : c.added)
            std::memcpy(dst + m->off[cell.mvar - 1], src + c.priv->off[cell.uvar - 1],
                        static_cast<size_t>(vartype_width(m->typ[cell.mvar - 1])));
        return 0;
    }
    for (const MergeCell &cell : c.added)
        if (int rc = copy_cell(c, cell, obs, u)) return rc;
    return 0;
}

void set_code(MergeContext &c, int obs, int code)
{
    if (c.merge_var) dsa_set_byte(c.master, c.merge_var, obs, code);
    if (code >= 1 && code <= MERGE_CODES) c.counts[code]++;
}

int compare_num(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

bool all_numeric(const DsaStore *s, const std::vector<int> &keys)
{
    for (int v : keys)
        if (!vartype_is_numeric(s->typ[v - 1])) return false;
    return !keys.empty();
}

void cache_keys(const DsaStore *s, const std::vector<int> &keys, int N, std::vector<std::vector<double>> &out)
{
    out.clear();
    if (!all_numeric(s, keys)) return;
    out.resize(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        out[k].resize(static_cast<size_t>(N));
        for (int i = 1; i <= N; ++i) out[k][static_cast<size_t>(i - 1)] = dsa_get_num(s, keys[k], i);
    }
}

int compare_cached(const std::vector<std::vector<double>> &a, int i, const std::vector<std::vector<double>> &b, int j)
{
    for (size_t k = 0; k < a.size(); ++k) {
        const double x = a[k][static_cast<size_t>(i - 1)], y = b[k][static_cast<size_t>(j - 1)];
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int compare_keys(const DsaStore *a, const std::vector<int> &ka, int i, const DsaStore *b,
                 const std::vector<int> &kb, int j)
{
    for (size_t k = 0; k < ka.size(); ++k) {
        StorageType t = a->typ[ka[k] - 1];
        int r;
        if (vartype_is_str(t)) {
            char x[ST_STR_MAX + 1], y[ST_STR_MAX + 1];
            dsa_get_str(a, ka[k], i, x);
            dsa_get_str(b, kb[k], j, y);
            r = std::strcmp(x, y);   // unsigned bytes, as strcmp compares
            r = r < 0 ? -1 : r > 0 ? 1 : 0;
        } else {
            r = compare_num(dsa_get_num(a, ka[k], i), dsa_get_num(b, kb[k], j));
        }
        if (r) return r;
    }
    return 0;
}

}  // namespace

void merge_save_master_row(MergeContext &c, int obs)
{
    DsaStore *m = c.master;
    const unsigned char *row = dsa_row_ptr(m, static_cast<uint32_t>(obs));
    c.saved_row.assign(row, row + c.master_width);
    c.saved_strls.clear();
    c.saved_strl_types.clear();
    for (int v : c.master_strl_vars) {
        c.saved_strls.push_back(cell_text(m, v, obs));
        Dsablob *ref;
        GSO *g;
        dsa_get_strl_gso(&ref, &g, m, v, obs);
        c.saved_strl_types.push_back(g && !gso_is_code(g) ? g->type : GSO_TEXT);
    }
}

void merge_cache_master_keys(MergeContext &c)
{
    cache_keys(dsa_current, c.master_keys, cur_N, c.master_key_values);
}

int merge_cmp_using_master(const MergeContext &c, int u, int m)
{
    if (c.master_keys.empty()) return compare_num(u, m);
    if (!c.master_key_values.empty() && !c.using_key_values.empty())
        return compare_cached(c.using_key_values, u, c.master_key_values, m);
    return -compare_keys(c.master, c.master_keys, m, c.priv, c.using_keys, u);
}

int merge_cmp_master_master(const MergeContext &c, int a, int b)
{
    if (c.master_keys.empty()) return compare_num(a, b);
    if (!c.master_key_values.empty()) return compare_cached(c.master_key_values, a, c.master_key_values, b);
    return compare_keys(c.master, c.master_keys, a, c.master, c.master_keys, b);
}

int merge_cmp_using_using(const MergeContext &c, int a, int b)
{
    if (c.using_keys.empty()) return compare_num(a, b);
    if (!c.using_key_values.empty()) return compare_cached(c.using_key_values, a, c.using_key_values, b);
    return compare_keys(c.priv, c.using_keys, a, c.priv, c.using_keys, b);
}

int merge_not_unique(const MergeContext &c, const char *where, bool as_error)
{
    std::string msg = "{p 0 4 2}\nvariable";
    if (c.master_keys.size() > 1) msg += "s";
    msg += " ";
    for (int v : c.master_keys) msg += std::string(dsa_var_name(c.master, v)) + "\n";
    msg += c.master_keys.size() == 1 ? "does" : "do";
    if (as_error) msg += std::string(" not uniquely identify observations in the\n") + where + "\n{p_end}\n";
    else msg += std::string(" not uniquely identify observations in\n") + where + "\n{p_end}\n";
    return write_tagl(as_error ? OUT_ERROR : OUT_TEXT, msg);
}

int merge_engine(MergeContext &c)
{
    c.master = dsa_current;
    c.promote = version_in_force >= VERSION_PROMOTE;
    if (version_in_force < VERSION_NO_FORCE) c.force = true;
    DsaStore *m = c.master;
    c.K0 = cur_K;
    c.N0 = cur_N;
    remember_master(c);

    int rc = 0;
    c.file = dfile_open(c.path.c_str(), DFILE_READ, DFILE_BUF_DTA, 1, &rc);
    if (!c.file) return rc;
    dta_header_reset(&c.header);
    if ((rc = dta_read_header(c.file, &c.header))) return rc;
    c.UK = c.header.K;
    c.UN = c.header.N;
    if (c.UK > maxvar) return error(900);
    c.priv = dsa_alloc_default(&rc, 0, PRIVATE_SEGMENT_BYTES, 0, PRIVATE_STORE_WHAT);
    if (!c.priv) return rc;
    std::vector<std::string> varlabels;
    if ((rc = read_descriptors(c, varlabels))) return rc;
    DsaStore *p = c.priv;

    std::vector<uint8_t> wanted;
    if ((rc = parse_keep_list(c, wanted))) return rc;
    int esample = find_name(p, c.UK, ESAMPLE_MARKER);
    if (esample) wanted[esample] = 0;

    // Keys.
    bool missing_key = false;
    for (int mk : c.master_keys) {
        int uk = find_name(p, c.UK, dsa_var_name(m, mk));
        if (!uk) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("variable ");
            out_text(dsa_var_name(m, mk));
            out_text(" not found in using data");
            out_newline();
            missing_key = true;
            continue;
        }
        wanted[uk] = 1;
        c.using_keys.push_back(uk);
    }
    if (missing_key) return 111;

    // Classification.
    std::vector<uint8_t> seen(static_cast<size_t>(c.K0) + 1, 0);
    int next_new = c.K0;
    for (int v = 1; v <= c.UK; ++v) {
        if (!wanted[v]) continue;
        int mv = find_name(m, c.K0, dsa_var_name(p, v));
        if (mv) {
            seen[mv] = 1;
            c.common.push_back({v, mv, MergeCopy::RAW});
        } else {
            c.added.push_back({v, ++next_new, MergeCopy::RAW});
        }
    }
    for (int v = 1; v <= c.K0; ++v)
        if (!seen[v]) c.n_master_only++;

    if (!c.using_keys.empty()) {
        bool sorted = true;
        for (size_t k = 0; k < c.using_keys.size(); ++k)
            if (!p->srt || p->srt[k] != c.using_keys[k]) sorted = false;
        if (!sorted) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("using data not sorted");
            out_newline();
            return 5;
        }
    }
    if ((rc = check_types(c))) return rc;

    // Promotion: the old types are kept in orig_types for a rollback.
    if (c.promote) {
        for (const MergeCell &cell : c.common) {
            StorageType from = m->typ[cell.mvar - 1];
            StorageType to = promoted_type(from, modern(p->typ[cell.uvar - 1]));
            if (to == from) continue;
            if ((rc = var_recast(cell.mvar, to, c.N0))) return rc;
            c.promoted.push_back(cell.mvar);
            if (promotion_note(dsa_var_name(m, cell.mvar), from, to)) return 1;
        }
    }
    for (MergeCell &cell : c.common)
        cell.how = copy_kind(m->typ[cell.mvar - 1], modern(p->typ[cell.uvar - 1]));

    // New variables, then the _merge variable.
    c.master_width = m->lrec;
    c.stage = 1;
    {
        // One re-layout of the rows for all the variables added.
        int width = c.merge_mode ? 1 : 0;
        for (const MergeCell &cell : c.added) width += vartype_width(modern(p->typ[cell.uvar - 1]));
        const int count = static_cast<int>(c.added.size()) + (c.merge_mode ? 1 : 0);
        if (count > 0 && (rc = dsa_reserve(m, count, width, 0))) return rc;
    }
    for (const MergeCell &cell : c.added) {
        StorageType t = modern(p->typ[cell.uvar - 1]);
        if ((rc = dsa_add_var(m, t, dsa_var_name(p, cell.uvar), dsa_var_format(p, cell.uvar)))) return rc;
        if (static_cast<int>(m->K) != cell.mvar) return 9213;
        std::snprintf(dsa_var_vlabel(m, cell.mvar), DSA_LBL_SIZE, "%s", dsa_var_vlabel(p, cell.uvar));
        var_label_set(cell.mvar, varlabels[cell.uvar].c_str(), nullptr);
    }
    c.added_raw = true;
    for (MergeCell &cell : c.added) {
        cell.how = copy_kind(m->typ[cell.mvar - 1], p->typ[cell.uvar - 1]);
        if (cell.how != MergeCopy::RAW || m->typ[cell.mvar - 1] == ST_STRL) c.added_raw = false;
    }
    if (c.merge_mode) {
        if (find_name(m, static_cast<int>(m->K), c.merge_name)) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("variable ");
            out_tagl("{bf}");
            out_text(c.merge_name);
            out_tagl("{sf}");
            out_text(" already defined");
            out_newline();
            return 110;
        }
        if ((rc = dsa_add_var(m, ST_BYTE, c.merge_name, "%8.0g"))) return rc;
        c.merge_var = static_cast<int>(m->K);
    }
    if (c.update) {
        for (const MergeCell &cell : c.common) {
            char *vl = dsa_var_vlabel(m, cell.mvar);
            char label[MERGE_VARLABEL_SIZE];
            var_label_get(cell.mvar, label);
            if (!vl[0] && dsa_var_vlabel(p, cell.uvar)[0]) {
                std::snprintf(vl, DSA_LBL_SIZE, "%s", dsa_var_vlabel(p, cell.uvar));
            }
            if (!label[0] && !varlabels[cell.uvar].empty()) {
                c.relabelled.push_back(cell.mvar);
                var_label_set(cell.mvar, varlabels[cell.uvar].c_str(), nullptr);
            }
        }
    }
    dsa_publish(m);

    // Empty image of the new part (built in the scratch row 0).
    c.new_offset = c.master_width;
    for (const MergeCell &cell : c.added) set_empty(m, cell.mvar, 0);
    if (!c.added.empty()) {
        const unsigned char *row0 = dsa_row_ptr(m, 0);
        uint32_t end = m->off[c.added.back().mvar - 1] + static_cast<uint32_t>(vartype_width(m->typ[c.added.back().mvar - 1]));
        c.empty_new.assign(row0 + c.new_offset, row0 + end);
    }
    for (int v = 1; v <= c.K0; ++v)
        if (m->typ[v - 1] == ST_STRL) c.master_strl_vars.push_back(v);
    c.master_has_strl = !c.master_strl_vars.empty();

    // Characteristics: staged, committed only at completion.
    c.stage = 2;
    if ((rc = dta_chars_read(c.file, &c.header, 1, 1))) return rc;
    if ((rc = read_rows(c))) return rc;
    if (!c.master_keys.empty()) {
        if (c.master_key_values.empty()) merge_cache_master_keys(c);
        cache_keys(c.priv, c.using_keys, c.UN, c.using_key_values);
    }
    c.filled = c.N0;
    return 0;
}

int merge_add_obs(MergeContext &c)
{
    DsaStore *m = c.master;
    int out = c.filled + 1;
    if (out > cur_N) {
        // Room grows with the result so that long merges add rows in few steps.
        int more = std::max(FIRST_ADD_CHUNK, cur_N / 4);
        if (more > DSA_OBS_MAX - cur_N) more = DSA_OBS_MAX - cur_N;
        if (more < 1) return -error(901);
        int rc = dsa_add_obs(m, more, true);
        if (rc) return -rc;
        c.stage = 3;
    }
    return out;
}

int merge_fill_existing(MergeContext &c, int obs, int u, bool update, int code)
{
    if (update && c.update && u > 0) {
        int r = update_common(c, obs, u, code);
        if (r < 0) return -r;
        code = r;
    }
    if (int rc = fill_new_vars(c, obs, u)) return rc;
    set_code(c, obs, code);
    return 0;
}

int merge_fill_new(MergeContext &c, int obs, int src, int u, bool update, int code)
{
    DsaStore *m = c.master;
    int rc = 0;
    if (src != 0) {
        unsigned char *row = dsa_row_ptr(m, static_cast<uint32_t>(obs));
        if (src > 0) std::memcpy(row, dsa_row_ptr(m, static_cast<uint32_t>(src)), c.master_width);
        else std::memcpy(row, c.saved_row.data(), c.master_width);
        // The strL cells were copied as references: each gets its own.
        for (size_t k = 0; k < c.master_strl_vars.size(); ++k) {
            int v = c.master_strl_vars[k];
            dsa_set_strl_ref(m, v, obs, nullptr);
            if (src > 0) {
                rc = strl_share_cells(m, v, obs, v, src);
                if (rc == 1 && !m->blobs) rc = 0;
                if (rc) rc = strl_storage_error(rc);
            } else if (!c.saved_strls[k].empty()) {
                const std::string &t = c.saved_strls[k];
                rc = dsa_set_strl_bytes(m, v, obs, c.saved_strl_types[k],
                                        static_cast<int>(t.size()) + (c.saved_strl_types[k] == GSO_TEXT ? 1 : 0),
                                        t.c_str());
            }
            if (rc) return rc;
        }
    } else {
        for (const MergeCell &cell : c.common)
            if ((rc = copy_cell(c, cell, obs, u))) return rc;
    }
    if (update && c.update && u > 0 && src != 0) {
        int r = update_common(c, obs, u, code);
        if (r < 0) return -r;
        code = r;
    }
    if ((rc = fill_new_vars(c, obs, u))) return rc;
    set_code(c, obs, code);
    c.filled = obs;
    return 0;
}

int merge_complete(MergeContext &c)
{
    DsaStore *m = c.master;
    dsa_make_current(m);
    if (cur_N > c.filled) dsa_keep_obs(m, c.filled);
    dsa_publish(m);
    if (int e = find_name(m, cur_K, ESAMPLE_MARKER))
        for (int i = c.N0 + 1; i <= c.filled; ++i) dsa_set_num(m, e, i, 0);
    int rc = 0;
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, POOL_VALUE_LABEL, nullptr); p;
         p = pool_next(p, name, POOL_VALUE_LABEL, nullptr))
        c.labels_before.insert(name);
    c.labels_read = true;
    if ((rc = dta_vlabels_read(c.file, &c.header, 0, !c.label))) return rc;
    if ((rc = dta_read_end(c.file, &c.header))) return rc;
    rc = dfile_close(c.file);
    c.file = nullptr;
    if (rc) return rc;
    c.stage = 4;
    if ((rc = char_stage_commit(false, c.notes))) return rc;
    if (!c.counts_key.empty()) {
        std::string text;
        for (int k = 1; k <= MERGE_CODES; ++k) {
            if (k > 1) text += ' ';
            text += std::to_string(c.counts[k]);
        }
        if ((rc = macro_set(c.counts_key.c_str(), text.c_str()))) return rc;
    }
    return 0;
}

int merge_cleanup(MergeContext &c, int rc)
{
    DsaStore *m = c.master ? c.master : dsa_current;
    dsa_make_current(m);
    if (rc && c.master) {
        if (c.labels_read) {
            std::vector<std::string> fresh;
            char name[POOL_NAME_SIZE];
            for (void *p = pool_next(nullptr, name, POOL_VALUE_LABEL, nullptr); p;
                 p = pool_next(p, name, POOL_VALUE_LABEL, nullptr))
                if (!c.labels_before.count(name)) fresh.emplace_back(name);
            for (const std::string &n : fresh)
                if (void *p = pool_find(n.c_str(), POOL_VALUE_LABEL)) pool_free(p);
        }
        if (cur_N > c.N0) dsa_keep_obs(m, c.N0);
        // Cells changed by update, newest first so the oldest value wins.
        for (size_t k = c.undo.size(); k-- > 0;) {
            const MergeUndo &u = c.undo[k];
            if (m->typ[u.var - 1] == ST_STRL) {
                Dsablob *old = dsa_get_strl_ref(m, u.var, u.obs);
                if (old) blob_release(old);
                dsa_set_strl_ref(m, u.var, u.obs, nullptr);
                if (u.strl_type)
                    dsa_set_strl_bytes(m, u.var, u.obs, u.strl_type, u.len, c.undo_bytes.data() + u.at);
            } else {
                std::memcpy(dsa_cell_ptr(m, u.var, u.obs), c.undo_bytes.data() + u.at, static_cast<size_t>(u.len));
            }
        }
        if (c.stage >= 2) char_stage_commit(true, false);
        if (static_cast<int>(m->K) > c.K0) dsa_keep_vars(m, c.K0, true);
        for (size_t k = c.promoted.size(); k-- > 0;) {
            int v = c.promoted[k];
            var_recast(v, c.orig_types[v - 1], c.N0);
        }
        for (int v : c.relabelled) var_label_set(v, "", nullptr);
        for (int v = 1; v <= c.K0 && v <= static_cast<int>(m->K); ++v) {
            std::snprintf(dsa_var_format(m, v), DSA_FMT_SIZE, "%s", c.orig_formats[v - 1].c_str());
            std::snprintf(dsa_var_vlabel(m, v), DSA_LBL_SIZE, "%s", c.orig_vlnames[v - 1].c_str());
        }
        if (m->srt && m->srt_alloc > c.orig_sort.size()) {
            for (size_t k = 0; k < c.orig_sort.size(); ++k) m->srt[k] = c.orig_sort[k];
            m->srt[c.orig_sort.size()] = 0;
        }
        dsa_publish(m);
    }
    if (c.priv) dsa_destroy(c.priv);
    c.priv = nullptr;
    if (c.file) {
        dfile_set_noisy(c.file, 0);
        dfile_close(c.file);
        c.file = nullptr;
    }
    return rc;
}

void merge_commit_dataset(MergeContext &c)
{
    DsaStore *m = c.master;
    if (m->srt) m->srt[0] = 0;
    dsa_publish(m);
    ds_vars_brought_in();
    ds_vars_noted(cur_K);
    ds_changed_bump();
    ds_counters_bump_all();
}

int append_rows(MergeContext &c)
{
    for (int i = 1; i <= c.N0; ++i)
        if (int rc = merge_fill_existing(c, i, 0, false, 0)) return rc;
    if (c.UN > 0 && c.UK > 0) {
        if (int rc = dsa_add_obs(c.master, c.UN, true)) return rc;
        c.stage = 3;
    }
    int poll = 0;
    for (int u = 1; u <= c.UN && c.UK > 0; ++u) {
        if (break_poll(&poll)) {
            if (out_break) return 1;
        }
        if (int rc = merge_fill_new(c, c.N0 + u, 0, u, false, 0)) return rc;
    }
    return 0;
}

int append_cmd(int)
{
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc) return rc;
    MergeContext c;
    c.label = opt_switch(&cmd_tok, rec, "label", 1, 1) == 1;
    c.notes = opt_switch(&cmd_tok, rec, "notes", 4, 1) == 1;
    c.force = opt_switch(&cmd_tok, rec, "force", 5, 0) == 1;
    std::vector<char> keep(static_cast<size_t>(line_max > 0 ? line_max : 1), '\0');
    opt_text(&cmd_tok, rec, "keep", 4, keep.data(), static_cast<int>(keep.size()));
    if ((rc = opt_check_leftover(&cmd_tok, rec))) return rc;
    c.keep_list = keep.data();
    if (version_in_force < VERSION_NO_FORCE && cur_K == 0) return error(3);
    parse_using_path_complete(rec, "dta");
    c.path = rec->using_name;
    rc = merge_engine(c);
    if (!rc) rc = append_rows(c);
    if (!rc) rc = merge_complete(c);
    rc = merge_cleanup(c, rc);
    if (!rc) merge_commit_dataset(c);
    return rc;
}
