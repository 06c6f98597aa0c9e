#include "engine/interp/macro_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"

namespace {

constexpr uint8_t QUOTE_BARE = 0;
constexpr uint8_t QUOTE_SIMPLE = 1;
constexpr uint8_t QUOTE_COMPOUND = 2;

// Marks the split gives: 1 for elements the operation consumes by matching,
// 99 for elements it only reads.
constexpr uint8_t MARK_LIVE = 1;
constexpr uint8_t MARK_READ = 99;

// One element of text at p (blanks before it skipped). Fills start/end of
// its text and its kind; returns where the scan goes on, or null at the end.
const char *next_element(const char *p, const char **start, const char **end, uint8_t *kind)
{
    while (*p == ' ')
        ++p;
    if (*p == '\0')
        return nullptr;
    if (p[0] == '`' && p[1] == '"') {
        *kind = QUOTE_COMPOUND;
        *start = p + 2;
        int left = 0;
        const char *after = skip_compound_quoted(p, &left);
        *end = left == 0 ? after - 2 : after;
        return after;
    }
    if (*p == '"') {
        *kind = QUOTE_SIMPLE;
        *start = p + 1;
        const char *q = std::strchr(p + 1, '"');
        if (!q) {
            *end = p + std::strlen(p);
            return *end;
        }
        *end = q;
        return q + 1;
    }
    *kind = QUOTE_BARE;
    *start = p;
    const char *q = p;
    while (*q && *q != ' ')
        ++q;
    *end = q;
    // Past the blank: the split writes a zero over it.
    return *q ? q + 1 : q;
}

size_t written_length(const char *text, uint8_t kind)
{
    size_t n = std::strlen(text);
    return kind == QUOTE_SIMPLE ? n + 2 : kind == QUOTE_COMPOUND ? n + 4 : n;
}

// Appends elements to the caller's line_max output; once one does not fit,
// it and every later element are left out.
struct ResultWriter {
    char *out;
    size_t len = 0;
    bool full = false;

    explicit ResultWriter(char *o) : out(o) { out[0] = '\0'; }

