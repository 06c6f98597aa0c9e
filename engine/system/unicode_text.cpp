#include "engine/system/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uversion.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstdio>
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

struct CollatorCache {
    std::unique_ptr<icu::Collator> coll;
    std::string locale;
    bool defaults = false;
};

CollatorCache &collator_cache() {
    static CollatorCache cache;
    return cache;
}

icu::Collator *collator_for(const char *name, const int *attrs) {
    char setting[LOCALE_FUNCTIONS_MAX + 1];
    if (name == nullptr || *name == '\0') name = locale_functions_get(setting);
    CollatorCache &c = collator_cache();
    if (!c.coll || c.locale != name || !c.defaults) {
        c.coll.reset();
        icu::Locale loc;
        if (!make_locale(loc, name)) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        c.coll.reset(icu::Collator::createInstance(loc, status));
        if (U_FAILURE(status)) c.coll.reset();
        if (!c.coll) return nullptr;
        c.locale = name;
        c.defaults = true;
    }
    if (attrs == nullptr) return c.coll.get();
    c.defaults = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator *coll = c.coll.get();
    auto set = [&](UColAttribute a, int v, UColAttributeValue on, UColAttributeValue other) {
        if (v != -1) coll->setAttribute(a, v == 1 ? on : other, status);
    };
    if (attrs[0] != -1) {
        UColAttributeValue strength = attrs[0] == 1   ? UCOL_PRIMARY
                                      : attrs[0] == 2 ? UCOL_SECONDARY
                                      : attrs[0] == 4 ? UCOL_QUATERNARY
                                      : attrs[0] == 5 ? UCOL_IDENTICAL
                                                      : UCOL_TERTIARY;
        coll->setAttribute(UCOL_STRENGTH, strength, status);
    }
    if (attrs[1] != -1)
        coll->setAttribute(UCOL_CASE_FIRST,
                           attrs[1] == 1 ? UCOL_UPPER_FIRST : attrs[1] == 2 ? UCOL_LOWER_FIRST : UCOL_OFF, status);
    set(UCOL_CASE_LEVEL, attrs[2], UCOL_ON, UCOL_OFF);
    set(UCOL_NORMALIZATION_MODE, attrs[3], UCOL_ON, UCOL_OFF);
    set(UCOL_NUMERIC_COLLATION, attrs[4], UCOL_ON, UCOL_OFF);
    set(UCOL_ALTERNATE_HANDLING, attrs[5], UCOL_SHIFTED, UCOL_NON_IGNORABLE);
    set(UCOL_FRENCH_COLLATION, attrs[6], UCOL_ON, UCOL_OFF);
    return U_SUCCESS(status) ? coll : nullptr;
}

// Writes a character the encoding lacks as \uhhhh or \Uhhhhhhhh in lower
// case hexadecimal.
void escape_c_lower(const void *, UConverterFromUnicodeArgs *args, const UChar *, int32_t, UChar32 cp,
                    UConverterCallbackReason reason, UErrorCode *err) {
    if (reason > UCNV_IRREGULAR) return;
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, cp > 0xFFFF ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(cp));
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, buf, n, 0, err);
}

// One converter, kept while the encoding name is the same.
struct ConverterCache {
    UConverter *conv = nullptr;
    std::string name;
    ~ConverterCache() {
        if (conv) ucnv_close(conv);
    }
};

UConverter *converter_for(const char *encoding) {
    static ConverterCache cache;
    if (cache.conv && cache.name == encoding) {
        ucnv_reset(cache.conv);
        return cache.conv;
    }
    if (cache.conv) ucnv_close(cache.conv);
    cache.conv = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UConverter *c = ucnv_open(encoding, &status);
    if (U_FAILURE(status) || c == nullptr) return nullptr;
    cache.conv = c;
    cache.name = encoding;
    return c;
}

}  // namespace

