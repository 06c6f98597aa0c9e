#include "engine/interp/macro_subst.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/classes/class_refs.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/str_value.h"
#include "engine/interp/builtin_cmds.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/memory.h"
#include "engine/system/reference_paths.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"
#include "graphics/graph_queries.h"

char *macexp_buf = nullptr;
int expand_depth = 0;
int expand_skip = 0;
uint8_t old_percent_pass = 0;

namespace {

size_t macexp_size = 0;

// The window of the normal name scan: the rest after the first character
// holds at most NAME_WINDOW - 2 bytes, so names are at most 128 bytes.
constexpr int NAME_WINDOW = NAME_SIZE;
// A string result of an expression holds at most 2045 bytes.
constexpr int STRING_VALUE_SIZE = ST_STR_MAX + 1;
// Old-style names (versions below 7) are cut at 8 characters.
constexpr int OLD_NAME_MAX = 8;
// macval() reads locals whose name is at most this long.
constexpr size_t MACVAL_NAME_MAX = 127;
// The old %name pass restarts at the line's start after each replacement; a
// value that re-creates its own reference would loop for ever, so the pass
// gives up like the modern one after repeated replacements at one place, or
// after this many in all.
constexpr int OLD_PASS_MAX_REPLACEMENTS = 10000;

bool ascii_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool name_ascii(unsigned char c)
{
    return ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

// The characters of an extended name: printable ASCII but for $ ' `.
bool extended_ascii(unsigned char c)
{
    return c >= ' ' && c <= '~' && c != '$' && c != '\'' && c != '`';
}

bool extended_start(unsigned char c)
{
    return c == '.' || c == ':' || c == '=';
}

int line_limit()
{
    return std::min(line_len_max, line_buf_size);
}

bool macexp_ready()
{
    size_t want = static_cast<size_t>(std::max(line_max, 1));
    if (macexp_buf && macexp_size == want)
        return true;
    std::free(macexp_buf);
    macexp_buf = static_cast<char *>(mem_alloc_tagged(want, "macexp"));
    macexp_size = macexp_buf ? want : 0;
    return macexp_buf != nullptr;
}

// Copies the key [from, from + len) into macexp_buf, cut to its size.
char *set_key(const char *from, size_t len)
{
    len = std::min(len, macexp_size - 1);
    std::memmove(macexp_buf, from, len);
    macexp_buf[len] = '\0';
    return macexp_buf;
}

void point_cmd_tok_at(const char *text)
{
    tok_init(&cmd_tok, text);
}

}  // namespace

int macro_exp_text(Tokenizer *tok, char *out)
{
    out[0] = '\0';
    ExprProgram prog;
    expr_prog_clear(&prog);
    int rc = expr_compile(tok, &prog, EXPR_NUM_OR_STR, false, false, nullptr, 0);
    if (rc != 0)
        return rc;
    int32_t saved_first = obs_range_first;
    int32_t saved_last = obs_range_last;
    obs_range_first = 1;
    obs_range_last = cur_N;
    // A call the evaluator cannot run fails the line; anything else keeps
    // the value the evaluator gives ("" or ".").
    int run_rc = 0;
    if (prog.result_type == EXPR_RESULT_STRING) {
        char value[STRING_VALUE_SIZE];
        StrValue *v = nullptr;
        run_rc = expr_eval_value(&prog, 1, &v);
        size_t n = std::min<size_t>(static_cast<size_t>(std::max(strval_len(v), 0)),
                                    std::min<size_t>(STRVAL_SHORT_MAX, sizeof value - 1));
        if (n > 0) std::memcpy(value, strval_data(v), n);
        value[n] = '\0';
        strtemp_free(v);
        n = std::min(std::strlen(value), static_cast<size_t>(std::max(line_max - 1, 0)));
        std::memcpy(out, value, n);
        out[n] = '\0';
    } else {
        double x = 0;
        run_rc = expr_eval_double_fast(&cmd_parse, &prog, 1, &x);
        char buf[FMT_RESULT_MAX + 1];
        uint8_t saved_dp = dp_comma;
        dp_comma = 0;
        format_number_to(buf, "%18.0g", x);
        dp_comma = saved_dp;
        std::snprintf(out, static_cast<size_t>(line_max), "%s", skip_blanks(buf));
    }
    obs_range_first = saved_first;
    obs_range_last = saved_last;
    expr_prog_destroy(&prog);
    if (run_rc == EXPR_RC_BAD_CODE) {
        out[0] = '\0';
        return expr_report_failure(run_rc);
    }
    return 0;
}

namespace {

// `*': the positional locals 1, 2, ... joined by blanks into block
// (line_len_max bytes). 0 or 920.
int positional_text(char *block)
{
    size_t len = 0;
    size_t limit = static_cast<size_t>(line_limit());
    block[0] = '\0';
    for (int i = 1;; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "_%d", i);
        const char *v = macro_value(key);
        if (!v)
            break;
        size_t sep = i > 1 ? 1 : 0;
        size_t vlen = std::strlen(v);
        if (len + sep + vlen >= limit)
            return 920;
        if (sep)
            block[len++] = ' ';
        std::memcpy(block + len, v, vlen);
        len += vlen;
        block[len] = '\0';
    }
    return 0;
}

// Replaces [start, end) of line_buf by the text the key stands for.
int macro_substitute(char *start, char *end, const char *key)
{
    if (!key)
        return line_splice(start, end, "");

    if (std::strcmp(key, "_*") == 0) {
        char *block = static_cast<char *>(scratch_alloc(static_cast<size_t>(line_limit())));
        if (!block)
            return 920;
        int rc = positional_text(block);
        if (rc == 0)
            rc = line_splice(start, end, block);
        scratch_release(block);
        return rc;
    }
    // The built-in date and time win over globals of the same names.
    if (std::strcmp(key, "S_DATE") == 0 || std::strcmp(key, "S_TIME") == 0) {
        char text[DATE_TIME_TEXT_SIZE];
        date_time_text(text, key[2] == 'T');
        return line_splice(start, end, text);
    }
    if (key[0] == '_' && key[1] == '.') {
        const char *text = cls_ref_text(key + 2);
        return line_splice(start, end, text ? text : "");
    }
    if (key[0] == '_' && (key[1] == '=' || key[1] == ':')) {
        char *block = scratch_line_alloc();
        if (!block)
            return 920;
        if (key[1] == '=') {
            // A failed compile has been reported and gives the empty text.
            point_cmd_tok_at(key + 2);
            macro_exp_text(&cmd_tok, block);
        } else {
            // Extended functions read cmd_tok; a failure has been reported
            // and gives the empty text.
            parse_record_reset_specs(&cmd_parse);
            point_cmd_tok_at(key + 2);
            if (ext_macro_fn(block) != 0)
                block[0] = '\0';
        }
        int rc = line_splice(start, end, block);
        scratch_release(block);
        return rc;
    }
    const char *text = macro_value(key);
    return line_splice(start, end, text ? text : "");
}

// Stored results r(), e(), s() and return() as text into out (size bytes).
void result_text(const char *which, const char *arg, char *out, int size)
{
    result_lookup_clear();
    if (std::strcmp(which, "r") == 0)
        rresult_find(arg);
    else if (std::strcmp(which, "e") == 0)
        eresult_find(arg);
    else if (std::strcmp(which, "s") == 0)
        sresult_find(arg);
    else
        return_results_find(arg);
    result_last_text(out, size);
    if (out[0] || which[0] != 'e')
        return;
    // Estimation results keep b, V and Cns as pool entries of their own.
    const char *entry = nullptr;
    if (std::strcmp(arg, "b") == 0)
        entry = "_b";
    else if (std::strcmp(arg, "V") == 0)
        entry = "VCE";
    else if (std::strcmp(arg, "Cns") == 0 && version_in_force >= 1100)
        entry = "Cns";
    if (entry && pool_find(entry, POOL_SAVED_ESTIMATES))
        std::snprintf(out, static_cast<size_t>(size), "matrix");
}

// `name(argument)': p at the reference's start (its backquote already an
// underscore), paren at the "(", e at the closing apostrophe.
int macro_expand_call(char *p, char *paren, char *e)
{
    char name[NAME_WINDOW + 1];
    size_t nlen = std::min(static_cast<size_t>(paren - (p + 1)), sizeof name - 1);
    std::memcpy(name, p + 1, nlen);
    name[nlen] = '\0';

    char *result = scratch_line_alloc();
    if (!result)
        return 920;
    result[0] = '\0';
    int size = std::max(line_max, 1);

    // The argument runs to the first ")" (parentheses do not nest here).
    char *close = static_cast<char *>(std::memchr(paren + 1, ')', static_cast<size_t>(e - paren - 1)));
    if (close) {
        char *a = paren + 1;
        char *z = close;
        while (a < z && *a == ' ')
            ++a;
        while (z > a && z[-1] == ' ')
            --z;
        char *arg = set_key(a, static_cast<size_t>(z - a));

        // c() reads the dp setting itself and writes its numbers with a
        // period; the others must not see a decimal comma.
        uint8_t saved_dp = dp_comma;
        if (std::strcmp(name, "c") != 0)
            dp_comma = 0;
        if (std::strcmp(name, "ferest") == 0) {
            // No foreach loop runs yet, so no list has an unread rest.
        } else if (std::strcmp(name, "gdi") == 0) {
            gdi_query(arg, result, static_cast<size_t>(size));
        } else if (std::strcmp(name, "_gedi") == 0) {
            gedi_query(arg, result, static_cast<size_t>(size));
        } else if (std::strcmp(name, "_sedi") == 0) {
            sedi_query(arg, result, static_cast<size_t>(size));
        } else if (std::strcmp(name, "c") == 0) {
            cvalue_text(arg, result, static_cast<size_t>(size));
        } else if (std::strcmp(name, "macval") == 0) {
            if (expand_depth == 1) {
                if (arg[0] == '.') {
                    const char *t = cls_ref_text(arg + 1);
                    std::snprintf(result, static_cast<size_t>(size), "%s", t ? t : "");
                } else if (std::strlen(arg) <= MACVAL_NAME_MAX) {
                    char key[MACVAL_NAME_MAX + 2];
                    std::snprintf(key, sizeof key, "_%s", arg);
                    macro_get_n(key, result, static_cast<size_t>(size));
                }
                // The value goes in as it stands: the scan steps over it.
                expand_skip = static_cast<int>(std::strlen(result));
            }
        } else if (std::strcmp(name, "r") == 0 || std::strcmp(name, "e") == 0 ||
                   std::strcmp(name, "s") == 0 || std::strcmp(name, "return") == 0) {
            result_text(name, arg, result, size);
        }
        dp_comma = saved_dp;
    }
    int rc = line_splice(p, e + 1, result);
    scratch_release(result);
    return rc;
}

// `owner[charname]': the characteristic's contents.
int macro_expand_char(char *p, char *bracket, char *e)
{
    (void)bracket;
    char *result = scratch_line_alloc();
    if (!result)
        return 920;
    char_ref_text(p + 1, static_cast<int>(e - (p + 1)), result, std::max(line_max, 1));
    int rc = line_splice(p, e + 1, result);
    scratch_release(result);
    return rc;
}

bool special_start(char c)
{
    return c != '\0' && std::strchr("+-.:=", c) != nullptr;
}

bool is_incr(const char *s)
{
    return (s[0] == '+' && s[1] == '+') || (s[0] == '-' && s[1] == '-');
}

// $name and ${name}; p at the dollar sign.
int macro_expand_dollar(char *p)
{
    char *q = p + 1;
    // In $`x' the global's name comes from the local x.
    int changed = macro_expand_at(q);
    if (changed == 920)
        return 920;
    char *e = macro_ref_end(q, false);
    if (!e)
        return changed;
    if (*q != '{') {
        set_key(q, static_cast<size_t>(e - q));
        return macro_substitute(p, e, macexp_buf);
    }
    for (char *s = p + 2; s < e; ++s) {
        int r = macro_expand_at(s);
        if (r == 920)
            return 920;
        if (r) {
            e = macro_ref_end(q, false);
            if (!e)
                return 1;
        }
    }
    char *n = macro_ref_end(p + 2, false);
    if (!n || n > e)
        return macro_substitute(p, e + 1, nullptr);
    set_key(p + 2, static_cast<size_t>(n - (p + 2)));
    return macro_substitute(p, e + 1, macexp_buf);
}

// A reference that could not be replaced keeps its backquote.
int restore_on_fail(char *p, int rc)
{
    if (rc == 920)
        *p = '`';
    return rc;
}

// `...'; p at the backquote.
int macro_expand_quote(char *p)
{
    char *q = p + 1;
    if (*q == '"')  // a compound quote, not a reference
        return 0;
    // A plain name closed at once (the common `name'): the steps below would
    // find the same key, with nothing inside to expand, after scanning the
    // reference three times.
    if (version_in_force >= 700 && (ascii_letter(static_cast<unsigned char>(*q)) || *q == '_') &&
        !reference_paths_on()) {
        char *n = q + 1;
        while (name_ascii(static_cast<unsigned char>(*n)))
            ++n;
        if (*n == '\'' && n - q <= NAME_WINDOW - 2) {
            *p = '_';
            set_key(p, static_cast<size_t>(n - p));
            return restore_on_fail(p, macro_substitute(p, n + 1, macexp_buf));
        }
    }
    bool special = special_start(*q);
    char *e = macro_ref_end(p, false);
    if (!e)
        return 0;

    // Inner references are complete before the outer one is resolved.
    int changed = 0;
    if (q < e) {
        for (char *s = q; s < e; ++s) {
            int r = macro_expand_at(s);
            if (r == 920)
                return 920;
            if (r) {
                changed = 1;
                special = special_start(*q);
                e = macro_ref_end(p, false);
                if (!e)
                    return 1;
            }
        }
    }

    char out[MACRO_INCR_OUT_SIZE];
    if (special) {
        if (is_incr(q)) {
            char sign = q[0];
            q[1] = '_';
            char *kend = macro_ref_end(q + 1, true);
            if (!kend || kend - (q + 1) < 2) {
                q[1] = sign;
                return changed;
            }
            set_key(q + 1, static_cast<size_t>(kend - (q + 1)));
            // A failure has printed its message; the reference becomes empty.
            macro_incr(macexp_buf, sign, out, 1);
            return line_splice(p, e + 1, out);
        }
        *p = '_';
        set_key(p, static_cast<size_t>(e - p));
        return restore_on_fail(p, macro_substitute(p, e + 1, macexp_buf));
    }

    if (expand_skip)
        return changed;
    // The key of a local is its name behind an underscore, written over the
    // backquote.
    *p = '_';
    char *n = macro_ref_end(p, false);
    if (!n)
        n = p + 1;
    if (*n == '(')
        return restore_on_fail(p, macro_expand_call(p, n, e));
    if (*n == '[')
        return restore_on_fail(p, macro_expand_char(p, n, e));
    if (is_incr(n)) {
        set_key(p, static_cast<size_t>(n - p));
        macro_incr(macexp_buf, n[0], out, -1);
        return restore_on_fail(p, line_splice(p, e + 1, out));
    }
    set_key(p, static_cast<size_t>(n - p));
    return restore_on_fail(p, macro_substitute(p, e + 1, macexp_buf));
}

// The old %name pass of versions below 3.2.
int macro_expand_old()
{
    int replacements = 0;
    int same_place = 0;
    char *last_place = nullptr;
    char *p = line_buf;
    while (*p) {
        if (*p == '`') {
            line_splice(p, p + 1, "");
            continue;
        }
        if (*p == '%' && (ascii_letter(static_cast<unsigned char>(p[1])) || p[1] == '_')) {
            char *n = macro_ref_end(p + 1, false);
            set_key(p + 1, static_cast<size_t>(n - (p + 1)));
            int rc = macro_substitute(p, n, macexp_buf);
            same_place = p == last_place ? same_place + 1 : 1;
            last_place = p;
            if (rc == 920 || same_place > MACRO_REEXPAND_MAX ||
                ++replacements > OLD_PASS_MAX_REPLACEMENTS)
                return err_line_too_long();
            p = line_buf;
            continue;
        }
        ++p;
    }
    return 0;
}

}  // namespace

