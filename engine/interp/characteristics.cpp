#include "engine/interp/characteristics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

// Owners are shown in at most this many columns by char list.
constexpr int LIST_OWNER_COLS = 12;
// Contents start in this column of a char list line.
constexpr int LIST_CONTENTS_COL = 31;
constexpr int LIST_CONTENTS_MAX = 250;

// The dataset store removes characteristics with their variable through
// this hook.
const bool attrs_hook_set = (var_attrs_drop_hook = var_attrs_drop, true);


bool starts_note(const char *name) { return std::strncmp(name, "note", 4) == 0; }

// The characteristic name stored at the head of a payload.
const char *entry_name(void *payload) { return static_cast<const char *>(payload); }
char *entry_contents(void *payload) { return static_cast<char *>(payload) + CHAR_NAME_SIZE; }

bool same_name(void *payload, const char *name)
{
    return std::strncmp(entry_name(payload), name, CHAR_NAME_MAX) == 0;
}

void *find_kind(const char *owner, const char *name, PoolObjectType kind)
{
    if (!owner || !name)
        return nullptr;
    for (void *p = pool_find(owner, kind); p; p = pool_next_same_name(p, kind))
        if (same_name(p, name))
            return p;
    return nullptr;
}

// Entries of owner of one kind in definition order (the pool puts new ones
// first).
std::vector<void *> owner_entries(const char *owner, PoolObjectType kind)
{
    std::vector<void *> out;
    for (void *p = pool_find(owner, kind); p; p = pool_next_same_name(p, kind))
        out.push_back(p);
    std::reverse(out.begin(), out.end());
    return out;
}

void *create_entry(const char *owner, const char *name, const char *contents,
                   size_t len, PoolObjectType kind, int32_t user)
{
    auto total = static_cast<int32_t>(CHAR_NAME_SIZE + len + 1);
    void *p = pool_create(owner, kind, user, total);
    if (!p)
        return nullptr;
    char *field = static_cast<char *>(p);
    std::memset(field, 0, CHAR_NAME_SIZE);
    str_copy_bounded(field, name, CHAR_NAME_SIZE);
    std::memcpy(entry_contents(p), contents, len);
    entry_contents(p)[len] = '\0';
    return p;
}

int too_long()
{
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    out_text("characteristic contents too long");
    out_newline();
    char count[COUNT_TEXT_SIZE];
    format_count_commas(count, 0, static_cast<unsigned>(char_bound()));
    std::string para = "{p 4 4 2}The maximum value of the contents is ";
    para += count;
    para += ".{p_end}";
    out_tagl(para.c_str());
    return 1004;
}

// "note" followed by an integer 0..9999.
bool is_note_name(const char *name)
{
    if (!starts_note(name))
        return false;
    const char *d = name + 4;
    if (!*d || std::strlen(d) > 4)
        return false;
    for (const char *q = d; *q; ++q)
        if (*q < '0' || *q > '9')
            return false;
    return true;
}

// An integer 0..9999 written alone; -1 otherwise.
int note_count_of(const char *text)
{
    if (!text || !*text || std::strlen(text) > 4)
        return -1;
    for (const char *q = text; *q; ++q)
        if (*q < '0' || *q > '9')
            return -1;
    return std::atoi(text);
}

bool exact_var(const char *name)
{
    for (int v = 1; v <= cur_K; ++v)
        if (std::strcmp(dsa_var_name(dsa_current, v), name) == 0)
            return true;
    return false;
}

int text_cols(const char *text) { return utf8_display_width(text, static_cast<int>(std::strlen(text))); }

// Byte length of the leading part of text that fits cols columns, cut at a
// character boundary.
size_t cut_to_cols(const char *text, int cols)
{
    size_t pos = 0, len = std::strlen(text);
    int used = 0;
    while (pos < len) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        n = std::min(n, len - pos);
        int w = utf8_display_width(text + pos, static_cast<int>(n));
        if (used + w > cols)
            break;
        used += w;
        pos += n;
    }
    return pos;
}