int utext_compare(std::string_view a, std::string_view b, const char *locale, const int *attrs) {
    icu::Collator *coll = collator_for(locale, attrs);
    if (coll == nullptr) return UTEXT_COMPARE_FAILED;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = coll->compare(from_utf8(a), from_utf8(b), status);
    if (U_FAILURE(status)) return UTEXT_COMPARE_FAILED;
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int utext_sortkey(std::string &out, std::string_view s, const char *locale, const int *attrs) {
    out.clear();
    icu::Collator *coll = collator_for(locale, attrs);
    if (coll == nullptr) return -1;
    icu::UnicodeString u = from_utf8(s);
    int32_t n = coll->getSortKey(u, nullptr, 0);
    if (n <= 0 || n == INT32_MAX) return -1;
    out.resize(static_cast<size_t>(n));
    coll->getSortKey(u, reinterpret_cast<uint8_t *>(out.data()), n);
    if (!out.empty() && out.back() == '\0') out.pop_back();
    return 0;
}

int utext_collator_version(std::string &out, const char *locale) {
    out.clear();
    icu::Collator *coll = collator_for(locale, nullptr);
    if (coll == nullptr) return -1;
    UVersionInfo v;
    coll->getVersion(v);
    char buf[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(v, buf);
    out = buf;
    return 0;
}

int utext_collator_locale(std::string &out, const char *locale, int type) {
    out.clear();
    icu::Collator *coll = collator_for(locale, nullptr);
    if (coll == nullptr) return -1;
    ULocDataLocaleType t = type == 1 ? ULOC_VALID_LOCALE : type == 2 ? ULOC_ACTUAL_LOCALE : ULOC_REQUESTED_LOCALE;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale l = coll->getLocale(t, status);
    if (U_FAILURE(status) || l.isBogus()) return -1;
    out = l.getName();
    return 0;
}

int utext_wordbreak_locale(std::string &out, const char *locale, int type) {
    out.clear();
    if (type != 1 && type != 2) return -1;
    icu::Locale loc;
    if (!make_locale(loc, locale)) return -1;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(loc, status));
    if (U_FAILURE(status) || !it) return -1;
    icu::Locale l = it->getLocale(type == 1 ? ULOC_VALID_LOCALE : ULOC_ACTUAL_LOCALE, status);
    if (U_FAILURE(status) || l.isBogus()) return -1;
    out = l.getName();
    return 0;
}

int utext_convert_to(std::string &out, std::string_view utf8, const char *encoding, int mode) {
    out.clear();
    UConverter *c = converter_for(encoding);
    if (c == nullptr) return -1;
    UErrorCode status = U_ZERO_ERROR;
    if (mode == 2)
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
    else if (mode == 3)
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    else if (mode == 4)
        ucnv_setFromUCallBack(c, escape_c_lower, nullptr, nullptr, nullptr, &status);
    else
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return -1;
    icu::UnicodeString u = from_utf8(utf8);
    int32_t n = u.extract(nullptr, 0, c, status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return -1;
    status = U_ZERO_ERROR;
    ucnv_reset(c);
    out.resize(static_cast<size_t>(n) + 1);
    n = u.extract(out.data(), n + 1, c, status);
    if (U_FAILURE(status)) {
        out.clear();
        return -1;
    }
    out.resize(static_cast<size_t>(n));
    return 0;
}

int utext_convert_from(std::string &out, std::string_view bytes, const char *encoding, int mode) {
    out.clear();
    UConverter *c = converter_for(encoding);
    if (c == nullptr) return -1;
    UErrorCode status = U_ZERO_ERROR;
    if (mode == 2)
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
    else if (mode == 3)
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    else if (mode == 4)
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_ESCAPE, nullptr, nullptr, nullptr, &status);
    else
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return -1;
    icu::UnicodeString u(bytes.data(), static_cast<int32_t>(bytes.size()), c, status);
    if (U_FAILURE(status) || u.isBogus()) return -1;
    to_utf8(out, u);
    return 0;
}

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
