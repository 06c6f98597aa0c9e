#include "engine/data/compress_cmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/int_text.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// Observations since the last Break poll.
int poll_count = 0;

constexpr double LONG_TOP = 2147483620.0;
constexpr double TWO_31 = 2147483648.0;
constexpr int NAME_BYTES = NAME_SIZE;

// The narrowest integer type that holds every value of v exactly; 0 when
// some value rules out a gain. Only doubles may end up long.
StorageType narrowest_integer(int v, StorageType type, bool allow_long) {
    StorageType cand = ST_BYTE;
    for (int i = 1; i <= cur_N; ++i) {
        break_poll(&poll_count);
        if (out_break) return 0;
        const double x = dsa_get_num(dsa_current, v, i);
        if (num_is_missing(x)) continue;
        if (std::fabs(x) >= TWO_31 || x != std::floor(x)) return 0;
        if (x <= -TWO_31 || x > LONG_TOP) return 0;
        if (cand == ST_BYTE && (x < -127 || x > 100)) {
            if (type == ST_INT) return 0;
            cand = ST_INT;
        }
        if (cand == ST_INT && (x < -32767 || x > 32740)) {
            if (!allow_long) return 0;
            cand = ST_LONG;
        }
    }
    return cand;
}

int longest_str(int v, int width) {
    int longest = 1;
    char buf[ST_STR_MAX + 1];
    for (int i = 1; i <= cur_N; ++i) {
        break_poll(&poll_count);
        if (out_break) return -1;
        const int len = static_cast<int>(std::strlen(dsa_get_str_n(dsa_current, v, i, buf, sizeof buf)));
        if (len >= width) return width;
        if (len > longest) longest = len;
    }
    return longest;
}

}  // namespace

void recast_note(const char *name, uint16_t oldtype, uint16_t newtype) {
    out_tagl_reset();
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_tagl("  variable {bf}");
    out_tagl(name);
    out_tagl("{sf} was ");
    out_class = OUT_RESULT;
    out_tagl((std::string("{bf}") + vartype_name(oldtype) + "{sf}").c_str());
    out_class = OUT_TEXT;
    out_tagl(" now ");
    out_class = OUT_RESULT;
    out_tagl((std::string("{bf}") + vartype_name(newtype) + "{sf}").c_str());
    out_newline();
}

int strl_fits_str(int v, int *width_out, int64_t *saved_out) {
    *width_out = 0;
    *saved_out = 0;
    int width = 1;
    for (int i = 1; i <= cur_N; ++i) {
        Dsablob *ref = nullptr;
        GSO *g = nullptr;
        dsa_get_strl_gso_or_null(&ref, &g, dsa_current, v, i);
        if (!g || gso_is_code(g)) continue;
        int32_t len = static_cast<int32_t>(g->storlen);
        const unsigned char *d = gso_data(g);
        if (g->type == GSO_TEXT && len > 0 && d[len - 1] == 0) --len;
        if (len > ST_STR_MAX) return 1;
        if (g->type == GSO_BINARY && std::memchr(d, 0, static_cast<size_t>(len))) return 1;
        if (len > width) width = len;
    }
    const uint64_t as_strl = dsa_strl_memsize(dsa_current, v);
    const uint64_t as_str = static_cast<uint64_t>(cur_N) * static_cast<uint64_t>(width);
    if (as_str >= as_strl) return 1;
    *width_out = width;
    *saved_out = static_cast<int64_t>(as_strl - as_str);
    return 0;
}

// Equal values meet in sorted order, so each cell is compared with its
// predecessor only. The saving is measured on the store's own accounting.
int strl_coalesce(int v, int, int64_t *saved_out) {
    *saved_out = 0;
    DsaStore *s = dsa_current;
    const uint64_t before = dsa_strl_memsize(s, v);
    struct Cell {
        std::string text;
        uint8_t type;
        int obs;
    };
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(cur_N));
    for (int i = 1; i <= cur_N; ++i) {
        Dsablob *ref = nullptr;
        GSO *g = nullptr;
        dsa_get_strl_gso_or_null(&ref, &g, s, v, i);
        const bool unreadable = !g || gso_is_code(g);
        int32_t len = unreadable ? 0 : g->storlen;
        const unsigned char *d = unreadable ? nullptr : gso_data(g);
        if (!unreadable && g->type == GSO_TEXT && len > 0 && d[len - 1] == 0) --len;
        if (unreadable || len == 0) {
            if (ref && ref->igso != igso_empty)
                if (int rc = dsa_set_strl_gso(s, v, i, nullptr)) return strl_storage_error(rc);
            continue;
        }
        cells.push_back({std::string(reinterpret_cast<const char *>(d), static_cast<size_t>(len)),
                         g->type, i});
    }
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return a.type != b.type ? a.type < b.type : a.text < b.text;
    });
    for (size_t k = 1; k < cells.size(); ++k) {
        break_poll(&poll_count);
        if (out_break) return 1;
        const Cell &a = cells[k - 1], &b = cells[k];
        if (a.type != b.type || a.text != b.text) continue;
        const Dsablob *ra = dsa_get_strl_ref(s, v, a.obs);
        const Dsablob *rb = dsa_get_strl_ref(s, v, b.obs);
        if (ra && rb && ra->igso == rb->igso) continue;
        if (int rc = strl_share_cells(s, v, b.obs, v, a.obs)) return strl_storage_error(rc);
    }
    const uint64_t after = dsa_strl_memsize(s, v);
    *saved_out = before > after ? static_cast<int64_t>(before - after) : 0;
    return 0;
}

