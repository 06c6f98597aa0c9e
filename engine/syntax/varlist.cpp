#include "engine/syntax/varlist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

constexpr int MAX_GROUP_SLOTS = PARSE_MAX_GROUPS + 1;

const char *var_name(int v) { return cur_tables.nam + static_cast<size_t>(v - 1) * DSA_NAME_SIZE; }

bool is_marker(int v) { return std::strcmp(var_name(v), ESAMPLE_MARKER) == 0; }

// The entries a record can hold: the allocation and the capacity setting.
int record_capacity(const ParseRecord *rec) {
    if (rec->vl_vr == nullptr || rec->vl_rcp == nullptr) return 0;
    return std::min(rec->vl_capacity, varlist_capacity);
}

// Appends one plain entry; a list holds at most capacity - 1 entries.
int append(ParseRecord *rec, int v) {
    if (rec->nvars + 1 >= record_capacity(rec)) return error(103);
    rec->vl_vr[rec->nvars] = v;
    rec->vl_rcp[rec->nvars] = VarTsPair{nullptr, v};
    ++rec->nvars;
    return 0;
}

int append_all(ParseRecord *rec) {
    for (int v = 1; v <= cur_K; ++v)
        if (!is_marker(v))
            if (int rc = append(rec, v)) return rc;
    return 0;
}

bool is_type_word(const char *w) { return vartype_from_name(w) != 0; }

bool has_wild(const char *s) { return std::strpbrk(s, "*?~") != nullptr; }

// Every variable matching a pattern (with ~ read as *), through add. In
// tilde mode a second match is ambiguous.
template <typename Add>
int expand_pattern(const char *typed, Add add) {
    const bool tilde = std::strchr(typed, '~') != nullptr;
    if (tilde && std::strpbrk(typed, "*?") != nullptr) {
        err_line((std::string(typed) + ":  may not combine ~ and *-or-? notation").c_str());
        return 198;
    }
    std::string pattern(typed);
    std::replace(pattern.begin(), pattern.end(), '~', '*');
    int matches = 0;
    for (int v = 1; v <= cur_K; ++v) {
        const char *vn = var_name(v);
        if (!wildcard_match(pattern.data(), static_cast<int>(pattern.size()), vn,
                            static_cast<int>(std::strlen(vn))))
            continue;
        if (tilde && matches > 0) return err_ambiguous_pattern(typed);
        if (int rc = add(v)) return rc;
        ++matches;
    }
    if (matches == 0) {
        err_line((std::string("variable ") + typed + " not found").c_str());
        return 111;
    }
    return 0;
}

int lookup_existing(const char *name) { return var_lookup(name, VL_EXISTING, !varabbrev); }

// A name, and a range when "-" follows it.
template <typename Add>
int expand_name(Tokenizer *tok, const char *name, Add add) {
    int v = lookup_existing(name);
    if (v < 0) return -v;
    if (int rc = add(v)) return rc;
    const char *next = tok_get(tok, tok_delims_wild);
    if (std::strcmp(next, "-") != 0) {
        tok_unget(tok);
        return 0;
    }
    char second[NAME_MAX_BYTES + 1];
    std::snprintf(second, sizeof second, "%s", tok_get(tok, tok_delims_wild));
    int w = lookup_existing(second);
    if (w < 0) return -w;
    if (w < v) {
        err_line("variables out of order");
        return 111;
    }
    for (int u = v + 1; u <= w; ++u)
        if (!is_marker(u))
            if (int rc = add(u)) return rc;
    return 0;
}

// "_all", a pattern or a name (with a range) of an existing list.
template <typename Add>
int expand_element(Tokenizer *tok, const char *token, Add add) {
    if (std::strcmp(token, "_all") == 0) {
        for (int v = 1; v <= cur_K; ++v)
            if (!is_marker(v))
                if (int rc = add(v)) return rc;
        return 0;
    }
    char word[NAME_MAX_BYTES + 1];
    std::snprintf(word, sizeof word, "%s", token);
    if (has_wild(word)) return expand_pattern(word, add);
    return expand_name(tok, word, add);
}