char *macro_ref_end(char *s, bool extended)
{
    unsigned char c = static_cast<unsigned char>(*s);
    if (c == '`' || c == '{') {
        char open = static_cast<char>(c);
        char close = c == '`' ? '\'' : '}';
        int depth = 0;
        for (char *p = s; *p; ++p) {
            if (*p == open)
                ++depth;
            else if (*p == close && --depth == 0)
                return p;
        }
        return nullptr;
    }
    if (s[0] == '_' && s[1] == '*')
        return s + 2;

    if (version_in_force < 700) {
        if (!(ascii_letter(c) || c == '_' || (extended && extended_start(c))))
            return nullptr;
        char *p = s + 1;
        for (int i = 1; i < OLD_NAME_MAX && *p; ++i, ++p) {
            unsigned char d = static_cast<unsigned char>(*p);
            if (!(extended ? extended_ascii(d) : name_ascii(d)))
                break;
        }
        return p;
    }

    char *p;
    if (c < 0x80) {
        if (!(ascii_letter(c) || c == '_' || (extended && extended_start(c))))
            return nullptr;
        p = s + 1;
    } else {
        int cp = 0, nb = 0;
        if (utf8_decode_first(s, -1, &cp, &nb) != 0 || !unicode_char_class(cp, UCC_ALPHA))
            return nullptr;
        p = s + nb;
    }

    // The window holds at most m - 2 bytes and whole characters only.
    size_t window = static_cast<size_t>((extended ? std::max(line_max, 2) : NAME_WINDOW) - 2);
    size_t avail = strnlen(p, window + 1);
    char *wend = p + avail;
    if (avail > window) {
        wend = p + window;
        while (wend > p && (static_cast<unsigned char>(*wend) & 0xC0) == 0x80)
            --wend;
    }
    while (p < wend) {
        unsigned char d = static_cast<unsigned char>(*p);
        if (d < 0x80) {
            if (!(extended ? extended_ascii(d) : name_ascii(d)))
                break;
            ++p;
            continue;
        }
        int cp = 0, nb = 0;
        if (utf8_decode_first(p, static_cast<int>(wend - p), &cp, &nb) != 0)
            break;
        bool ok = extended ? unicode_char_class(cp, UCC_ALNUM)
                           : unicode_char_class(cp, UCC_ALPHA) && !unicode_char_class(cp, UCC_DIGIT);
        if (!ok)
            break;
        p += nb;
    }
    return p;
}

