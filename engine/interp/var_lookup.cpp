#include "engine/interp/var_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

uint8_t internal_op = 0;
uint8_t tempvar_made = 0;

namespace {

const char *name_at(const char *names, int i) { return names + static_cast<size_t>(i - 1) * VAR_NAME_SIZE; }

// "variable {bf}name{sf} already defined" in the error class.
void already_defined(const char *name) {
    out_class = OUT_ERROR;
    out_text("variable ");
    out_tagl("{bf}");
    out_text(name);
    out_tagl("{sf}");
    out_text(" already defined");
    out_newline();
}

bool begins_with(const char *s, const char *prefix, size_t plen) {
    return std::strncmp(s, prefix, plen) == 0;
}

int lookup_worker(const char *name, int mode, int no_abbrev, const char *names, int count) {
    const bool noisy = mode < VL_QUIET;
    const bool new_name = (mode == VL_NEW || mode == VL_NEW_QUIET);
    if (int rc = name_check(name, noisy)) return noisy ? -rc : count + 1;
    if (count <= 0) {
        if (new_name || !noisy) return 1;
        return -error(111);
    }
    const size_t len = std::strlen(name);
    int first = 0;
    bool ambiguous = false;
    for (int i = 1; i <= count; ++i) {
        const char *vn = name_at(names, i);
        if (std::strcmp(vn, name) == 0) {
            if (mode == VL_NEW) {
                already_defined(name);
                return -110;
            }
            return i;
        }
        if (!new_name && !no_abbrev && begins_with(vn, name, len)) {
            if (first == 0)
                first = i;
            else
                ambiguous = true;
        }
    }
    if (new_name) return count + 1;
    if (first != 0 && !ambiguous) return first;
    if (!noisy) return count + 1;
    if (ambiguous) return -err_ambiguous_abbrev(name);
    return -err_variable_not_found(name);
}

// Default display formats by storage type.
const char *default_format(int type, char *buf, size_t size) {
    if (type >= 1 && type <= ST_STR_MAX) {
        if (type <= 8) return "%9s";
        std::snprintf(buf, size, "%%%ds", type);
        return buf;
    }
    switch (type) {
    case ST_BYTE:
    case ST_INT: return "%8.0g";
    case ST_LONG: return "%12.0g";
    case ST_FLOAT: return "%9.0g";
    case ST_DOUBLE: return "%10.0g";
    default: return "%9s";  // strL
    }
}

constexpr const char *kReservedVarNames[] = {
    "with",  "using", "if",       "in",    "%",   "=",   ",",    "_pred",
    "_b",    "_n",    "_N",       "float", "double", "int", "long", "_uniform",
    "_coef", "_rc",   "_pi",      "byte",  "strL", "_cons",
};

bool is_reserved_var_name(const char *name) {
    for (const char *r : kReservedVarNames)
        if (std::strcmp(r, name) == 0) return true;
    return false;
}

// "str" followed by a digit 1-9 and only digits: a storage-type word.
bool looks_like_str_type(const char *name) {
    if (std::strncmp(name, "str", 3) != 0 || name[3] < '1' || name[3] > '9') return false;
    for (const char *p = name + 4; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

int remembered_scratch_rc = 0;

}  // namespace

int var_find(const char *name) {
    const char *names = cur_tables.nam;
    for (int i = 1; i <= cur_K; ++i)
        if (std::strcmp(name_at(names, i), name) == 0) return i;
    return 0;
}

int var_find_rev(const char *name) {
    const char *names = cur_tables.nam;
    for (int i = cur_K; i >= 1; --i)
        if (std::strcmp(name_at(names, i), name) == 0) return i;
    return 0;
}

int var_index(const char *name, bool noisy) {
    if (int rc = name_check(name, noisy)) return -rc;
    if (cur_K <= 0) {
        if (noisy) error(111);
        return -111;
    }
    if (int v = var_find(name)) return v;
    if (noisy) err_variable_not_found(name);
    return -111;
}

int var_lookup(const char *name, int mode, int no_abbrev) {
    return lookup_worker(name, mode, no_abbrev, cur_tables.nam, cur_K);
}

int var_lookup_in(const char *name, int mode, int no_abbrev, const char *names, int count) {
    return lookup_worker(name, mode, no_abbrev, names, count);
}

int name_lookup_in(const char *name, int no_abbrev, const char *names, int count) {
    if (count <= 0) return 1;
    if (name_check(name, false)) return count + 1;
    const size_t len = std::strlen(name);
    int first = 0;
    bool ambiguous = false;
    for (int i = 1; i <= count; ++i) {
        const char *vn = name_at(names, i);
        if (std::strcmp(vn, name) == 0) return i;
        if (!no_abbrev && begins_with(vn, name, len)) {
            if (first == 0)
                first = i;
            else
                ambiguous = true;
        }
    }
    if (ambiguous) return -(count + 1);
    return first ? first : count + 1;
}

int var_unabbrev(char *name, int *ambiguous) {
    if (cur_K <= 0 || name_check(name, false)) return 0;
    if (var_find(name)) return 1;
    const size_t len = std::strlen(name);
    int first = 0, matches = 0;
    for (int i = 1; i <= cur_K; ++i) {
        if (begins_with(name_at(cur_tables.nam, i), name, len)) {
            if (first == 0) first = i;
            ++matches;
        }
    }
    if (first == 0) return 0;
    std::snprintf(name, VAR_NAME_SIZE, "%s", name_at(cur_tables.nam, first));
    if (ambiguous) *ambiguous = matches > 1;
    return 1;
}

int var_add(const char *name, int type) {
    if (utf8_char_count(name, -1) > VAR_NAME_MAX_CHARS) return name_error(2, name);
    if (!internal_op) {
        if (int rc = name_check(name, true)) return rc;
        if (var_find(name)) {
            already_defined(name);
            return 110;
        }
        if (is_reserved_var_name(name)) return name_error(2, name);
        if (looks_like_str_type(name)) {
            out_class = OUT_ERROR;
            out_text(name);
            out_text(" invalid variable name");
            out_newline();
            return 198;
        }
    }
    char fmt[16];
    const char *format = default_format(type, fmt, sizeof fmt);
    if (dsa_current == nullptr) return error(909);
    if (int rc = dsa_add_var(dsa_current, static_cast<StorageType>(type), name, format))
        return rc;
    if (!internal_op && name[0] == '_' && name[1] == '_') tempvar_made = 1;
    int truncated = 0;
    var_label_set(cur_K, "", &truncated);
    return 0;
}

int var_add_scratch(int type, int retry) {
    if (type == 0) {
        remembered_scratch_rc = 0;
        return 0;
    }
    if (!retry && remembered_scratch_rc) return -remembered_scratch_rc;
    uint8_t saved = internal_op;
    internal_op = 1;
    int rc = var_add("_delete", type);
    internal_op = saved;
    remembered_scratch_rc = rc;
    return rc ? -rc : cur_K;
}

// ---------------------------------------------------------------------------
// Display abbreviation of names made of wide or multi-byte characters,
// measured in display columns and cut at character boundaries.

namespace {

constexpr int ABBREV_MIN = 5;
constexpr int ABBREV_MAX = 32;

struct Chars {
    std::string text;
    std::vector<int> off;    // byte offset of each character, plus the end
    std::vector<int> cols;   // display columns of each character

    explicit Chars(const std::string &s) : text(s) {
        int pos = 0;
        const int len = static_cast<int>(s.size());
        while (pos < len) {
            int nbytes = 1, width = 1;
            utf8_first_char_info(s.data() + pos, len - pos, &nbytes, &width);
            if (nbytes < 1) nbytes = 1;
            off.push_back(pos);
            cols.push_back(width < 1 ? 1 : width);
            pos += nbytes;
        }
        off.push_back(len);
    }
    int count() const { return static_cast<int>(cols.size()); }
    int width(int from, int to) const {
        int w = 0;
        for (int i = from; i < to; ++i) w += cols[i];
        return w;
    }
    std::string head(int n) const { return text.substr(0, off[n]); }
    std::string tail(int n) const { return text.substr(off[count() - n]); }
    // The most leading characters that fit in ncols columns.
    int head_fitting(int ncols) const {
        int w = 0, n = 0;
        while (n < count() && w + cols[n] <= ncols) w += cols[n++];
        return n;
    }
    int tail_fitting(int ncols) const {
        int w = 0, n = 0;
        while (n < count() && w + cols[count() - 1 - n] <= ncols) w += cols[count() - 1 - n++];
        return n;
    }
};

bool unique_among_vars(const std::string &head, const std::string &tail, size_t minlen) {
    return abbrev_unique(head.data(), head.size(), tail.data(), tail.size(), minlen);
}

char abbrev_buf[VAR_NAME_SIZE * 2];

const char *keep(const std::string &s) {
    std::snprintf(abbrev_buf, sizeof abbrev_buf, "%s", s.c_str());
    return abbrev_buf;
}

// Head that fills width - tail columns - 1, "~", tail; empty when it fails.
std::string abbrev_try(const Chars &n, int w, int tail_chars) {
    int tail_cols = n.width(n.count() - tail_chars, n.count());
    if (tail_cols >= w) return {};
    int head_chars = n.head_fitting(w - tail_cols - 1);
    if (head_chars < 1) return {};
    std::string head = n.head(head_chars), tail = n.tail(tail_chars);
    if (head.size() + tail.size() >= 128) return {};
    if (!unique_among_vars(head, tail, head.size() + tail.size())) return {};
    return head + "~" + tail;
}

}  // namespace

const char *abbrev_varname(const char *name, int width) {
    int w = std::clamp(width, ABBREV_MIN, ABBREV_MAX);
    const int len = static_cast<int>(std::strlen(name));
    int invalid = 0;
    utf8_count_valid(name, len, &invalid);
    int off32 = utf8_char_offset(name, len, ABBREV_MAX);
    if (utf8_is_ascii(name, len) == 1 || invalid || off32 >= VAR_NAME_SIZE)
        return abbrev_varname_bytes(name, w);
    Chars n(std::string(name, static_cast<size_t>(off32)));
    if (n.width(0, n.count()) <= w) return keep(n.text);

    const int c = n.count();
    // Numeric tail: the digits ending at the next-to-last character and the
    // last character.
    if (c >= 2) {
        int d = c - 2;
        int cp = 0, nb = 0;
        auto is_digit = [&](int i) {
            utf8_decode_first(n.text.data() + n.off[i], n.off[i + 1] - n.off[i], &cp, &nb);
            return cp >= '0' && cp <= '9';
        };
        if (is_digit(d)) {
            while (d > 0 && is_digit(d - 1)) --d;
            std::string r = abbrev_try(n, w, c - d);
            if (!r.empty()) return keep(r);
        }
    }
    for (int t = 1; t < c; ++t) {
        std::string r = abbrev_try(n, w, t);
        if (!r.empty()) return keep(r);
    }
    std::string head = n.head(n.head_fitting(w - 1));
    if (unique_among_vars(head, "", 0)) return keep(head + "~");
    std::string tail = n.tail(n.tail_fitting(w - 1));
    if (unique_among_vars("", tail, 0)) return keep("~" + tail);
    return keep(n.head(n.head_fitting(w - 2)) + "..");
}

// ---------------------------------------------------------------------------

int matrix_drop_rowcol(double *m, int k, int last) {
    if (last < 0) return last - 1;
    const size_t stride = static_cast<size_t>(matsize);
    for (int i = 0; i <= last; ++i)
        for (int j = k; j < last; ++j) m[i * stride + j] = m[i * stride + j + 1];
    for (int i = k; i < last; ++i)
        for (int j = 0; j < last; ++j) m[i * stride + j] = m[(i + 1) * stride + j];
    return last - 1;
}

int drop_zero_variance(double *m, char *names_out) {
    out_class = OUT_TEXT;
    const size_t stride = static_cast<size_t>(matsize);
    int n = cmd_parse.nvars;
    int row = 1, kept = 0;
    for (int e = 0; e < cmd_parse.nvars; ++e) {
        const char *vn = name_at(cur_tables.nam, cmd_parse.vl_vr[e]);
        if (m[row * stride + row] == 0) {
            matrix_drop_rowcol(m, row, n);
            --n;
            char line[VAR_NAME_SIZE + 64];
            std::snprintf(line, sizeof line, "note:  %s dropped because of zero variance", vn);
            out_text(line);
            out_newline();
        } else {
            std::snprintf(names_out + static_cast<size_t>(kept) * VAR_NAME_SIZE, VAR_NAME_SIZE,
                          "%s", vn);
            ++kept;
            ++row;
        }
    }
    return kept;
}

void weight_assume_note(ParseRecord *rec, int kind) {
    if (rec->weight_kind != 0) return;
    rec->weight_kind = static_cast<WeightType>(kind);
    rec->weight_kind2 = static_cast<uint8_t>(kind);
    if (by_state == 2 || !rec->has_weight || (in_program && !internal_op) || rec->weight_note_off)
        return;
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_text("(");
    out_text(kind == WEIGHT_AW ? "analytic"
             : kind == WEIGHT_FW ? "frequency"
             : kind == WEIGHT_IW ? "importance"
                                 : "sampling");
    out_text(" weights assumed)");
    out_newline();
}

char *weight_name(char *out, int kind) {
    char letter = kind == WEIGHT_AW ? 'a' : kind == WEIGHT_FW ? 'f' : kind == WEIGHT_IW ? 'i' : 'p';
    std::snprintf(out, 8, "%cweight", letter);
    return out;
}
