// The regular-expression extended macro functions:
//
//   regexmatch "string" "pattern"                     "1" or "0"
//   regexreplace "string" "pattern" "replacement" [count]
//   regexsubexp n                                     group n of the last match
//
// The last compiled pattern is kept and reused while its text is unchanged;
// regexmatch keeps a private copy of its subject, into which the match
// positions of the engine point, for regexsubexp.
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/ext_macro.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/regex.h"
#include "engine/system/settings.h"

namespace {

constexpr int REGEX_SUBEXP_MAX = REGEX_SLOTS - 1;

struct KeptMatch {
    std::string pattern;
    RegexProg *prog = nullptr;
    bool have_subject = false;
    // Heap copy, so the match positions stay valid while it is kept.
    std::string subject;

    void drop_prog()
    {
        if (prog != nullptr)
            regex_free(prog);
        prog = nullptr;
        pattern.clear();
        have_subject = false;
    }
} kept;

// Reads the next argument: a quoted string whose marker is dropped. Empty
// means none was given.
bool next_argument(std::string *arg)
{
    std::string buf(static_cast<size_t>(line_max), '\0');
    tok_get_bound(&cmd_tok, &buf[0], tok_delims, false, false);
    if (buf[0] == '\0')
        return false;
    *arg = buf.c_str() + 1;
    return true;
}

// Compiles the pattern unless it is the one kept. 0, or 198 after the
// engine's own message.
int compile_pattern(const std::string &pattern)
{
    if (kept.prog != nullptr && kept.pattern == pattern)
        return 0;
    kept.drop_prog();
    kept.prog = kvregcomp(pattern.c_str());
    if (kept.prog == nullptr) {
        out_error("invalid regular expression\n");
        return 198;
    }
    kept.pattern = pattern;
    return 0;
}

}  // namespace

int ext_fn_regexmatch(char *out)
{
    std::string subject, pattern, extra;
    if (!next_argument(&subject) || !next_argument(&pattern))
        return error(198);
    if (next_argument(&extra))
        return error(198);
    if (int rc = compile_pattern(pattern))
        return rc;
    kept.subject = subject;
    kept.have_subject = true;
    const int hit = kvregexec(kept.prog, kept.subject.c_str());
    str_copy_bounded(out, hit ? "1" : "0", line_max);
    return 0;
}

int ext_fn_regexreplace(char *out)
{
    std::string subject, pattern, replacement;
    if (!next_argument(&subject) || !next_argument(&pattern) || !next_argument(&replacement))
        return error(198);
    int count = 1;
    const char *c = tok_get(&cmd_tok, tok_delims_nopm);
    if (c[0] != '\0' && text_to_int(c, &count) != 0)
        return error(198);
    if (count == 0) {
        out_class = OUT_TEXT;
        out_text("Setting count to zero prevents all ");
        out_text("substitutions.  Original string will");
        out_text(" be returned.");
        out_newline();
        str_copy_bounded(out, subject.c_str(), line_max);
        return out_break;
    }
    if (int rc = compile_pattern(pattern))
        return rc;
    kept.have_subject = false;
    std::string result;
    const char *rest = subject.c_str();
    const char *end = rest + subject.size();
    int done = 0;
    auto append = [&](const char *from, size_t len) {
        if (result.size() + len >= static_cast<size_t>(line_max))
            return false;
        result.append(from, len);
        return true;
    };
    while ((count < 0 || done < count) && rest <= end && kvregexec(kept.prog, rest)) {
        const char *ms = kept.prog->match_start[0];
        const char *me = kept.prog->match_end[0];
        if (!append(rest, static_cast<size_t>(ms - rest)) ||
            !append(replacement.c_str(), replacement.size())) {
            str_copy_bounded(out, result.c_str(), line_max);
            return error(136);
        }
        ++done;
        // An empty match steps one byte on, so the search always advances.
        if (me == ms) {
            if (me >= end) {
                rest = end;
                break;
            }
            if (!append(me, 1)) {
                str_copy_bounded(out, result.c_str(), line_max);
                return error(136);
            }
            rest = me + 1;
        } else {
            rest = me;
        }
        if (rest >= end && me != ms)
            break;
    }
    // A subject that nothing matched comes back unchanged.
    if (rest < end && !append(rest, static_cast<size_t>(end - rest))) {
        str_copy_bounded(out, result.c_str(), line_max);
        return error(136);
    }
    str_copy_bounded(out, result.c_str(), line_max);
    return 0;
}

int ext_fn_regexsubexp(char *out)
{
    if (kept.prog == nullptr || !kept.have_subject) {
        out_class = OUT_ERROR;
        out_text("a regular expression match function must be ");
        out_text("executed prior to retrieving a subexpression");
        out_newline();
        return err_required("regex");
    }
    int n = -1;
    if (text_to_int(tok_get(&cmd_tok, tok_delims), &n) != 0)
        return error(198);
    if (n < 0 || n > REGEX_SUBEXP_MAX || kept.prog->match_start[n] == nullptr ||
        kept.prog->match_end[n] == nullptr) {
        out_class = OUT_ERROR;
        out_text("subexpression ");
        out_text("out of range");
        out_newline();
        return numlist_error(125, 1);
    }
    const char *s = kept.prog->match_start[n];
    const std::string text(s, static_cast<size_t>(kept.prog->match_end[n] - s));
    str_copy_bounded(out, text.c_str(), line_max);
    return 0;
}