int line_splice(char *start, char *end, const char *text)
{
    size_t len = std::strlen(line_buf);
    size_t cut = static_cast<size_t>(end - start);
    size_t add = std::strlen(text);
    if (len - cut + add >= static_cast<size_t>(line_limit()))
        return 920;
    size_t tail = len - static_cast<size_t>(end - line_buf);
    // Text from outside the line goes in with one move of the tail.
    if ((text + add <= line_buf || text >= line_buf + line_buf_size) && !reference_paths_on()) {
        std::memmove(start + add, end, tail + 1);
        std::memcpy(start, text, add);
        old_percent_pass = 0;
        return 1;
    }
    char *block = static_cast<char *>(scratch_alloc(static_cast<size_t>(line_limit())));
    if (!block)
        return 920;
    std::memcpy(block, end, tail + 1);
    std::memmove(start, text, add);
    std::memcpy(start + add, block, tail + 1);
    scratch_release(block);
    old_percent_pass = 0;
    return 1;
}

int macro_expand_at(char *p)
{
    if (!macexp_ready())
        return 920;
    int changed = 0;
    int count = 0;
    while (*p == '`' || *p == '$') {
        expand_skip = 0;
        ++expand_depth;
        int r = *p == '$' ? macro_expand_dollar(p) : macro_expand_quote(p);
        --expand_depth;
        if (r == 0)
            return changed;
        if (r == 920)
            return 920;
        if (expand_skip)
            return 1;
        // A value that begins with a reference expands again here; one that
        // keeps doing so is treated as a line that grows without end.
        if (++count > MACRO_REEXPAND_MAX)
            return 920;
        changed = 1;
    }
    return changed;
}

