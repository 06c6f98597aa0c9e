#include "engine/interp/notes_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/varlist.h"

namespace {

std::string note_key(int n)
{
    char key[16];
    std::snprintf(key, sizeof key, "note%d", n);
    return key;
}

// The count in note0: 0 when absent or not a count.
int note_count(const char *owner)
{
    const char *c = char_get(owner, "note0");
    int n = 0;
    if (!c || text_to_int_strict(c, &n) || n < 0 || n > CHAR_NOTES_MAX)
        return 0;
    return n;
}

int set_count(const char *owner, int n)
{
    if (n == 0)
        return char_set(owner, "note0", nullptr);
    return char_set(owner, "note0", std::to_string(n).c_str());
}

// "_dta" or one variable (its full name); 0 or the lookup's code.
int owner_of(const char *word, std::string *owner)
{
    if (std::strcmp(word, "_dta") == 0) {
        *owner = "_dta";
        return 0;
    }
    int v = var_lookup_tilde(word);
    if (v <= 0)
        return v < 0 ? -v : error(198);
    *owner = dsa_var_name(dsa_current, v);
    return 0;
}

// Owners named up to the end of the text or the word "in"; every owner when
// none is named and all_if_none is set.
int read_owners(Tokenizer *t, std::vector<std::string> *owners, bool all_if_none)
{
    for (;;) {
        TokenPos pos;
        tok_save_pos(t, &pos);
        std::string w = tok_get(t, tok_delims_notilde);
        if (w.empty())
            break;
        if (w == "in") {
            tok_restore_pos(t, &pos);
            t->ugetflg = 0;
            break;
        }
        std::string owner;
        if (int rc = owner_of(w.c_str(), &owner))
            return rc;
        owners->push_back(owner);
    }
    if (owners->empty() && all_if_none) {
        owners->push_back("_dta");
        for (int v = 1; v <= cur_K; ++v)
            owners->push_back(dsa_var_name(dsa_current, v));
    }
    return 0;
}

int list_notes(Tokenizer *t)
{
    std::vector<std::string> owners;
    if (int rc = read_owners(t, &owners, true))
        return rc;
    if (*tok_peek_nonblank(t))
        return error(198);
    OutputStateGuard guard;
    for (const std::string &owner : owners) {
        int n = note_count(owner.c_str());
        bool head = false;
        for (int k = 1; k <= n; ++k) {
            const char *text = char_get(owner.c_str(), note_key(k).c_str());
            if (!text)
                continue;
            out_class = OUT_TEXT;
            if (!head) {
                out_newline();
                out_text(owner.c_str());
                out_text(":");
                out_newline();
                head = true;
            }
            char num[32];
            std::snprintf(num, sizeof num, "%3d.  ", k);
            out_text(num);
            out_class = OUT_RESULT;
            out_text(text);
            out_newline();
            if (out_break)
                return 1;
        }
    }
    return 0;
}

// "in #" or "in #/#" (or nothing: every note) into first/last.
int read_range(Tokenizer *t, int *first, int *last)
{
    *first = 1;
    *last = CHAR_NOTES_MAX;
    std::string w = tok_get(t, tok_delims);
    if (w.empty())
        return 0;
    if (w != "in")
        return error(198);
    std::string a = tok_get(t, tok_delims);
    if (text_to_int_strict(a.c_str(), first) || *first < 1)
        return error(198);
    *last = *first;
    w = tok_get(t, tok_delims);
    if (w == "/") {
        std::string b = tok_get(t, tok_delims);
        if (b == "l")
            *last = CHAR_NOTES_MAX;
        else if (text_to_int_strict(b.c_str(), last) || *last < *first)
            return error(198);
        w = tok_get(t, tok_delims);
    }
    return w.empty() ? 0 : error(198);
}

int drop_notes(Tokenizer *t)
{
    std::vector<std::string> owners;
    if (int rc = read_owners(t, &owners, false))
        return rc;
    if (owners.empty())
        return error(198);
    int first = 0, last = 0;
    if (int rc = read_range(t, &first, &last))
        return rc;
    int dropped = 0;
    for (const std::string &owner : owners) {
        int n = note_count(owner.c_str());
        int highest = 0;
        for (int k = 1; k <= n; ++k) {
            std::string key = note_key(k);
            if (!char_get(owner.c_str(), key.c_str()))
                continue;
            if (k >= first && k <= last) {
                if (int rc = char_set(owner.c_str(), key.c_str(), nullptr))
                    return rc;
                ++dropped;
            } else {
                highest = k;
            }
        }
        // note0 is the highest number in use; lower gaps stay.
        if (highest != n)
            if (int rc = set_count(owner.c_str(), highest))
                return rc;
    }
    OutputStateGuard guard;
    out_class = OUT_TEXT;
    char line[64];
    std::snprintf(line, sizeof line, "(%d note%s dropped)", dropped, dropped == 1 ? "" : "s");
    out_text(line);
    out_newline();
    return 0;
}

int renumber_notes(Tokenizer *t)
{
    std::vector<std::string> owners;
    if (int rc = read_owners(t, &owners, false))
        return rc;
    if (owners.size() != 1 || *tok_peek_nonblank(t))
        return error(198);
    const char *owner = owners[0].c_str();
    int n = note_count(owner);
    int next = 0;
    for (int k = 1; k <= n; ++k) {
        std::string key = note_key(k);
        const char *text = char_get(owner, key.c_str());
        if (!text)
            continue;
        if (++next == k)
            continue;
        std::string keep = text;
        if (int rc = char_set(owner, note_key(next).c_str(), keep.c_str()))
            return rc;
        if (int rc = char_set(owner, key.c_str(), nullptr))
            return rc;
    }
    return set_count(owner, next);
}

// The text after ":" with its blanks trimmed; empty: 198.
int note_text(Tokenizer *t, std::string *text)
{
    const char *a = tok_rest(t);
    while (*a == ' ' || *a == '\t')
        ++a;
    size_t len = std::strlen(a);
    while (len > 0 && (a[len - 1] == ' ' || a[len - 1] == '\t'))
        --len;
    if (len == 0)
        return error(198);
    text->assign(a, len);
    return 0;
}

// notes replace owner in # : text
int replace_note(Tokenizer *t)
{
    std::string owner;
    if (int rc = owner_of(tok_get(t, tok_delims_notilde), &owner))
        return rc;
    int k = 0;
    if (std::strcmp(tok_get(t, tok_delims), "in") != 0 ||
        text_to_int_strict(tok_get(t, tok_delims), &k) || k < 1 ||
        std::strcmp(tok_get(t, tok_delims), ":") != 0)
        return error(198);
    std::string text;
    if (int rc = note_text(t, &text))
        return rc;
    std::string key = note_key(k);
    if (k > note_count(owner.c_str()) || !char_get(owner.c_str(), key.c_str())) {
        OutputStateGuard guard;
        out_class = OUT_ERROR;
        out_text(("note " + std::to_string(k) + " not found").c_str());
        out_newline();
        return 111;
    }
    return char_set(owner.c_str(), key.c_str(), text.c_str());
}

int add_note(Tokenizer *t)
{
    std::string owner = "_dta";
    std::string w = tok_get(t, tok_delims_notilde);
    if (w != ":") {
        if (int rc = owner_of(w.c_str(), &owner))
            return rc;
        if (std::strcmp(tok_get(t, tok_delims), ":") != 0)
            return error(198);
    }
    std::string text;
    if (int rc = note_text(t, &text))
        return rc;
    return notes_add(owner.c_str(), text.c_str());
}

}  // namespace