// One line of char list.
int list_line(const char *owner, const char *name, const char *contents)
{
    const char *shown = abbrev_varname(owner, LIST_OWNER_COLS);
    if (!shown)
        shown = owner;
    out_class = OUT_TEXT;
    out_text("  ");
    out_text(shown);
    out_text("[");
    out_text(name);
    out_text("]:");
    int i = text_cols(shown), j = text_cols(name);
    if (i + j + 3 > 27) {
        out_newline();
        out_tagl("{space 30}");
    } else {
        char sp[32];
        std::snprintf(sp, sizeof sp, "{space %d}", 25 - i - j);
        out_tagl(sp);
    }
    int w = linesize >= 51 ? std::min(linesize - LIST_CONTENTS_COL, LIST_CONTENTS_MAX) : 20;
    out_class = OUT_RESULT;
    if (text_cols(contents) < w) {
        out_text(contents);
    } else {
        char *cut = scratch_line_alloc();
        if (!cut)
            return error(9710);
        size_t n = std::min(cut_to_cols(contents, w - 2), static_cast<size_t>(std::max(line_max, 1) - 1));
        std::memcpy(cut, contents, n);
        cut[n] = '\0';
        out_text(cut);
        scratch_release(cut);
        out_class = OUT_TEXT;
        out_text("..");
    }
    out_newline();
    return out_break ? 1 : 0;
}

int list_owner(const char *owner)
{
    for (void *p : owner_entries(owner, POOL_CHARACTERISTIC))
        if (int rc = list_line(owner, entry_name(p), entry_contents(p)))
            return rc;
    return 0;
}

int char_list(Tokenizer *t)
{
    OutputStateGuard guard;
    if (!*tok_peek_nonblank(t)) {
        if (int rc = list_owner("_dta"))
            return rc;
        for (int v = 1; v <= cur_K; ++v) {
            std::string owner = dsa_var_name(dsa_current, v);
            if (int rc = list_owner(owner.c_str()))
                return rc;
        }
        return 0;
    }
    char owner[POOL_NAME_SIZE], name[CHAR_NAME_SIZE];
    if (int rc = char_parse_ref(t, owner, name, false, true))
        return rc;
    if (*tok_peek_nonblank(t))
        return error(198);
    if (!name[0])
        return list_owner(owner);
    const char *c = char_get(owner, name);
    return list_line(owner, name, c ? c : "");
}

int char_define(Tokenizer *t)
{
    char owner[POOL_NAME_SIZE], name[CHAR_NAME_SIZE];
    if (int rc = char_parse_ref(t, owner, name, false, false))
        return rc;
    const char *a = tok_rest(t);
    while (*a == ' ' || *a == '\t')
        ++a;
    size_t len = std::strlen(a);
    while (len > 0 && (a[len - 1] == ' ' || a[len - 1] == '\t'))
        --len;
    auto bound = static_cast<size_t>(char_bound());
    if (len > 0 && a[0] == '"') {
        if (len < 2 || a[len - 1] != '"')
            return error(198);
        ++a;
        len -= 2;
        if (len + 1 >= bound)
            return too_long();
    } else if (len > 1 && a[0] == '`' && a[1] == '"') {
        // `"' alone has no room for both quote pairs.
        if (len < 4 || a[len - 2] != '"' || a[len - 1] != '\'')
            return error(198);
        a += 2;
        len -= 4;
        if (len + 2 >= bound)
            return too_long();
    } else if (len + 1 > bound) {
        return too_long();
    }
    char *text = scratch_line_alloc();
    if (!text)
        return error(9710);
    std::memcpy(text, a, len);
    text[len] = '\0';
    if (starts_note(name))
        ++ds_char_count;
    int rc = char_set(owner, name, text);
    scratch_release(text);
    return rc;
}