    // True when the element went in.
    bool add(const char *text, uint8_t kind)
    {
        if (full)
            return false;
        size_t sep = len ? 1 : 0;
        size_t w = written_length(text, kind);
        if (len + sep + w >= static_cast<size_t>(line_max)) {
            full = true;
            return false;
        }
        if (sep)
            out[len++] = ' ';
        if (kind == QUOTE_SIMPLE) {
            out[len++] = '"';
        } else if (kind == QUOTE_COMPOUND) {
            out[len++] = '`';
            out[len++] = '"';
        }
        size_t n = std::strlen(text);
        std::memcpy(out + len, text, n);
        len += n;
        if (kind == QUOTE_SIMPLE) {
            out[len++] = '"';
        } else if (kind == QUOTE_COMPOUND) {
            out[len++] = '"';
            out[len++] = '\'';
        }
        out[len] = '\0';
        return true;
    }
};

void write_number(char *out, int n)
{
    std::snprintf(out, static_cast<size_t>(line_max), "%d", n);
}

// An operand: name, local name, local(name), global name or global(name).
// Its value goes to *text (empty when undefined).
int read_operand(Tokenizer *tok, std::string *text)
{
    std::string t = tok_get(tok, tok_delims);
    bool global = false;
    if (t == "local" || t == "global") {
        global = t == "global";
        t = tok_get(tok, tok_delims);
        if (t == "(") {
            t = tok_get(tok, tok_delims);
            if (t.empty())
                return error(198);
            if (int rc = name_check(t.c_str(), true))
                return rc;
            if (std::strcmp(tok_get(tok, tok_delims), ")") != 0)
                return error(198);
        }
    }
    if (t.empty())
        return error(198);
    if (int rc = name_check(t.c_str(), true))
        return rc;
    std::string key = global ? t : "_" + t;
    const char *v = macro_value(key.c_str());
    text->assign(v ? v : "");
    return 0;
}

int expect_end(Tokenizer *tok)
{
    if (*tok_get(tok, tok_delims) != '\0')
        return error(198);
    return 0;
}

// A split list that frees itself.
struct ListHolder {
    MacroList list;
    ~ListHolder() { mlist_free(&list); }
};

bool same(const MacroList &a, int i, const MacroList &b, int j)
{
    return std::strcmp(a.items[i], b.items[j]) == 0;
}

// Matches element j of b against a live element of a (searching forward or
// backward); a match kills that element of a.
bool match_into(MacroList &a, const MacroList &b, int j, bool backward)
{
    for (int k = 0; k < a.count; ++k) {
        int i = backward ? a.count - 1 - k : k;
        if (a.mark[i] != 0 && same(a, i, b, j)) {
            a.mark[i] = 0;
            return true;
        }
    }
    return false;
}

enum UnaryOp { OP_UNIQ, OP_DUPS, OP_SORT, OP_SIZEOF, OP_RETOKENIZE, OP_CLEAN, OP_POSOF, OP_NONE };

UnaryOp unary_op(const char *w)
{
    if (std::strcmp(w, "uniq") == 0) return OP_UNIQ;
    if (std::strcmp(w, "dups") == 0) return OP_DUPS;
    if (std::strcmp(w, "sort") == 0) return OP_SORT;
    if (std::strcmp(w, "sizeof") == 0) return OP_SIZEOF;
    if (abbrev_match(w, "retokenize", 5)) return OP_RETOKENIZE;
    if (std::strcmp(w, "clean") == 0) return OP_CLEAN;
    if (std::strcmp(w, "posof") == 0) return OP_POSOF;
    return OP_NONE;
}

int unary(Tokenizer *tok, UnaryOp op, char *out)
{
    std::string wanted;
    if (op == OP_POSOF) {
        const char *at = tok_peek_nonblank(tok);
        if (!(*at == '"' || (at[0] == '`' && at[1] == '"')))
            return error(198);
        char *start = nullptr, *end = nullptr, *after = nullptr;
        if (tok_quoted_extent(tok, at, &start, &end, &after) != 0)
            return error(198);
        wanted.assign(start, end);
        tok_init(tok, after);
        if (std::strcmp(tok_get(tok, tok_delims), "in") != 0)
            return error(198);
    }
    std::string text;
    if (int rc = read_operand(tok, &text))
        return rc;
    if (int rc = expect_end(tok))
        return rc;

    uint8_t mark = (op == OP_UNIQ || op == OP_DUPS || op == OP_SIZEOF) ? MARK_LIVE : MARK_READ;
    ListHolder h;
    if (int rc = mlist_parse(&h.list, text.c_str(), mark))
        return rc;
    MacroList &a = h.list;
    ResultWriter w(out);
    switch (op) {
    case OP_UNIQ:
    case OP_DUPS:
        for (int i = a.count - 1; i >= 1; --i)
            for (int j = 0; j < i; ++j)
                if (same(a, i, a, j)) {
                    a.mark[i] = 0;
                    break;
                }
        for (int i = 0; i < a.count; ++i)
            if ((a.mark[i] != 0) == (op == OP_UNIQ))
                w.add(a.items[i], a.quote_kind[i]);
        break;
    case OP_SORT:
        for (int i = 0; i + 1 < a.count; ++i)
            for (int j = i + 1; j < a.count; ++j)
                if (std::strcmp(a.items[j], a.items[i]) < 0) {
                    std::swap(a.items[i], a.items[j]);
                    std::swap(a.quote_kind[i], a.quote_kind[j]);
                }
        for (int i = 0; i < a.count; ++i)
            w.add(a.items[i], a.quote_kind[i]);
        break;
    case OP_SIZEOF:
        write_number(out, a.count);
        break;
    case OP_RETOKENIZE:
        for (int i = 0; i < a.count; ++i)
            w.add(a.items[i], a.quote_kind[i]);
        break;
    case OP_CLEAN:
        for (int i = 0; i < a.count; ++i) {
            const char *s = a.items[i];
            uint8_t kind = std::strchr(s, '"')   ? QUOTE_COMPOUND
                           : std::strchr(s, ' ') ? QUOTE_SIMPLE
                                                 : QUOTE_BARE;
            w.add(s, kind);
        }
        break;
    case OP_POSOF: {
        int pos = 0;
        for (int i = 0; i < a.count && pos == 0; ++i)
            if (wanted == a.items[i])
                pos = i + 1;
        write_number(out, pos);
        break;
    }
    case OP_NONE:
        break;
    }
    return 0;
}

enum BinaryOp { OP_UNION, OP_DIFF, OP_INTERSECT, OP_IN, OP_EQUAL, OP_SAME };

int union_result(const std::string &a_text, MacroList &a, const MacroList &b, char *out)
{
    ResultWriter w(out);
    // A is kept exactly as stored, blanks and all (a value longer than a
    // macro may hold is cut to fit the output).
    size_t n = std::min(a_text.size(), static_cast<size_t>(line_max) - 1);
    std::memcpy(out, a_text.c_str(), n);
    out[n] = '\0';
    w.len = n;
    for (int j = 0; j < b.count; ++j) {
        if (match_into(a, b, j, false))
            continue;
        if (!w.add(b.items[j], b.quote_kind[j])) {
            out_class = OUT_ERROR;
            out_text("extended macro function list:  resulting macro too long");
            out_newline();
            return 920;
        }
    }
    return 0;
}

int binary(Tokenizer *tok, char *out)
{
    std::string a_text, b_text;
    if (int rc = read_operand(tok, &a_text))
        return rc;
    std::string op_word = tok_get(tok, tok_delims);
    BinaryOp op;
    if (op_word == "|") {
        op = OP_UNION;
    } else if (op_word == "-") {
        op = OP_DIFF;
    } else if (op_word == "&") {
        op = OP_INTERSECT;
    } else if (op_word == "in") {
        op = OP_IN;
    } else if (op_word == "==") {
        op = OP_EQUAL;
        if (tok_peek_char(tok) == '=') {
            tok_get(tok, tok_delims);
            op = OP_SAME;
        }
    } else {
        return error(198);
    }
    if (int rc = read_operand(tok, &b_text))
        return rc;
    if (int rc = expect_end(tok))
        return rc;

    uint8_t a_mark = MARK_LIVE, b_mark = MARK_READ;
    if (op == OP_IN) {
        a_mark = MARK_READ;
        b_mark = MARK_LIVE;
    } else if (op == OP_EQUAL) {
        a_mark = MARK_READ;
    }
    ListHolder ha, hb;
    if (int rc = mlist_parse(&ha.list, a_text.c_str(), a_mark))
        return rc;
    if (int rc = mlist_parse(&hb.list, b_text.c_str(), b_mark))
        return rc;
    MacroList &a = ha.list, &b = hb.list;
    ResultWriter w(out);
    switch (op) {
    case OP_UNION:
        return union_result(a_text, a, b, out);
    case OP_DIFF:
        // The last occurrence goes first.
        for (int j = 0; j < b.count; ++j)
            match_into(a, b, j, true);
        for (int i = 0; i < a.count; ++i)
            if (a.mark[i] == MARK_LIVE)
                w.add(a.items[i], a.quote_kind[i]);
        break;
    case OP_INTERSECT:
        for (int j = 0; j < b.count; ++j)
            match_into(a, b, j, false);
        for (int i = 0; i < a.count; ++i)
            if (a.mark[i] == 0)
                w.add(a.items[i], a.quote_kind[i]);
        break;
    case OP_IN: {
        bool all = true;
        for (int i = 0; i < a.count && all; ++i)
            all = match_into(b, a, i, false);
        write_number(out, all ? 1 : 0);
        break;
    }
    case OP_EQUAL: {
        bool eq = a.count == b.count;
        for (int i = 0; i < a.count && eq; ++i)
            eq = same(a, i, b, i);
        write_number(out, eq ? 1 : 0);
        break;
    }
    case OP_SAME: {
        bool eq = a.count == b.count;
        for (int j = 0; j < b.count && eq; ++j)
            eq = match_into(a, b, j, false);
        write_number(out, eq ? 1 : 0);
        break;
    }
    }
    return 0;
}

}  // namespace