bool ends_in_digit(const char *s) {
    size_t n = std::strlen(s);
    return n > 0 && s[n - 1] >= '0' && s[n - 1] <= '9';
}

int set_value_label_name(int v, const char *label) {
    std::snprintf(dsa_var_vlabel(dsa_current, v), DSA_LBL_SIZE, "%.128s", label);
    return 0;
}

// ":" and a value-label name for the variables first..last just made.
int read_value_label(Tokenizer *tok, int type, int first, int last) {
    if (vartype_is_string(static_cast<StorageType>(type))) return error(181);
    const char *label = tok_get(tok, tok_delims);
    for (int v = first; v <= last; ++v) set_value_label_name(v, label);
    return 0;
}

// Parses the factor-variable list between start and end into the command
// parser's term list; the parse record's plain list gets the variables
// behind the terms.
int fv_varlist_take(Tokenizer *tok, ParseRecord *rec, char *start, const char *end) {
    if (int rc = fv_toc_parse(std::string(static_cast<const char *>(start), end), &fv_cmd_toc)) return rc;
    if (fv_cmd_toc.has_ts && rec->tsop_spec == CLAUSE_NOT_ALLOWED) return error(6101);
    for (int32_t v : fv_toc_variables(fv_cmd_toc))
        if (int rc = append(rec, v)) return rc;
    rec->fv_terms = &fv_cmd_toc;
    rec->fv_active = 1;
    rec->group_start[rec->ngroups] = rec->nvars;
    tok->c_ptr = const_cast<char *>(end);
    tok->ugetflg = 0;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------

int varlist_parse(Tokenizer *tok, ParseRecord *rec) {
    rec->fv_terms = nullptr;
    rec->fv_active = 0;
    rec->ntsops = 0;
    rec->ngroups = 0;
    for (int &g : rec->group_start) g = 0;

    const bool existing = rec->vl_existing != 0;
    const char *delims = existing ? tok_delims_wild : tok_delims;
    const char *token = tok_get(tok, delims);
    if (is_varlist_end_bracket(token)) {
        rec->nvars = 0;
        if (existing && rec->varlist_spec != CLAUSE_NOT_ALLOWED)
            if (int rc = append_all(rec)) return rc;
        if (rec->varlist_spec == CLAUSE_REQUIRED) return err_required("varlist");
        tok_unget(tok);
        return 0;
    }
    if (rec->varlist_spec == CLAUSE_NOT_ALLOWED) {
        rec->nvars = 0;
        return err_not_allowed("varlist");
    }
    rec->has_varlist = 1;
    rec->nvars = 0;
    bool in_group = false;
    // Lists in factor-variable notation go to the term parser; plain and
    // time-series lists stay on the path below.
    if (existing && rec->fv_spec == 1) {
        char *start = tok_last_start(tok);
        const char *end = start ? fv_varlist_end(start) : nullptr;
        if (start && fv_text_has_fv(std::string(static_cast<const char *>(start), end)))
            return fv_varlist_take(tok, rec, start, end);
    }

    if (existing) {
        for (; !is_varlist_end_bracket(token); token = tok_get(tok, tok_delims_wild)) {
            int rc = 0;
            if (is_type_word(token) || std::strcmp(token, "_skip") == 0) {
                rc = err_not_allowed(token);
            } else if (token[0] == '(') {
                if (in_group) return err_not_allowed(token);
                if (rec->group_start[rec->ngroups] == 0) rec->group_start[rec->ngroups] = rec->nvars;
                in_group = true;
            } else if (token[0] == ')') {
                if (!in_group) return err_not_allowed(token);
                if (rec->ngroups + 1 >= MAX_GROUP_SLOTS) return error(198);
                rec->group_start[++rec->ngroups] = rec->nvars;
                in_group = false;
            } else if (token[0] == '#') {
                rc = err_not_allowed("interactions");
            } else {
                rc = varlist_parse_item(tok, rec);
            }
            if (rc) return rc;
        }
    } else {
        const int dflt = default_storage_type;
        int type = dflt;
        for (; !is_varlist_end_bracket(token); token = tok_get(tok, tok_delims)) {
            if (std::strcmp(token, "_all") == 0) return err_not_allowed(token);
            if (std::strcmp(token, ")") == 0) {
                if (!in_group) return err_not_allowed(token);
                type = dflt;
                in_group = false;
                continue;
            }
            if (int t = vartype_from_name(token)) {
                if (in_group) return err_not_allowed(token);
                type = t;
                if (std::strcmp(tok_get(tok, tok_delims), "(") == 0)
                    in_group = true;
                else
                    tok_unget(tok);
                continue;
            }
            if (int rc = newvarlist_parse_item(tok, type, rec)) return rc;
            if (!in_group) type = dflt;
        }
    }
    if (in_group) return error(198);
    rec->group_start[rec->ngroups] = rec->nvars;
    tok_unget(tok);
    if (rec->ntsops > 0) return ts_settings_load();
    return 0;
}

int varlist_parse_item(Tokenizer *tok, ParseRecord *rec) {
    const char *token = tok->token;
    if (tok->c_ptr[0] == '(' || std::strchr(token[0] ? token + 1 : token, '.') != nullptr)
        return varlist_parse_tsop_item(tok, rec);
    return expand_element(tok, token, [rec](int v) { return append(rec, v); });
}

int newvarlist_parse_item(Tokenizer *tok, int type, ParseRecord *rec) {
    char name[TOK_BUF_SIZE];
    std::snprintf(name, sizeof name, "%s", tok->token);
    if (std::strcmp(name, "_skip") == 0) {
        if (!rec->skip_allowed) return err_not_allowed(name);
        int n = 1;
        if (std::strcmp(tok_get(tok, tok_delims), "(") == 0) {
            if (text_to_int(tok_get(tok, tok_delims), &n) != 0 || n <= 0) return error(198);
            if (std::strcmp(tok_get(tok, tok_delims), ")") != 0) return error(198);
        } else {
            tok_unget(tok);
        }
        for (int i = 0; i < n; ++i) {
            if (rec->nvars + 1 >= record_capacity(rec)) return error(103);
            rec->vl_vr[rec->nvars] = -1;
            rec->vl_rcp[rec->nvars] = VarTsPair{nullptr, -1};
            ++rec->nvars;
        }
        return 0;
    }
    if (name[0] == '-') return error(198);
    if (int rc = var_add(name, type)) return rc;
    const int first = cur_K;
    if (int rc = append(rec, first)) return rc;

    const char *next = tok_get(tok, tok_delims);
    if (std::strcmp(next, ":") == 0) return read_value_label(tok, type, first, first);
    if (std::strcmp(next, "-") != 0) {
        tok_unget(tok);
        return 0;
    }
    // A range of numbered names: x1-x3 makes x1, x2, x3.
    if (!ends_in_digit(name)) return error(198);
    size_t stem_len = std::strlen(name);
    while (stem_len > 0 && name[stem_len - 1] >= '0' && name[stem_len - 1] <= '9') --stem_len;
    int from = 0, to = 0;
    text_to_int(name + stem_len, &from);
    const char *second = tok_get(tok, tok_delims);
    if (is_varlist_end(second) || std::strncmp(second, name, stem_len) != 0 ||
        text_to_int(second + stem_len, &to) != 0 || to <= from)
        return error(198);
    const std::string stem(name, stem_len);
    for (int64_t k = static_cast<int64_t>(from) + 1; k <= to; ++k) {
        char made[TOK_BUF_SIZE];
        std::snprintf(made, sizeof made, "%s%d", stem.c_str(), static_cast<int>(k));
        if (int rc = var_add(made, type)) return rc;
        if (int rc = append(rec, cur_K)) return rc;
    }
    const int last = cur_K;
    if (std::strcmp(tok_get(tok, tok_delims), ":") == 0)
        return read_value_label(tok, type, first, last);
    tok_unget(tok);
    return 0;
}

// ---------------------------------------------------------------------------
// Operator elements: L.x, L2D.x, L(1/3).x, L.(x y), L(1/2).(x D.y).

namespace {

// The element's text runs from the token's start to the first blank, comma
// or "[" outside parentheses, or to an unmatched ")".
const char *element_end(const char *start, bool *unbalanced) {
    int depth = 0;
    const char *p = start;
    for (; *p; ++p) {
        if (*p == '(') {
            ++depth;
        } else if (*p == ')') {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && (*p == ' ' || *p == ',' || *p == '[')) {
            break;
        }
    }
    *unbalanced = depth != 0;
    return p;
}

int append_operated(ParseRecord *rec, int v, const TsOp *op) {
    if (int rc = append(rec, v)) return rc;
    return parse_add_tsop(rec, op, rec->nvars - 1);
}

}  // namespace

int varlist_parse_tsop_item(Tokenizer *tok, ParseRecord *rec) {
    if (rec->tsop_spec == CLAUSE_NOT_ALLOWED) return error(6104);
    const char *start = tok->lc_ptr ? tok->lc_ptr : tok->c_ptr;
    while (*start == ' ') ++start;
    bool unbalanced = false;
    const char *end = element_end(start, &unbalanced);
    if (unbalanced) return err_invalid_varlist();
    const std::string text(start, end);

    // Variable part: the last parenthesised group, or what follows the
    // last ".".
    std::string vars, op;
    if (!text.empty() && text.back() == ')' && text.find('(') != std::string::npos) {
        int depth = 0;
        size_t open = std::string::npos;
        for (size_t i = text.size(); i-- > 0;) {
            if (text[i] == ')') ++depth;
            if (text[i] == '(' && --depth == 0) {
                open = i;
                break;
            }
        }
        if (open == std::string::npos) return err_invalid_varlist();
        vars = text.substr(open + 1, text.size() - open - 2);
        op = text.substr(0, open);
    } else {
        size_t dot = text.rfind('.');
        if (dot == std::string::npos) return err_invalid_varlist();
        vars = text.substr(dot + 1);
        op = text.substr(0, dot);
    }
    if (op.size() >= TSOP_PREFIX_MAX) return err_operator_too_long(op.c_str());

    TsOpSpec spec{};
    if (int rc = tsop_spec_parse(tok, &spec, op.c_str(), op.c_str() + op.size())) return rc;

    Tokenizer words;
    tok_init(&words, vars.c_str());
    for (const char *w = tok_get(&words, tok_delims_notilde); w[0]; w = tok_get(&words, tok_delims_notilde)) {
        std::string word(w), own_prefix, name = word;
        size_t dot = word.find('.');
        if (dot != std::string::npos) {
            own_prefix = word.substr(0, dot);
            name = word.substr(dot + 1);
            if (own_prefix.size() >= TSOP_PREFIX_MAX) return err_operator_too_long(own_prefix.c_str());
        }
        int v = var_lookup_tilde(name.c_str());
        if (v < 0) return -v;
        if (vartype_is_string(cur_tables.typ[v - 1])) {
            err_line((std::string(var_name(v)) +
                      ":  may not use time-series operators on string variables").c_str());
            return 109;
        }
        const int variants = spec.count > 0 ? spec.count : 1;
        for (int k = 0; k < variants; ++k) {
            char prefix[TSOP_VARIANT_SIZE];
            tsop_spec_variant(prefix, &spec, k);
            std::string full = std::string(prefix) + own_prefix;
            TsOp parsed;
            if (int rc = tsop_parse(&parsed, full.c_str())) return rc;
            if (int rc = append_operated(rec, v, &parsed)) return rc;
        }
    }
    tok_init(tok, const_cast<char *>(end));
    return 0;
}

// ---------------------------------------------------------------------------

int varlist_parse_array(Tokenizer *tok, int32_t *out, int32_t *count, int32_t max, char end) {
    *count = 0;
    for (;;) {
        const char *token = tok_get(tok, tok_delims_wild);
        if (token[0] == 0 || token[0] == end) return 0;
        if (is_varlist_end_bracket(token)) {
            err_line((std::string(token) + " is invalid variable name").c_str());
            return 198;
        }
        if (is_type_word(token) || std::strcmp(token, "_skip") == 0) return err_not_allowed(token);
        if (token[1] && std::strchr(token + 1, '.') != nullptr) return error(6104);
        if (int rc = varlist_parse_array_item(tok, out, count, max)) return rc;
    }
}

int varlist_parse_array_item(Tokenizer *tok, int32_t *out, int32_t *count, int32_t max) {
    return expand_element(tok, tok->token, [&](int v) {
        if (*count >= max) return error(103);
        out[(*count)++] = v;
        return 0;
    });
}

int var_lookup_tilde(const char *name) {
    if (std::strchr(name, '~') == nullptr) return lookup_existing(name);
    if (std::strlen(name) >= DSA_NAME_SIZE) return -err_variable_not_found(name);
    std::string pattern(name);
    std::replace(pattern.begin(), pattern.end(), '~', '*');
    int found = 0;
    for (int v = 1; v <= cur_K; ++v) {
        const char *vn = var_name(v);
        if (!wildcard_match(pattern.data(), static_cast<int>(pattern.size()), vn,
                            static_cast<int>(std::strlen(vn))))
            continue;
        if (found) return -err_ambiguous_pattern(name);
        found = v;
    }
    return found ? found : -err_variable_not_found(name);
}

// "*" takes any run of bytes, "?" one character (a valid multi-byte UTF-8
// character whole), anything else itself. A single backtrack point (the
// latest "*") finds a match whenever one exists, without the exponential
// cost of trying every split.
bool wildcard_match(const char *pattern, int plen, const char *name, int nlen) {
    if (nlen == 3 && std::memcmp(name, ESAMPLE_MARKER, 3) == 0) return false;
    if (plen == nlen && std::memcmp(pattern, name, static_cast<size_t>(nlen)) == 0) return true;
    int p = 0, t = 0, star_p = -1, star_t = 0;
    for (;;) {
        if (p < plen) {
            const char pc = pattern[p];
            if (t < nlen && pc == name[t]) {
                ++p;
                ++t;
                continue;
            }
            if (pc == '?' && t < nlen) {
                int cp = 0, nb = 1;
                if (utf8_decode_first(name + t, nlen - t, &cp, &nb) != 0 || nb < 1) nb = 1;
                t += nb;
                ++p;
                continue;
            }
            if (pc == '*') {
                star_p = ++p;
                star_t = t;
                continue;
            }
        } else if (t == nlen) {
            return true;
        }
        if (star_p < 0 || star_t >= nlen) return false;
        p = star_p;
        t = ++star_t;
    }
}

int err_ambiguous_pattern(const char *text) {
    out_text(text);
    out_text(" ambiguous abbreviation");
    out_newline();
    return 111;
}

int err_invalid_varlist() {
    err_line("invalid varlist");
    return 198;
}

void parse_varlist_clear() {
    cmd_parse.nvars = 0;
    cmd_parse.ntsops = 0;
}

// ---------------------------------------------------------------------------
// Display abbreviation, byte-wise.

bool abbrev_unique(const char *head, size_t hlen, const char *tail, size_t tlen, size_t minlen) {
    int hits = 0;
    for (int v = 1; v <= cur_K; ++v) {
        const char *vn = var_name(v);
        const size_t len = std::strlen(vn);
        if (len < minlen || len < hlen || len < tlen) continue;
        if (std::memcmp(vn, head, hlen) != 0) continue;
        if (std::memcmp(vn + len - tlen, tail, tlen) != 0) continue;
        if (++hits > 1) return false;
    }
    return true;
}

namespace {
char abbrev_out[64];

const char *abbrev_result(const std::string &s) {
    std::snprintf(abbrev_out, sizeof abbrev_out, "%s", s.c_str());
    return abbrev_out;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

const char *abbrev_varname_bytes(const char *name, int width) {
    const int W = std::clamp(width, 5, 32);
    const std::string N(name, std::min<size_t>(std::strlen(name), 32));
    const int d = static_cast<int>(N.size());
    if (d <= W) return abbrev_result(N);

    // Numeric tail.
    if (is_ascii_digit(N[d - 2])) {
        int s = d - 2;
        while (s > 0 && is_ascii_digit(N[s - 1])) --s;
        const int T = d - s, H = W - T - 1;
        if (H >= 1 && abbrev_unique(N.data(), H, N.data() + s, T, static_cast<size_t>(H + T)))
            return abbrev_result(N.substr(0, H) + "~" + N.substr(s));
    }
    // Head and tail, longer heads first.
    for (int h = W - 2; h >= 1; --h) {
        const int t = W - 1 - h;
        if (abbrev_unique(N.data(), h, N.data() + d - t, t, static_cast<size_t>(W - 1)))
            return abbrev_result(N.substr(0, h) + "~" + N.substr(d - t));
    }
    // Middle elision past the longest prefix shared with another name.
    int g = 0;
    for (int v = 1; v <= cur_K; ++v) {
        const char *vn = var_name(v);
        if (N == vn || std::strcmp(vn, name) == 0) continue;
        int k = 0;
        while (k < d && vn[k] == N[k]) ++k;
        g = std::max(g, k);
    }
    if (g >= 2 && d - g - 1 > W - 4) {
        std::string pattern = N.substr(0, 1) + "*" + N.substr(g, W - 4) + "*" + N.substr(d - 1);
        bool clash = false;
        for (int v = 1; v <= cur_K && !clash; ++v) {
            const char *vn = var_name(v);
            const size_t len = std::strlen(vn);
            if (N == vn || std::strcmp(vn, name) == 0 || len == 0) continue;
            if (vn[0] != N[0] || vn[len - 1] != N[d - 1]) continue;
            clash = wildcard_match(pattern.data(), static_cast<int>(pattern.size()), vn,
                                   static_cast<int>(len));
        }
        if (!clash) {
            std::replace(pattern.begin(), pattern.end(), '*', '~');
            return abbrev_result(pattern);
        }
    }
    if (abbrev_unique(N.data(), W - 1, "", 0, static_cast<size_t>(W - 1)))
        return abbrev_result(N.substr(0, W - 1) + "~");
    if (abbrev_unique("", 0, N.data() + d - (W - 1), W - 1, static_cast<size_t>(W - 1)))
        return abbrev_result("~" + N.substr(d - (W - 1)));
    return abbrev_result(N.substr(0, W - 2) + "..");
}

// ---------------------------------------------------------------------------

int termvars_init(TermVarLists *tv, int capacity) {
    *tv = TermVarLists{};
    if (capacity < 1) return error(111);
    const size_t bytes = 4 * static_cast<size_t>(capacity) + 16;
    auto *block = static_cast<int16_t *>(mem_alloc(bytes));
    if (block == nullptr) return error(950);
    std::memset(block, 0, bytes);
    tv->vars = block;
    tv->vars2 = block + capacity;
    tv->levels = block + 2 * static_cast<size_t>(capacity);
    tv->capacity = capacity;
    return 0;
}

void termvars_free(TermVarLists *tv) {
    if (tv == nullptr || tv->vars == nullptr) return;
    std::free(tv->vars);
    *tv = TermVarLists{};
}

int termvars_add(TermVarLists *tv, int var) {
    if (tv->nvars >= tv->capacity) return error(103);
    tv->vars[tv->nvars++] = static_cast<int16_t>(var);
    return 0;
}

int termvars_add2(TermVarLists *tv, int var) {
    if (tv->nvars2 >= tv->capacity) return error(103);
    tv->vars2[tv->nvars2++] = static_cast<int16_t>(var);
    return 0;
}

int termvars_add_level(TermVarLists *tv, int var) {
    if (tv->nlevels >= TERMVARS_LEVELS) return error(103);
    tv->levels[tv->nlevels++] = static_cast<int16_t>(var);
    return 0;
}

void termvars_reverse_levels(TermVarLists *tv) {
    std::reverse(tv->levels, tv->levels + tv->nlevels);
}
