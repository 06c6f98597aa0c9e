#include "engine/expr/rng_kiss32.h"
#include "engine/interp/dispatch.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/version_cmd.h"
#include "engine/system/settings.h"

uint8_t version8 = 1;

namespace {

constexpr int BORN_TEXT_MAX = 80;
// The executable's release date.
constexpr int RELEASE_YEAR = 2017, RELEASE_MONTH = 12, RELEASE_DAY = 19;

constexpr const char *UPDATES_LINK = "{browse \"https://www.kelvo.com/support/updates/\"}";
constexpr const char *HOME_LINK = "{browse \"https://www.kelvo.com/\"}";

struct VersionState {
    int16_t in_force;
    int16_t user;
    uint8_t v8;
};

VersionState version_save() { return {version_in_force, userversion, version8}; }

void version_restore(const VersionState &s)
{
    version_in_force = s.in_force;
    userversion = s.user;
    version8 = s.v8;
    kiss32_set_version(version_in_force);
}

// user_only: only the user version changes. keep_v8: `missing` was given.
void version_apply(int v, bool user_only, bool keep_v8)
{
    if (!user_only) {
        version_in_force = static_cast<int16_t>(v);
        if (!in_program)
            userversion = static_cast<int16_t>(v);
    } else {
        userversion = static_cast<int16_t>(v);
    }
    if (!keep_v8)
        version8 = v / 100 > 7 ? 1 : 0;
    // KISS32's draws follow the version in force.
    kiss32_set_version(version_in_force);
}

// "tu.hq" with missing positions read as 0; -1 when malformed.
int version_parse(const char *s)
{
    const char *dot = std::strchr(s, '.');
    const size_t before = dot ? static_cast<size_t>(dot - s) : std::strlen(s);
    const size_t after = dot ? std::strlen(dot + 1) : 0;
    if (before < 1 || before > 2 || after > 2)
        return -1;
    char digits[5] = {'0', '0', '0', '0', 0};
    for (size_t i = 0; i < before; ++i)
        digits[2 - before + i] = s[i];
    for (size_t i = 0; i < after; ++i)
        digits[2 + i] = dot[1 + i];
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(digits[i])))
            return -1;
        v = v * 10 + (digits[i] - '0');
    }
    return v;
}

void g11_text(double x, char *out, int size)
{
    char buf[64];
    format_number_n(buf, sizeof buf, "%11.0g", x);
    const char *p = buf;
    while (*p == ' ')
        ++p;
    std::snprintf(out, static_cast<size_t>(size), "%s", p);
}

void update_paragraph(const char *version_txt)
{
    out_tagl("{p 5 5 2}\n");
    if (version_txt) {
        out_tagl("A free update to version\n");
        out_tagl(version_txt);
        out_tagl(" is available; type {kelvo update} and follow\n");
    } else {
        out_tagl("A free update is available; type {kelvo update} and follow\n");
    }
    out_tagl("the instructions, or visit\n");
    out_tagl(UPDATES_LINK);
    out_tagl(".\nIf you are not connected to the Internet,\n"
             "you can contact KelvoCorp to obtain\nthe latest version.\n");
    out_tagl("{p_end}\n");
}

int version_out_of_range(int v)
{
    char highest[64], requested[64];
    g11_text(VERSION_HIGHEST / 100.0, highest, sizeof highest);
    version_text(v, requested, sizeof requested);
    out_class = OUT_ERROR;
    out_text("this is version ");
    out_text(highest);
    out_text(" of Kelvo; it cannot run version ");
    out_text(requested);
    out_text(" programs");
    out_newline();
    if (v / 100 == VERSION_HIGHEST / 100) {
        update_paragraph(requested);
    } else {
        out_tagl("{p 5 5 2}\n");
        out_tagl("You can purchase the latest version of Kelvo by visiting\n");
        out_tagl(HOME_LINK);
        out_tagl(".\n{p_end}\n");
    }
    return 9;
}

int month_from_name(const char *s, size_t n)
{
    static constexpr const char *names[12] = {"january", "february", "march",     "april",
                                              "may",     "june",     "july",      "august",
                                              "september", "october", "november", "december"};
    if (n < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        if (n > std::strlen(names[m]))
            continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = std::tolower(static_cast<unsigned char>(s[i])) == names[m][i];
        if (same)
            return m + 1;
    }
    return 0;
}

