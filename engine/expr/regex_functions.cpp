// Regular-expression functions of expressions: the byte family (regexm,
// regexr, regexs) over the engine's own matcher, and the Unicode family
// (ustrregexm, ustrregexrf, ustrregexra, ustrregexs) over the ICU matcher of
// the Unicode text layer.
//
// Each family keeps one process-wide state: the last compiled pattern,
// reused while the pattern text is unchanged, and what the last match
// left for the subexpression function. The byte family reads subjects and
// patterns as C texts (binary data stops at its first NUL).
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/expr/opcodes.h"
#include "engine/expr/string_family.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/syntax/regex.h"
#include "engine/system/unicode_text.h"

namespace {

constexpr size_t kWorkMax = 1100000;      // bytes of a regexr subject
constexpr size_t kWorkKeepWhole = 1099999;
constexpr double kGroupMax = 10;          // regexs(n): n from 0 to 9 (10 is out)

struct ByteRegexState {
    RegexProg *prog = nullptr;
    std::string pattern;
    std::string subject;  // the match slots point into it
    bool have_subject = false;
    std::string work;
    std::string out;
};

ByteRegexState &byte_state() {
    static ByteRegexState st;
    return st;
}

std::string_view c_text(const StrValue *v) {
    std::string_view s = strfn_view(v);
    return s.substr(0, std::min(s.size(), s.find('\0')));
}

// Reuses the program while the pattern text is the same; a pattern that
// does not compile has printed its message and drops the remembered text.
RegexProg *compiled(std::string_view pattern) {
    ByteRegexState &st = byte_state();
    if (st.prog != nullptr && st.pattern == pattern) return st.prog;
    regex_free(st.prog);
    st.prog = nullptr;
    st.have_subject = false;
    st.pattern.assign(pattern);
    st.prog = regex_compile(st.pattern.c_str());
    if (st.prog == nullptr) st.pattern.clear();
    return st.prog;
}

double regex_match(std::string_view s, std::string_view pattern) {
    RegexProg *prog = compiled(pattern);
    if (prog == nullptr) return 0;
    ByteRegexState &st = byte_state();
    st.subject.assign(s);
    st.have_subject = true;
    return regex_exec(prog, st.subject.c_str());
}

const std::string &regex_replace(std::string_view s, std::string_view pattern, std::string_view rep) {
    ByteRegexState &st = byte_state();
    st.work.assign(s.substr(0, s.size() <= kWorkKeepWhole ? s.size() : kWorkMax));
    RegexProg *prog = compiled(pattern);
    st.have_subject = false;
    if (prog == nullptr || !regex_exec(prog, st.work.c_str())) return st.work;
    // Only the first match is replaced and rep is taken as it is.
    size_t a = static_cast<size_t>(prog->match_start[0] - st.work.c_str());
    size_t b = static_cast<size_t>(prog->match_end[0] - st.work.c_str());
    st.out.assign(st.work, 0, a);
    st.out.append(rep);
    st.out.append(st.work, b, std::string::npos);
    st.work.swap(st.out);
    return st.work;
}

void print_range_error() {
    const OutputStateGuard saved;
    numlist_error(125, 1);
}

// The text of subexpression n of the last regexm; messages for the rest.
std::string_view regex_group(double x) {
    ByteRegexState &st = byte_state();
    if (std::isnan(x) || strfn_missing(x) || x < 0 || std::trunc(x) > kGroupMax) {
        print_range_error();
        return {};
    }
    int n = static_cast<int>(std::trunc(x));
    if (st.prog == nullptr || !st.have_subject) {
        const OutputStateGuard saved;
        out_error("a regular expression match function must be ");
        out_error("executed prior to retrieving a subexpression\n");
        err_required("regexm");
        return {};
    }
    if (n >= REGEX_SLOTS || st.prog->match_start[n] == nullptr || st.prog->match_end[n] == nullptr) {
        print_range_error();
        return {};
    }
    return {st.prog->match_start[n], static_cast<size_t>(st.prog->match_end[n] - st.prog->match_start[n])};
}

// A missing noc counts as nonzero.
bool nocase_of(double x) { return x != 0; }

}  // namespace

bool regexfn_has(int op) {
    switch (op) {
    case EXOP_FN_regex: case EXOP_FN_regexr: case EXOP_FN_regexs:
    case EXOP_USTRREGEXM_2: case EXOP_USTRREGEXM_3: case EXOP_USTRREGEXRF_3: case EXOP_USTRREGEXRF_4:
    case EXOP_USTRREGEXRA_3: case EXOP_USTRREGEXRA_4: case EXOP_USTRREGEXS:
        return true;
    default:
        return false;
    }
}

void regexfn_step(ExprFrame &f, int op, int &) {
    int ns = 0, nn = 0;
    switch (op) {
    case EXOP_FN_regex: case EXOP_USTRREGEXM_2: ns = 2; break;
    case EXOP_USTRREGEXM_3: ns = 2; nn = 1; break;
    case EXOP_FN_regexr: case EXOP_USTRREGEXRF_3: case EXOP_USTRREGEXRA_3: ns = 3; break;
    case EXOP_USTRREGEXRF_4: case EXOP_USTRREGEXRA_4: ns = 3; nn = 1; break;
    default: nn = 1; break;  // regexs, ustrregexs
    }
    if (!f.need_str(ns) || !f.need(nn)) return;
    StrValue *s[3] = {};
    for (int i = 0; i < ns; ++i) s[i] = strfn_pop(f);
    double x = nn ? f.num[--f.nn] : 0;
    auto release = [&] {
        for (int i = 0; i < ns; ++i) strtemp_free(s[i]);
    };
    std::string text;
    StrValue *r = nullptr;
    double num = 0;
    bool numeric = false;
    switch (op) {
    case EXOP_FN_regex:
        numeric = true;
        num = regex_match(c_text(s[0]), c_text(s[1]));
        break;
    case EXOP_FN_regexr:
        r = strfn_make(STRVAL_KIND_TEXT, regex_replace(c_text(s[0]), c_text(s[1]), c_text(s[2])));
        break;
    case EXOP_FN_regexs:
        r = strfn_make(STRVAL_KIND_TEXT, regex_group(x));
        break;
    case EXOP_USTRREGEXM_2:
    case EXOP_USTRREGEXM_3:
        numeric = true;
        num = utext_regex_match(strfn_view(s[0]), strfn_view(s[1]), op == EXOP_USTRREGEXM_3 && nocase_of(x));
        break;
    case EXOP_USTRREGEXRF_3:
    case EXOP_USTRREGEXRF_4:
    case EXOP_USTRREGEXRA_3:
    case EXOP_USTRREGEXRA_4: {
        bool all = op == EXOP_USTRREGEXRA_3 || op == EXOP_USTRREGEXRA_4;
        bool nocase = nn == 1 && nocase_of(x);
        int kind = strval_kind(s[0]);
        if (utext_regex_replace(text, strfn_view(s[0]), strfn_view(s[1]), strfn_view(s[2]), nocase, all) != 0)
            text.clear();
        r = kind == STRVAL_KIND_BINARY ? strfn_make(kind, text) : strfn_make_auto(text);
        break;
    }
    default: {
        double n = std::trunc(x);
        if (strfn_missing(x) || n < 0 || n > 2147483647.0 || utext_regex_group(text, static_cast<int>(n)) != 0)
            text.clear();
        r = strfn_make_auto(text);
        break;
    }
    }
    release();
    if (numeric)
        f.push(num);
    else
        f.push_str(r);
}