bool macro_subst_ready()
{
    return macexp_ready();
}

void macro_expand_done()
{
    old_percent_pass = 0;
    expand_depth = 0;
    expand_skip = 0;
    point_cmd_tok_at(line_buf);
}

int macro_expand_cmdline()
{
    if (!cmd_execute)
        return 0;
    if (!macexp_ready()) {
        point_cmd_tok_at(line_buf);
        return err_line_too_long();
    }
    old_percent_pass = version_in_force < 320 ? 1 : 0;
    expand_depth = 0;
    expand_skip = 0;
    int rc = 0;
    char *p = line_buf;
    while (*p) {
        char c = *p;
        if (c == '$' || c == '`') {
            rc = macro_expand_at(p);
            if (rc == 920)
                break;
            if (expand_skip) {
                p += expand_skip - 1;
                expand_skip = 0;
            }
            ++p;
        } else if (c == '\\') {
            char n = p[1];
            if (n == '$' || n == '`') {
                // \$ and \` stand for the character itself, not expanded.
                if (line_splice(p, p + 1, "") == 920) {
                    rc = 920;
                    break;
                }
                ++p;
            } else if (n == '\\') {
                bool quotes_next = p[2] == '`' || p[2] == '$';
                if (version_in_force < 900 || quotes_next) {
                    if (line_splice(p, p + 1, "") == 920) {
                        rc = 920;
                        break;
                    }
                    // From version 9 on the scan stands at the quoted
                    // character, which is then expanded; before, it goes on
                    // after the backslash.
                    ++p;
                } else {
                    ++p;
                }
            } else {
                ++p;
            }
        } else {
            // Only these characters start a reference or a quoting escape.
            p += std::strcspn(p + 1, "$`\\") + 1;
        }
    }
    point_cmd_tok_at(line_buf);
    if (rc == 920)
        return err_line_too_long();
    if (old_percent_pass)
        return macro_expand_old();
    return 0;
}