// A day-month-year date ("19dec2017", "19 December 2017", "19/12/2017").
bool date_dmy_parse(const char *text, int *y, int *m, int *d)
{
    const char *p = text;
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (*p && count < 3) {
        while (*p == ' ' || *p == '/' || *p == '-' || *p == ',' || *p == '.')
            ++p;
        if (!*p)
            break;
        const char *start = p;
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            long v = 0;
            while (std::isdigit(static_cast<unsigned char>(*p)) && p - start < 6)
                v = v * 10 + (*p++ - '0');
            if (std::isdigit(static_cast<unsigned char>(*p)))
                return false;
            parts[count++] = static_cast<int>(v);
            if (count == 2 && p - start > 2)
                return false;
        } else if (std::isalpha(static_cast<unsigned char>(*p))) {
            while (std::isalpha(static_cast<unsigned char>(*p)))
                ++p;
            if (count != 1)
                return false;
            parts[count] = month_from_name(start, static_cast<size_t>(p - start));
            if (parts[count] == 0)
                return false;
            ++count;
        } else {
            return false;
        }
    }
    while (*p == ' ')
        ++p;
    if (count != 3 || *p)
        return false;
    *d = parts[0];
    *m = parts[1];
    *y = parts[2];
    if (*m < 1 || *m > 12 || *d < 1 || *y < 100 || *y > 9999)
        return false;
    static constexpr int mdays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*d > mdays[*m - 1])
        return false;
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    return !(*m == 2 && *d == 29 && !leap);
}

void version_show()
{
    rresult_reset();
    rresult_set_scalar("1", version_in_force / 100.0, 0);
    rresult_set_scalar("2", userversion / 100.0, 0);
    char text[64];
    version_text(version_in_force, text, sizeof text);
    out_class = OUT_TEXT;
    out_text("version ");
    out_text(text);
    if (version_in_force < 800 && version8)
        out_text(" (with modern treatment of missing values)");
    out_newline();
}

int run_after_colon(int v, bool user_only, bool keep_v8)
{
    const VersionState saved = version_save();
    version_apply(v, user_only, keep_v8);
    str_copy_bounded(cmd_word, tok_get(&cmd_tok, tok_delims), CMD_WORD_MAX + 1);
    const int rc = cmd_dispatch();
    version_restore(saved);
    return rc;
}

int version_options(int v)
{
    char *rest = tok_rest(&cmd_tok);
    char *colon = rest ? std::strchr(rest, ':') : nullptr;
    if (colon)
        *colon = '\0';
    tok_unget(&cmd_tok);  // the comma
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    int keep_v8 = 0, user_only = 0;
    char born[BORN_TEXT_MAX + 1] = {};
    if (rc == 0) {
        keep_v8 = opt_switch(&cmd_tok, rec, "missing", 3, 0);
        user_only = opt_switch(&cmd_tok, rec, "user", 4, 0);
        rc = opt_text(&cmd_tok, rec, "born", 4, born, sizeof born);
    }
    if (rc == 0)
        rc = opt_check_leftover(&cmd_tok, rec);
    if (colon)
        *colon = ':';
    if (rc)
        return rc;
    if (born[0]) {
        int y, m, d;
        if (!date_dmy_parse(born, &y, &m, &d)) {
            out_class = OUT_ERROR;
            out_text("\"");
            out_text(born);
            out_text("\" invalid date");
            out_newline();
            return 198;
        }
        const long stamp = y * 10000L + m * 100L + d;
        if (stamp > RELEASE_YEAR * 10000L + RELEASE_MONTH * 100L + RELEASE_DAY) {
            out_class = OUT_ERROR;
            out_text("you must update the Kelvo executable to run this program");
            out_newline();
            update_paragraph(nullptr);
            return 9;
        }
    }
    if (!colon) {
        version_apply(v, user_only != 0, keep_v8 != 0);
        return 0;
    }
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ":") != 0)
        return error(198);
    return run_after_colon(v, user_only != 0, keep_v8 != 0);
}

}  // namespace

void version_text(int version, char *out, int size)
{
    if (version % 100 != 0)
        g11_text(version / 100.0, out, size);
    else
        std::snprintf(out, static_cast<size_t>(size), "%d.0", version / 100);
}

int version_cmd(int /*mode*/)
{
    if (!cmd_execute) {
        // Lines read without running: only the command after a colon matters.
        const char *rest = tok_rest(&cmd_tok);
        const char *colon = rest ? std::strchr(rest, ':') : nullptr;
        if (!colon)
            return 0;
        for (const char *t = tok_get(&cmd_tok, tok_delims); std::strcmp(t, ":") != 0;
             t = tok_get(&cmd_tok, tok_delims))
            if (t[0] == 0)
                return 0;
        str_copy_bounded(cmd_word, tok_get(&cmd_tok, tok_delims), CMD_WORD_MAX + 1);
        return cmd_dispatch();
    }
    const char *token = tok_get(&cmd_tok, tok_delims_nopm);
    if (token[0] == 0) {
        version_show();
        return 0;
    }
    const int v = version_parse(token);
    if (v < 0)
        return error(198);
    if (v < VERSION_LOWEST || v > VERSION_HIGHEST)
        return version_out_of_range(v);
    const char *next = tok_get(&cmd_tok, tok_delims);
    if (next[0] == 0) {
        version_apply(v, false, false);
        return 0;
    }
    if (std::strcmp(next, ":") == 0)
        return run_after_colon(v, false, false);
    if (std::strcmp(next, ",") == 0)
        return version_options(v);
    return error(198);
}