int recast_cmd(int) {
    const std::string word = tok_get(&cmd_tok, tok_delims);
    StorageType type = 0;
    if (word == "byte") type = ST_BYTE;
    else if (word == "int") type = ST_INT;
    else if (word == "long") type = ST_LONG;
    else if (word == "float") type = ST_FLOAT;
    else if (word == "double") type = ST_DOUBLE;
    else if (word == "strL") type = ST_STRL;
    else if (word.size() > 3 && word.compare(0, 3, "str") == 0 && word.size() <= 7 &&
             word.find_first_not_of("0123456789", 3) == std::string::npos) {
        const int w = std::atoi(word.c_str() + 3);
        if (w >= 1 && w <= ST_STR_MAX) type = static_cast<StorageType>(w);
    }
    if (!type) return error(198);
    const char *name = tok_get(&cmd_tok, tok_delims_notilde);
    if (!name[0]) return error(198);
    const int v = var_lookup(name, 1, 0);
    if (v < 0) return -v;
    if (tok_get(&cmd_tok, tok_delims)[0]) return error(198);
    const StorageType old = cur_tables.typ[v - 1];
    if (old == type) return 0;
    if (vartype_is_string(old) != vartype_is_string(type)) return error(109);
    return var_recast(v, type, cur_N);
}

int compress_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->vl_switch6 = 0;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const int coalesce = opt_switch(&cmd_tok, rec, "coalesce", 8, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (cur_K == 0) return error(3);
    if (cur_N == 0) return 0;
    if (static_cast<int64_t>(rec->nvars) * NAME_BYTES > line_max) return 9802;

    struct Item {
        std::string name;
        StorageType type;
    };
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(rec->nvars));
    for (int j = 0; j < rec->nvars; ++j) {
        const int v = rec->vl_vr[j];
        items.push_back({dsa_var_name(dsa_current, v), cur_tables.typ[v - 1]});
    }
    int64_t total = 0;
    auto recast = [&](const Item &it, StorageType to, int64_t extra) -> int {
        const int v = var_find(it.name.c_str());
        if (int rc = var_recast(v, to, cur_N)) return rc;
        recast_note(it.name.c_str(), it.type, to);
        total += static_cast<int64_t>(cur_N) * (vartype_width(it.type) - vartype_width(to)) + extra;
        return 0;
    };
    for (const Item &it : items) {  // float, long, int
        if (it.type != ST_FLOAT && it.type != ST_LONG && it.type != ST_INT) continue;
        const int v = var_find(it.name.c_str());
        if (!v) continue;
        const StorageType to = narrowest_integer(v, it.type, false);
        if (out_break) return 1;
        if (to)
            if (int rc = recast(it, to, 0)) return rc;
    }
    for (const Item &it : items) {  // double: never demoted to float
        if (it.type != ST_DOUBLE) continue;
        const int v = var_find(it.name.c_str());
        if (!v) continue;
        const StorageType to = narrowest_integer(v, it.type, true);
        if (out_break) return 1;
        if (to)
            if (int rc = recast(it, to, 0)) return rc;
    }
    for (const Item &it : items) {  // str#
        if (!vartype_is_str(it.type) || it.type == 1) continue;
        const int v = var_find(it.name.c_str());
        if (!v) continue;
        const int longest = longest_str(v, it.type);
        if (longest < 0) return 1;
        if (longest < it.type)
            if (int rc = recast(it, static_cast<StorageType>(longest), 0)) return rc;
    }
    for (const Item &it : items) {  // strL
        if (it.type != ST_STRL) continue;
        int v = var_find(it.name.c_str());
        if (!v) continue;
        int64_t coalesced = 0;
        if (coalesce) {
            if (int rc = strl_coalesce(v, 0, &coalesced)) return rc;
        }
        int width = 0;
        int64_t saved = 0;
        if (strl_fits_str(v, &width, &saved) == 0) {
            v = var_find(it.name.c_str());
            if (int rc = var_recast(v, static_cast<StorageType>(width), cur_N)) return rc;
            recast_note(it.name.c_str(), it.type, static_cast<StorageType>(width));
            total += saved + coalesced;
        } else if (coalesced > 0) {
            const OutputStateGuard st;
            out_class = OUT_TEXT;
            out_text("  ");
            out_text(it.name.c_str());
            out_text(" is ");
            out_class = OUT_RESULT;
            out_text("strL");
            out_class = OUT_TEXT;
            out_text(" now coalesced");
            out_newline();
            total += coalesced;
        }
    }
    const OutputStateGuard st;
    out_class = OUT_TEXT;
    char buf[96];
    const int shown = total > 2147483647 ? 2147483647 : static_cast<int>(total);
    out_text("  (");
    out_text(int_text_commas(buf, 0, shown));
    out_text(total == 1 ? " byte saved)" : " bytes saved)");
    out_newline();
    return 0;
}