int err_line_too_long()
{
    error(920);
    out_class = OUT_ERROR;
    auto number = [](double x) {
        char buf[FMT_RESULT_MAX + 1];
        format_number_to(buf, "%20.0gc", x);
        out_tagl(skip_blanks(buf));
    };
    static constexpr const char *para1[] = {
        "{p 4 4 2}\n", "The line resulting from substituting macros\n",
        "would be longer than allowed.\n", "The maximum allowed length is\n"};
    for (const char *s : para1)
        out_tagl(s);
    number(line_len_max);
    out_tagl(" characters, which is calculated on the basis of\n");
    out_tagl("{bf:set maxvar}.\n");
    out_tagl("{p_end}\n");
    out_newline();

    static constexpr const char *para2[] = {
        "{p 4 4 2}\n", "You can change that in Kelvo/VZ and Kelvo/QX.\n",
        "What follows is relevant only if you are using\n", "Kelvo/VZ or Kelvo/QX.\n",
        "{p_end}\n"};
    for (const char *s : para2)
        out_tagl(s);
    out_newline();

    out_tagl("{p 4 4 2}\n");
    out_tagl("The maximum line length is defined as\n");
    number(line_len_max - line_max);
    out_tagl(" more than the maximum macro length, which is currently\n");
    number(line_max);
    out_tagl(" characters.\n");
    out_tagl("Each unit increase in {bf:set maxvar} increases the\n");
    out_tagl("length maximums by\n");
    number(129);
    out_tagl(".  The maximum value of {bf:set maxvar} is\n");
    number(32767);
    out_tagl(".  Thus, the maximum line length may be set up to\n");
    number(4227159);
    out_tagl(" characters if you {bf:set maxvar} to its largest value.\n");
    out_tagl("{p_end}\n");
    return 920;
}