int char_rename()
{
    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc)
        return rc;
    bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) == 1;
    if ((rc = opt_check_leftover(&cmd_tok, rec)))
        return rc;
    if (rec->nvars < 2)
        return error(102);
    if (rec->nvars > 2)
        return error(103);
    if (rec->vl_vr[0] == rec->vl_vr[1])
        return 0;
    std::string from = dsa_var_name(dsa_current, rec->vl_vr[0]);
    std::string to = dsa_var_name(dsa_current, rec->vl_vr[1]);
    std::vector<void *> moving = owner_entries(from.c_str(), POOL_CHARACTERISTIC);
    if (!replace) {
        for (void *p : moving) {
            if (!find_kind(to.c_str(), entry_name(p), POOL_CHARACTERISTIC))
                continue;
            OutputStateGuard guard;
            out_class = OUT_ERROR;
            out_text("characteristic ");
            out_text(to.c_str());
            out_text("[");
            out_text(entry_name(p));
            out_text("] ");
            out_text("already exists");
            out_newline();
            return 110;
        }
    }
    for (void *p : moving)
        pool_free(find_kind(to.c_str(), entry_name(p), POOL_CHARACTERISTIC));
    // Re-keyed oldest first, so that the new owner keeps definition order.
    for (void *p : moving)
        pool_rename(p, to.c_str());
    return 0;
}

void drop_staged_notes(const char *owner)
{
    while (void *p = pool_find(owner, CHAR_KIND_STAGED_NOTE))
        pool_free(p);
}

int merge_owner_notes(const char *owner)
{
    void *s0 = find_kind(owner, "note0", CHAR_KIND_STAGED_NOTE);
    int n = s0 ? note_count_of(entry_contents(s0)) : -1;
    if (n <= 0) {
        drop_staged_notes(owner);
        return 0;
    }
    const char *mem0 = char_get(owner, "note0");
    int m = mem0 ? note_count_of(mem0) : 0;
    if (m < 0) {
        drop_staged_notes(owner);
        return 0;
    }
    int next = m;
    int rc = 0;
    for (int b = 1; b <= n && !rc; ++b) {
        char key[16];
        std::snprintf(key, sizeof key, "note%d", b);
        void *s = find_kind(owner, key, CHAR_KIND_STAGED_NOTE);
        if (!s)
            continue;
        const char *text = entry_contents(s);
        bool seen = false;
        for (int k = 1; k <= m && !seen; ++k) {
            char mk[16];
            std::snprintf(mk, sizeof mk, "note%d", k);
            const char *have = char_get(owner, mk);
            seen = have && std::strcmp(have, text) == 0;
        }
        if (seen || next >= CHAR_NOTES_MAX)
            continue;
        char nk[16];
        std::snprintf(nk, sizeof nk, "note%d", ++next);
        rc = char_set(owner, nk, text);
    }
    if (!rc) {
        char count[16];
        std::snprintf(count, sizeof count, "%d", next);
        rc = char_set(owner, "note0", count);
    }
    drop_staged_notes(owner);
    return rc;
}

}  // namespace

int char_bound() { return std::min<int>(line_max, CHAR_CONTENTS_LIMIT); }

int char_set(const char *owner, const char *name, const char *contents)
{
    size_t len = contents ? std::strlen(contents) : 0;
    // A refused text leaves the old contents in place.
    if (len > 0 && len + 1 > static_cast<size_t>(char_bound()))
        return too_long();
    pool_free(find_kind(owner, name, POOL_CHARACTERISTIC));
    if (starts_note(name))
        ++ds_char_count;
    if (len == 0)
        return 0;
    if (!create_entry(owner, name, contents, len, POOL_CHARACTERISTIC, static_cast<int32_t>(len + 1)))
        return 950;
    return 0;
}

const char *char_get(const char *owner, const char *name)
{
    void *p = find_kind(owner, name, POOL_CHARACTERISTIC);
    return p ? entry_contents(p) : nullptr;
}

