#include "engine/interp/tokenizer.h"

#include <cstdint>
#include <cstring>

#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/output/text_ops.h"
#include "engine/system/settings.h"

const char tok_delims[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
const char tok_delims_nopm[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";
const char tok_delims_notilde[] = " \\\"'`:;,<>/?!@|#$%^&*()-+=[]{}";
const char tok_delims_wild[] = " \\\"'`:;,<>/!@|#$%^&()-+=[]{}";
const char tok_delims_noparen[] = " \\\"'`~:;,<>/?!@|#$%^&*-+=[]{}";
const char tok_delims_noatpm[] = " \\\"'`~:;,<>/?!|#$%^&*()=[]{}";
const char tok_delims_noangle[] = " \\\"'`~:;,/?!@|#$%^&*()-+=[]{}";
const char tok_delims_nohash[] = " \\\"'`~:;,<>/?!@|$%^&*()-+=[]{}";
const char tok_delims_dot[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}.";
const char tok_delims_file[] = " \"'`;,<>()=[]{}|";
const char tok_delims_assign[] = " \\\"'`:;,={}";
const char tok_delims_assign_nocolon[] = " \\\"'`;,={}";

namespace {

// Expected characters read since the last Break poll.
int poll_count = 0;

// A delimiter set as a bit per byte value, so a word's characters are
// tested in one step instead of a scan of the set each. NUL is never a
// member, so a word always stops at the end of the text.
struct DelimSet {
    uint64_t bits[4] = {};
    explicit DelimSet(const char *delims)
    {
        for (const char *d = delims; *d; ++d) {
            const auto c = static_cast<unsigned char>(*d);
            bits[c >> 6] |= uint64_t{1} << (c & 63);
        }
    }
    bool has(char ch) const
    {
        const auto c = static_cast<unsigned char>(ch);
        return (bits[c >> 6] >> (c & 63)) & 1;
    }
};

// The shared sets are built once, at start-up (their texts are constant
// data); any other set is built for its call.
const DelimSet plain_set(tok_delims);
const DelimSet nopm_set(tok_delims_nopm);
const DelimSet wild_set(tok_delims_wild);
const DelimSet file_set(tok_delims_file);

const DelimSet &shared_set(const char *delims, DelimSet &local)
{
    if (delims == tok_delims)
        return plain_set;
    if (delims == tok_delims_nopm)
        return nopm_set;
    if (delims == tok_delims_wild)
        return wild_set;
    if (delims == tok_delims_file)
        return file_set;
    local = DelimSet(delims);
    return local;
}

inline bool opens_compound(const char *p) { return p[0] == '`' && p[1] == '"'; }
inline bool closes_compound(const char *p) { return p[0] == '"' && p[1] == '\''; }

// Appends to a bounded output: `cap` is the most characters the token may
// hold (the terminator comes after them).
struct Out {
    char *buf;
    int n;
    int cap;
    bool full() const { return n >= cap; }
    void put(char c) { buf[n++] = c; }
};

// Reads one token, for tok_get and tok_get_bound alike. Starts at p (blanks
// already skipped, *p not NUL) and returns where the cursor goes. In bound
// mode words keep quoted strings and bound bracket groups whole.
char *read_token(char *p, const char *delim_text, Out &o, bool bound, bool bind,
                 bool bindcurly)
{
    DelimSet local("");
    const DelimSet &delims = shared_set(delim_text, local);
    if (opens_compound(p)) {
        o.put('"');
        p += 2;
        int depth = 1;
        while (*p) {
            if (opens_compound(p) || closes_compound(p)) {
                if (closes_compound(p) && --depth == 0)
                    return p + 2;
                if (opens_compound(p))
                    ++depth;
                if (o.full())
                    return p;
                o.put(p[0]);
                if (o.full())   // the pair does not fit whole: cut after its first
                    return p + 2;
                o.put(p[1]);
                p += 2;
                continue;
            }
            if (o.full())
                return p;
            o.put(*p++);
        }
        return p;
    }
    if (*p == '"') {
        o.put('"');
        ++p;
        while (*p && *p != '"') {
            if (o.full())
                return p;
            o.put(*p++);
        }
        return *p ? p + 1 : p;
    }
    if (delims.has(*p)) {
        o.put(*p);
        if (p[1] == '=' && std::strchr("!<=>~", *p) != nullptr) {
            o.put('=');
            return p + 2;
        }
        return p + 1;
    }
    // A word.
    while (*p && !delims.has(*p)) {
        if (o.full())
            return p;
        const char *piece_end = nullptr;
        if (bound) {
            if (opens_compound(p)) {
                int depth = 0;
                piece_end = skip_compound_quoted(p, &depth);
            } else if (*p == '"') {
                bool unterminated = false;
                piece_end = skip_dquoted(p, &unterminated);
            } else if (*p == '(' || *p == '[' || (bindcurly && *p == '{')) {
                if (bind || bindcurly) {
                    bool unbalanced = false;
                    piece_end = find_closing_bracket(p, &unbalanced, bindcurly);
                }
            }
        }
        if (piece_end == nullptr) {
            o.put(*p++);
            continue;
        }
        while (p < piece_end) {
            if (o.full())
                return p;
            o.put(*p++);
        }
    }
    return p;
}


}  // namespace

char *tok_init(Tokenizer *t, char *text)
{
    t->c_ptr = text;
    t->lc_ptr = nullptr;
    t->ugetflg = 0;
    t->ugotflg = 0;
    return text;
}

const char *tok_init(Tokenizer *t, const char *text)
{
    // The tokenizer only reads; the pointer is non-const for callers that own
    // a writable text and edit it through tok_last_start.
    return tok_init(t, const_cast<char *>(text));
}

char *tok_get(Tokenizer *t, const char *delims)
{
    if (t->ugetflg) {
        t->ugetflg = 0;
        t->ugotflg = 1;
        return t->token;
    }
    t->ugotflg = 0;
    // Blanks only: a tab is an ordinary character to a get.
    char *p = skip_blanks(t->c_ptr);
    t->lc_ptr = p;
    if (*p == '\0') {
        t->c_ptr = p;
        t->token[0] = '\0';
        return t->token;
    }
    Out o{t->token, 0, TOK_MAX_CHARS};
    t->c_ptr = read_token(p, delims, o, false, false, false);
    t->token[o.n] = '\0';
    return t->token;
}

char *tok_get_delim_at(Tokenizer *t, char *at)
{
    t->ugotflg = 0;
    t->lc_ptr = at;
    t->token[0] = *at;
    t->token[1] = '\0';
    t->c_ptr = at + 1;
    return t->token;
}

char *tok_get_bound(Tokenizer *t, char *out, const char *delims, bool bind,
                    bool bindcurly)
{
    if (out == nullptr)
        return nullptr;
    const int cap = line_max - 1;
    if (cap <= 0) {
        out[0] = '\0';
        return out;
    }
    if (t->ugetflg) {
        t->ugetflg = 0;
        t->ugotflg = 1;
        int n = static_cast<int>(strnlen(t->token, TOK_BOUND_REGET_MAX));
        if (n > cap)
            n = cap;
        std::memmove(out, t->token, static_cast<size_t>(n));
        out[n] = '\0';
        return out;
    }
    t->ugotflg = 0;
    char *p = skip_blanks(t->c_ptr);
    t->lc_ptr = p;
    if (*p == '\0') {
        t->c_ptr = p;
        out[0] = '\0';
        return out;
    }
    Out o{out, 0, cap};
    t->c_ptr = read_token(p, delims, o, true, bind, bindcurly);
    out[o.n] = '\0';
    return out;
}

int tok_get_filename(Tokenizer *t, char *out)
{
    const char *tok = tok_get(t, tok_delims_file);
    if (tok[0] == '"') {
        size_t n = strnlen(tok + 1, TOK_FILENAME_MAX);
        std::memmove(out, tok + 1, n);
        out[n] = '\0';
        return n == 0 ? 7197 : 0;
    }
    size_t n = strnlen(tok, TOK_FILENAME_MAX);
    if (out != tok)
        std::memcpy(out, tok, n);
    out[n] = '\0';
    if (n == 0 || std::strcmp(out, ")") == 0 || std::strcmp(out, ",") == 0)
        return 7197;
    return 0;
}

int tok_expect_char(Tokenizer *t, int ch)
{
    const char *tok = tok_get(t, tok_delims);
    if (static_cast<unsigned char>(tok[0]) != static_cast<unsigned char>(ch) ||
        (ch != 0 && tok[1] != '\0'))
        return error(198);
    break_poll(&poll_count);
    return out_break;
}

void tok_unget(Tokenizer *t)
{
    if (t->ugotflg) {
        t->ugetflg = 1;
        t->ugotflg = 0;
    } else if (t->lc_ptr != nullptr) {
        t->c_ptr = t->lc_ptr;
        t->lc_ptr = nullptr;
    }
}

void tok_push_back(Tokenizer *t, const char *text)
{
    if (text != t->token) {
        size_t n = strnlen(text, TOK_MAX_CHARS);
        std::memmove(t->token, text, n);
        t->token[n] = '\0';
    }
    t->ugetflg = 1;
    t->ugotflg = 0;
}

TokenPos *tok_save_pos(const Tokenizer *t, TokenPos *pos)
{
    pos->c_ptr = t->c_ptr;
    pos->lc_ptr = t->lc_ptr;
    return pos;
}

void tok_restore_pos(Tokenizer *t, const TokenPos *pos)
{
    t->c_ptr = pos->c_ptr;
    t->lc_ptr = pos->lc_ptr;
    t->ugetflg = 0;
    t->ugotflg = 0;
}

void tok_save(const Tokenizer *t, Tokenizer *saved)
{
    if (saved != t)
        *saved = *t;
}

void tok_restore(Tokenizer *t, const Tokenizer *saved)
{
    if (saved != t)
        *t = *saved;
}

char *tok_rest(const Tokenizer *t) { return t->c_ptr; }

int tok_peek_char(const Tokenizer *t) { return static_cast<unsigned char>(*t->c_ptr); }

char *tok_peek_nonblank(const Tokenizer *t) { return skip_blanks(t->c_ptr); }

void tok_skip_blanks(Tokenizer *t)
{
    while (*t->c_ptr == ' ' || *t->c_ptr == '\t')
        ++t->c_ptr;
}

void tok_skip_char(Tokenizer *t, int ch)
{
    if (ch == 0)
        return;
    while (static_cast<unsigned char>(*t->c_ptr) == static_cast<unsigned char>(ch))
        ++t->c_ptr;
}

char *tok_last_start(const Tokenizer *t) { return t->lc_ptr; }

int tok_quoted_extent(Tokenizer *t, const char *pos, char **start, char **end,
                      char **after)
{
    auto none = [&] {
        if (start) *start = nullptr;
        if (end) *end = nullptr;
        if (after) *after = nullptr;
        return 1;
    };
    const bool move = (pos == nullptr);
    char *p = move ? t->lc_ptr : const_cast<char *>(pos);
    if (p == nullptr)
        return none();
    p = skip_blanks(p);
    char *s = nullptr;
    char *e = nullptr;
    char *a = nullptr;
    if (opens_compound(p)) {
        int depth = 0;
        a = skip_compound_quoted(p, &depth);
        if (depth != 0)
            return none();
        s = p + 2;
        e = a - 2;
    } else if (*p == '"') {
        bool unterminated = false;
        a = skip_dquoted(p, &unterminated);
        if (unterminated)
            return none();
        s = p + 1;
        e = a - 1;
    } else {
        return none();
    }
    if (start) *start = s;
    if (end) *end = e;
    if (after) *after = a;
    if (move) {
        t->c_ptr = a;
        t->lc_ptr = nullptr;
        t->ugetflg = 0;
        t->ugotflg = 0;
    }
    return 0;
}

const char *skip_dquoted(const char *p, bool *unterminated)
{
    ++p;
    while (*p && *p != '"')
        ++p;
    const bool open = (*p == '\0');
    if (unterminated)
        *unterminated = open;
    return open ? p : p + 1;
}

char *skip_dquoted(char *p, bool *unterminated)
{
    return const_cast<char *>(skip_dquoted(static_cast<const char *>(p), unterminated));
}

const char *skip_compound_quoted(const char *p, int *depth_left)
{
    return skip_compound_quoted(p, p + std::strlen(p), depth_left);
}

char *skip_compound_quoted(char *p, int *depth_left)
{
    return const_cast<char *>(skip_compound_quoted(static_cast<const char *>(p), depth_left));
}

const char *skip_compound_quoted(const char *p, const char *e, int *depth_left)
{
    p += 2;
    int depth = 1;
    while (e - p >= 2) {
        if (opens_compound(p)) {
            ++depth;
            p += 2;
        } else if (closes_compound(p)) {
            p += 2;
            if (--depth == 0)
                break;
        } else {
            ++p;
        }
    }
    if (depth > 0)
        p = e;
    if (depth_left)
        *depth_left = depth;
    return p;
}

const char *find_closing_bracket(const char *p, bool *unbalanced, bool bindcurly)
{
    int depth = 1;
    ++p;
    while (*p) {
        if (opens_compound(p)) {
            int left = 0;
            p = skip_compound_quoted(p, &left);
            if (left != 0)
                break;
            continue;
        }
        if (*p == '"') {
            bool open = false;
            p = skip_dquoted(p, &open);
            if (open)
                break;
            continue;
        }
        if (*p == '(' || *p == '[' || (bindcurly && *p == '{')) {
            ++depth;
        } else if (*p == ')' || *p == ']' || (bindcurly && *p == '}')) {
            if (--depth == 0) {
                if (unbalanced)
                    *unbalanced = false;
                return p + 1;
            }
        }
        ++p;
    }
    // Ran off the end (or into an unterminated string): p is at the NUL.
    while (*p)
        ++p;
    if (unbalanced)
        *unbalanced = true;
    return p;
}

char *find_closing_bracket(char *p, bool *unbalanced, bool bindcurly)
{
    return const_cast<char *>(
        find_closing_bracket(static_cast<const char *>(p), unbalanced, bindcurly));
}