int mlist_count(const char *text)
{
    int n = 0;
    const char *start, *end;
    uint8_t kind;
    for (const char *p = next_element(text, &start, &end, &kind); p;
         p = next_element(p, &start, &end, &kind))
        ++n;
    return n;
}

int mlist_parse(MacroList *list, const char *text, uint8_t mark)
{
    *list = MacroList{};
    int count = mlist_count(text);
    size_t slots = count > 0 ? static_cast<size_t>(count) : 1;
    size_t len = std::strlen(text);
    list->source = static_cast<char *>(mem_alloc(len + 1));
    list->items = static_cast<char **>(mem_alloc(slots * sizeof(char *)));
    list->quote_kind = static_cast<uint8_t *>(mem_alloc(slots));
    list->mark = static_cast<uint8_t *>(mem_alloc(slots));
    if (!list->source || !list->items || !list->quote_kind || !list->mark) {
        mlist_free(list);
        return error(909);
    }
    std::memcpy(list->source, text, len + 1);
    const char *start, *end;
    uint8_t kind;
    int i = 0;
    for (const char *p = next_element(list->source, &start, &end, &kind); p && i < count;
         p = next_element(p, &start, &end, &kind), ++i) {
        list->items[i] = list->source + (start - list->source);
        list->quote_kind[i] = kind;
        list->mark[i] = mark;
        // The element's end is its closing quote or the blank after it; the
        // scan has already stepped past it.
        list->source[end - list->source] = '\0';
    }
    list->count = i;
    return 0;
}

void mlist_free(MacroList *list)
{
    std::free(list->source);
    std::free(list->items);
    std::free(list->quote_kind);
    std::free(list->mark);
    *list = MacroList{};
}

int macro_list_fn(Tokenizer *tok, char *out)
{
    out[0] = '\0';
    const char *w = tok_get(tok, tok_delims);
    UnaryOp op = unary_op(w);
    if (op != OP_NONE)
        return unary(tok, op, out);
    tok_unget(tok);
    return binary(tok, out);
}