char *char_get_copy(const char *owner, const char *name, char *dst)
{
    const char *c = char_get(owner, name);
    str_copy_bounded(dst, c ? c : "", char_bound());
    return dst;
}

char *char_get_n(const char *owner, const char *name, char *dst, int dstlen)
{
    if (dstlen <= 0)
        return dst;
    const char *c = char_get(owner, name);
    str_copy_bounded(dst, c ? c : "", dstlen);
    return dst;
}

void *char_find(const char *owner, const char *name, int32_t *len)
{
    void *p = find_kind(owner, name, POOL_CHARACTERISTIC);
    if (len)
        *len = p ? pool_entry(p)->user : 0;
    return p;
}

void *char_iterate(void *prev, const char *owner, char *owner_out, char *name_out,
                   const char **contents_out)
{
    void *p;
    if (owner) {
        p = prev ? pool_next_same_name(prev, POOL_CHARACTERISTIC) : pool_find(owner, POOL_CHARACTERISTIC);
    } else {
        char who[POOL_NAME_SIZE];
        p = pool_next(prev, who, POOL_CHARACTERISTIC, nullptr);
        if (p && owner_out)
            std::memcpy(owner_out, who, POOL_NAME_SIZE);
    }
    if (!p)
        return nullptr;
    if (name_out)
        std::memcpy(name_out, entry_name(p), CHAR_NAME_SIZE);
    if (contents_out)
        *contents_out = entry_contents(p);
    return p;
}

const char *char_iterate_contents(const char *prev_contents, const char *owner,
                                  char *owner_out, char *name_out)
{
    void *prev = prev_contents ? const_cast<char *>(prev_contents - CHAR_NAME_SIZE) : nullptr;
    const char *contents = nullptr;
    if (!char_iterate(prev, owner, owner_out, name_out, &contents))
        return nullptr;
    return contents;
}

void var_attrs_drop(const char *owner)
{
    if (!owner) {
        pool_free_type(POOL_CHARACTERISTIC);
        pool_free_type(POOL_VAR_LABEL);
        return;
    }
    while (void *p = pool_find(owner, POOL_CHARACTERISTIC))
        pool_free(p);
    pool_free(pool_find(owner, POOL_VAR_LABEL));
}

int char_parse_ref(Tokenizer *tok, char *owner_out, char *name_out, bool allow_nothing,
                   bool allow_empty_name)
{
    owner_out[0] = '\0';
    name_out[0] = '\0';
    char *w = tok_get(tok, tok_delims_notilde);
    if (!*w)
        return allow_nothing ? 0 : error(198);
    if (std::strcmp(w, "_dta") == 0) {
        str_copy_bounded(owner_out, "_dta", POOL_NAME_SIZE);
    } else {
        std::string word = w;
        int v = var_lookup_tilde(word.c_str());
        if (v < 0)
            return -v;
        if (v == 0)
            return error(198);
        str_copy_bounded(owner_out, dsa_var_name(dsa_current, v), POOL_NAME_SIZE);
    }
    if (std::strcmp(tok_get(tok, tok_delims), "[") != 0)
        return error(198);
    w = tok_get(tok, tok_delims);
    if (std::strcmp(w, "]") == 0)
        return allow_empty_name ? 0 : error(198);
    if (int rc = name_check(w, true))
        return rc;
    str_copy_bounded(name_out, w, CHAR_NAME_SIZE);
    if (std::strcmp(tok_get(tok, tok_delims), "]") != 0) {
        name_out[0] = '\0';
        return error(198);
    }
    return 0;
}

