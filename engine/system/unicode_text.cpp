#include "engine/system/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>

#include "engine/system/settings.h"

namespace {

icu::UnicodeString from_utf8(std::string_view s) {
    // fromUTF8 replaces ill-formed sequences by U+FFFD.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

void to_utf8(std::string &out, const icu::UnicodeString &u) {
    out.clear();
    u.toUTF8String(out);
}

bool make_locale(icu::Locale &out, const char *name) {
    char setting[LOCALE_FUNCTIONS_MAX + 1];
    if (name == nullptr || *name == '\0') name = locale_functions_get(setting);
    out = icu::Locale::createCanonical(name);
    return !out.isBogus();
}

// The shared matcher and what it was built from.
struct RegexState {
    std::unique_ptr<icu::RegexMatcher> matcher;
    std::string pattern;
    bool nocase = false;
    icu::UnicodeString input;  // the matcher keeps a reference to it
    bool matched = false;
};

RegexState &regex_state() {
    static RegexState state;
    return state;
}

icu::RegexMatcher *matcher_for(std::string_view pattern, bool nocase) {
    RegexState &st = regex_state();
    if (st.matcher && st.pattern == pattern && st.nocase == nocase) return st.matcher.get();
    st.matcher.reset();
    st.matched = false;
    UErrorCode status = U_ZERO_ERROR;
    auto m = std::make_unique<icu::RegexMatcher>(from_utf8(pattern), nocase ? UREGEX_CASE_INSENSITIVE : 0, status);
    if (U_FAILURE(status)) return nullptr;
    st.matcher = std::move(m);
    st.pattern.assign(pattern);
    st.nocase = nocase;
    return st.matcher.get();
}

}  // namespace

int utext_to_utf16(std::u16string &out, std::string_view utf8) {
    icu::UnicodeString u = from_utf8(utf8);
    out.assign(reinterpret_cast<const char16_t *>(u.getBuffer()), static_cast<size_t>(u.length()));
    return 0;
}

int utext_to_utf8(std::string &out, std::u16string_view utf16) {
    icu::UnicodeString u(utf16.data(), static_cast<int32_t>(utf16.size()));
    to_utf8(out, u);
    return 0;
}

int utext_case(std::string &out, std::string_view s, char kind, const char *locale) {
    icu::Locale loc;
    if (!make_locale(loc, locale)) return -1;
    icu::UnicodeString u = from_utf8(s);
    if (kind == 'u') {
        u.toUpper(loc);
    } else if (kind == 'l') {
        u.toLower(loc);
    } else {
        UErrorCode status = U_ZERO_ERROR;
        // Without an iterator toTitle falls back on the default word
        // iteration; it does not take ownership of ours.
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createTitleInstance(loc, status));
        if (U_FAILURE(status)) it.reset();
        u.toTitle(it.get(), loc);
    }
    to_utf8(out, u);
    return 0;
}

int utext_normalize(std::string &out, std::string_view s, const char *form) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *n = nullptr;
    std::string_view f(form);
    if (f == "nfc")
        n = icu::Normalizer2::getNFCInstance(status);
    else if (f == "nfd")
        n = icu::Normalizer2::getNFDInstance(status);
    else if (f == "nfkc")
        n = icu::Normalizer2::getNFKCInstance(status);
    else if (f == "nfkd")
        n = icu::Normalizer2::getNFKDInstance(status);
    else if (f == "nfkcc")
        n = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (n == nullptr || U_FAILURE(status)) return -1;
    icu::UnicodeString r = n->normalize(from_utf8(s), status);
    if (U_FAILURE(status)) return -1;
    to_utf8(out, r);
    return 0;
}

int utext_unescape(std::string &out, std::string_view s) {
    icu::UnicodeString u = from_utf8(s).unescape();
    if (u.isBogus()) return -1;
    to_utf8(out, u);
    return 0;
}

int utext_words(std::vector<std::string> &out, std::string_view s, const char *locale) {
    out.clear();
    icu::Locale loc;
    if (!make_locale(loc, locale)) return -1;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(loc, status));
    if (U_FAILURE(status) || !it) return -1;
    icu::UnicodeString u = from_utf8(s);
    it->setText(u);
    std::string piece;
    for (int32_t a = it->first(), b = it->next(); b != icu::BreakIterator::DONE; a = b, b = it->next()) {
        icu::UnicodeString seg = u.tempSubStringBetween(a, b);
        seg.trim();
        if (seg.isEmpty()) continue;
        to_utf8(piece, seg);
        out.push_back(piece);
    }
    return 0;
}

int utext_regex_match(std::string_view s, std::string_view pattern, bool nocase) {
    icu::RegexMatcher *m = matcher_for(pattern, nocase);
    if (m == nullptr) return -1;
    RegexState &st = regex_state();
    st.input = from_utf8(s);
    m->reset(st.input);
    UErrorCode status = U_ZERO_ERROR;
    st.matched = m->find(status) && U_SUCCESS(status);
    return st.matched ? 1 : 0;
}

int utext_regex_replace(std::string &out, std::string_view s, std::string_view pattern,
                        std::string_view rep, bool nocase, bool all) {
    icu::RegexMatcher *m = matcher_for(pattern, nocase);
    if (m == nullptr) return -1;
    RegexState &st = regex_state();
    st.input = from_utf8(s);
    m->reset(st.input);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString r = all ? m->replaceAll(from_utf8(rep), status) : m->replaceFirst(from_utf8(rep), status);
    st.matched = false;
    if (U_FAILURE(status)) return -1;
    to_utf8(out, r);
    return 0;
}

int utext_regex_group(std::string &out, int n) {
    RegexState &st = regex_state();
    out.clear();
    if (!st.matcher || !st.matched || n < 0 || n > st.matcher->groupCount()) return -1;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString g = st.matcher->group(n, status);
    if (U_FAILURE(status)) return -1;
    to_utf8(out, g);
    return 0;
}