int notes_next_number(const char *owner)
{
    int n = note_count(owner);
    return n >= CHAR_NOTES_MAX ? 0 : n + 1;
}

int notes_add(const char *owner, const char *text)
{
    int k = notes_next_number(owner);
    if (k == 0) {
        OutputStateGuard guard;
        out_class = OUT_ERROR;
        out_text("too many notes");
        out_newline();
        return 912;
    }
    if (int rc = char_set(owner, note_key(k).c_str(), text))
        return rc;
    return set_count(owner, k);
}

int notes_cmd(int)
{
    Tokenizer *t = &cmd_tok;
    TokenPos pos;
    tok_save_pos(t, &pos);
    std::string first = tok_get(t, tok_delims_notilde);
    std::string second = tok_get(t, tok_delims_notilde);
    tok_restore_pos(t, &pos);
    t->ugetflg = 0;
    if (first == ":" || second == ":")
        return add_note(t);
    if (first.empty())
        return list_notes(t);
    if (abbrev_match(first.c_str(), "list", 1)) {
        tok_get(t, tok_delims_notilde);
        return list_notes(t);
    }
    if (first == "drop") {
        tok_get(t, tok_delims_notilde);
        return drop_notes(t);
    }
    if (first == "replace") {
        tok_get(t, tok_delims_notilde);
        return replace_note(t);
    }
    if (first == "renumber") {
        tok_get(t, tok_delims_notilde);
        return renumber_notes(t);
    }
    return list_notes(t);
}