int char_macro_value(Tokenizer *tok, char *out)
{
    out[0] = '\0';
    char owner[POOL_NAME_SIZE], name[CHAR_NAME_SIZE];
    if (int rc = char_parse_ref(tok, owner, name, false, true))
        return rc;
    auto size = static_cast<size_t>(std::max(line_max, 1));
    if (name[0]) {
        char_get_n(owner, name, out, static_cast<int>(size));
        return 0;
    }
    size_t used = 0;
    for (void *p : owner_entries(owner, POOL_CHARACTERISTIC)) {
        size_t n = std::strlen(entry_name(p));
        size_t add = n + (used ? 1 : 0);
        if (used + add >= size)
            break;
        if (used)
            out[used++] = ' ';
        std::memcpy(out + used, entry_name(p), n);
        used += n;
        out[used] = '\0';
    }
    return 0;
}

void char_ref_text(const char *text, int len, char *out, int size)
{
    if (size <= 0)
        return;
    out[0] = '\0';
    const char *end = text + std::max(len, 0);
    const char *open = static_cast<const char *>(std::memchr(text, '[', static_cast<size_t>(end - text)));
    if (!open)
        return;
    const char *close = static_cast<const char *>(std::memchr(open, ']', static_cast<size_t>(end - open)));
    if (!close)
        return;
    const char *a = open + 1, *z = close;
    while (a < z && *a == ' ')
        ++a;
    while (z > a && z[-1] == ' ')
        --z;
    if (open - text > POOL_NAME_MAX || z - a > CHAR_NAME_MAX)
        return;
    std::string owner(text, open), name(a, z);
    char_get_n(owner.c_str(), name.c_str(), out, size);
}

int char_stage(const char *owner, const char *name, const char *contents, bool accept_notes)
{
    if (std::strcmp(owner, "_dta") != 0 && !exact_var(owner))
        return 0;
    PoolObjectType kind;
    if (is_note_name(name)) {
        if (!accept_notes)
            return 0;
        kind = CHAR_KIND_STAGED_NOTE;
    } else {
        if (char_get(owner, name))
            return 0;
        kind = CHAR_KIND_STAGED;
    }
    pool_free(find_kind(owner, name, kind));
    if (!contents || !*contents)
        return 0;
    size_t len = std::min(std::strlen(contents), static_cast<size_t>(char_bound() - 1));
    return create_entry(owner, name, contents, len, kind, 0) ? 0 : 950;
}

int char_stage_commit(bool discard, bool merge_notes)
{
    if (discard) {
        pool_free_type(CHAR_KIND_STAGED);
        pool_free_type(CHAR_KIND_STAGED_NOTE);
        return 0;
    }
    int rc = 0;
    char owner[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, owner, CHAR_KIND_STAGED, nullptr); p;
         p = pool_next(p, owner, CHAR_KIND_STAGED, nullptr)) {
        int r = char_set(owner, entry_name(p), entry_contents(p));
        if (r && !rc)
            rc = r;
    }
    pool_free_type(CHAR_KIND_STAGED);
    if (!merge_notes) {
        pool_free_type(CHAR_KIND_STAGED_NOTE);
        return rc;
    }
    while (void *p = pool_next(nullptr, owner, CHAR_KIND_STAGED_NOTE, nullptr)) {
        (void)p;
        std::string who = owner;
        int r = merge_owner_notes(who.c_str());
        if (r && !rc)
            rc = r;
    }
    return rc;
}

int char_cmd(int)
{
    Tokenizer *t = &cmd_tok;
    TokenPos pos;
    tok_save_pos(t, &pos);
    tok_get(t, tok_delims_notilde);
    bool define = std::strcmp(tok_get(t, tok_delims_notilde), "[") == 0;
    tok_restore_pos(t, &pos);
    t->ugetflg = 0;
    if (define)
        return char_define(t);
    std::string word = tok_get(t, tok_delims);
    if (abbrev_match(word.c_str(), "define", 2))
        return char_define(t);
    if (abbrev_match(word.c_str(), "list", 1) || abbrev_match(word.c_str(), "dir", 2))
        return char_list(t);
    if (abbrev_match(word.c_str(), "rename", 3))
        return char_rename();
    return error(198);
}
