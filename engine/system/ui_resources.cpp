#include "engine/interp/str_copy.h"
#include "engine/system/ui_resources.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include "engine/data/file_services.h"
#include "engine/system/cvalues.h"

bool ui_menu_mnemonics = false;

namespace {

constexpr const char *kSuffix = ".resource";
constexpr const char *kPrefixes[] = {"dlg_", "menu_", "ui_core_", "ui_ex_"};
constexpr int kScanNameLen = 256;
constexpr int kScanNamesMax = 1024;

using KeyMap = std::map<std::string, std::string>;
std::map<std::string, KeyMap> g_cache;
std::set<std::string> g_languages = {"default"};
std::set<std::string>::const_iterator g_lang_cursor = g_languages.cbegin();
bool g_scanned = false;
int g_scan_result = 0;

bool g_locale_known = false;
std::string g_locale, g_language, g_country;

std::string cut(const std::string &s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

void locale_parts()
{
    char buf[UI_LOCALE_MAX + 1];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = uloc_getLanguage(g_locale.c_str(), buf, sizeof buf, &err);
    g_language = U_SUCCESS(err) && n > 0 ? cut(buf, UI_LOCALE_MAX) : "en";
    err = U_ZERO_ERROR;
    n = uloc_getCountry(g_locale.c_str(), buf, sizeof buf, &err);
    g_country = U_SUCCESS(err) && n > 0 ? cut(buf, UI_LOCALE_MAX) : "US";
}

void ensure_locale()
{
    if (g_locale_known) return;
    char pref[UI_LOCALE_MAX + 1];
    locale_ui_pref_get(pref, sizeof pref);
    g_locale = pref[0] ? pref : cut(uloc_getDefault(), UI_LOCALE_MAX);
    locale_parts();
    g_locale_known = true;
}

// One value with its escapes: \t \r \n \\; any other escaped character is
// kept, and a backslash at the end is dropped.
std::string unescape(const std::string &v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        if (++i >= v.size()) break;
        switch (v[i]) {
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: out += v[i]; break;
        }
    }
    return out;
}

// Keys already in the map are kept: files are read most specific first, and
// within a file the first definition counts.
void parse_file(const char *path, KeyMap &map)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#') continue;
        size_t k = line.find_first_of(" =", p);
        std::string key = line.substr(p, k == std::string::npos ? std::string::npos : k - p);
        if (key.empty()) continue;
        std::string value;
        if (k != std::string::npos) {
            size_t v = line.find_first_not_of(" =", k);
            if (v != std::string::npos) value = line.substr(v);
        }
        map.emplace(key, unescape(value));
    }
}

const KeyMap *domain_map(const char *domain, UiFileExists exists)
{
    auto it = g_cache.find(domain);
    if (it != g_cache.end()) return &it->second;
    const std::string names[] = {
        std::string(domain) + "_" + g_language + "_" + g_country + kSuffix,
        std::string(domain) + "_" + g_language + kSuffix,
        std::string(domain) + kSuffix,
    };
    KeyMap map;
    bool any = false;
    for (const std::string &name : names) {
        std::vector<char> buf(PATH_SERVICE_BUF);
        std::snprintf(buf.data(), buf.size(), "%s", name.c_str());
        if (!exists || !exists(buf.data())) continue;
        any = true;
        parse_file(buf.data(), map);
    }
    if (!any) return nullptr;
    return &g_cache.emplace(domain, std::move(map)).first->second;
}

// Buffers of one slot operation: each slot lives to the end of the program;
// a static buffer stands in when memory runs out.
struct SlotTable {
    int size;
    std::vector<std::unique_ptr<char[]>> slots;
    char *fallback;
    char *get(int slot)
    {
        if (slot < 0) return fallback;
        if (static_cast<size_t>(slot) >= slots.size()) slots.resize(static_cast<size_t>(slot) + 1);
        if (!slots[slot]) {
            slots[slot].reset(new (std::nothrow) char[size]);
            if (!slots[slot]) return fallback;
            slots[slot][0] = '\0';
        }
        return slots[slot].get();
    }
};

char g_static_ex[UI_TEXT_EX_SIZE], g_static_msg[UI_TEXT_EX_SIZE];
char g_static_core[UI_TEXT_CORE_SIZE], g_static_menu[UI_TEXT_CORE_SIZE];
SlotTable g_slots_ex{UI_TEXT_EX_SIZE, {}, g_static_ex};
SlotTable g_slots_msg{UI_TEXT_EX_SIZE, {}, g_static_msg};
SlotTable g_slots_core{UI_TEXT_CORE_SIZE, {}, g_static_core};
SlotTable g_slots_menu{UI_TEXT_CORE_SIZE, {}, g_static_menu};

// One printf conversion with its argument taken from ap.
bool format_one(const std::string &conv, va_list *ap, std::string &out)
{
    size_t i = 1;
    while (i < conv.size() && std::strchr("-+ #0123456789.", conv[i])) i++;
    int longs = 0;
    bool size_t_arg = false;
    while (i < conv.size() && std::strchr("hlzjt", conv[i])) {
        if (conv[i] == 'l') longs++;
        if (conv[i] == 'z' || conv[i] == 'j' || conv[i] == 't') size_t_arg = true;
        i++;
    }
    if (i >= conv.size()) return false;
    char c = conv[i];
    std::string one = conv.substr(0, i + 1);
    std::vector<char> buf(UI_MSG_PART_MAX + 1);
    int n = 0;
    if (std::strchr("di", c)) {
        if (longs >= 2 || size_t_arg) n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, long long));
        else if (longs == 1) n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, long));
        else n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, int));
    } else if (std::strchr("uxXoc", c)) {
        if (longs >= 2 || size_t_arg) n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, unsigned long long));
        else if (longs == 1) n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, unsigned long));
        else n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, unsigned));
    } else if (std::strchr("feEgGaA", c)) {
        n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, double));
    } else if (c == 's') {
        const char *s = va_arg(*ap, const char *);
        n = std::snprintf(buf.data(), buf.size(), one.c_str(), s ? s : "");
    } else if (c == 'p') {
        n = std::snprintf(buf.data(), buf.size(), one.c_str(), va_arg(*ap, void *));
    } else {
        return false;
    }
    if (n < 0) return false;
    out.assign(buf.data());
    return true;
}

// An argument as ICU takes it: a 64-bit integer, a double, or text.
icu::Formattable typed(const std::string &a)
{
    if (!a.empty()) {
        const char *s = a.c_str();
        char *end = nullptr;
        size_t d = (s[0] == '+' || s[0] == '-') ? 1 : 0;
        if (d < a.size() && a.find_first_not_of("0123456789", d) == std::string::npos) {
            errno = 0;
            long long v = std::strtoll(s, &end, 10);
            if (errno == 0 && *end == '\0') return icu::Formattable(static_cast<int64_t>(v));
        }
        if (!std::isspace(static_cast<unsigned char>(s[0]))) {
            errno = 0;
            double x = std::strtod(s, &end);
            if (end != s && *end == '\0' && errno == 0) return icu::Formattable(x);
        }
    }
    return icu::Formattable(icu::UnicodeString::fromUTF8(a));
}

}  // namespace

bool ui_file_on_adopath(char *name) { return adopath_resolve(name) != 0; }

char *load_ui_resources(const char *domain, const char *key, char *out, int size,
                        UiFileExists exists)
{
    if (!key) return nullptr;
    str_copy_bounded(out, key, size);
    ensure_locale();
    const KeyMap *map = domain ? domain_map(domain, exists) : nullptr;
    if (!map) return out;
    auto it = map->find(key);
    if (it != map->end()) str_copy_bounded(out, it->second.c_str(), size);
    return out;
}

char *ui_text(const char *domain, const char *key, char *out, int size, UiFileExists exists)
{
    char *r = load_ui_resources(domain, key, out, size, exists);
    ui_resources_locate();
    return r;
}

char *ui_text_ex(int slot, const char *key)
{
    char *buf = g_slots_ex.get(slot);
    return ui_text("ui_ex", key, buf, UI_TEXT_EX_SIZE, ui_file_on_adopath);
}

char *ui_text_core(int slot, const char *key)
{
    char *buf = g_slots_core.get(slot);
    return ui_text("ui_core", key, buf, UI_TEXT_CORE_SIZE, ui_file_on_adopath);
}

char *ui_text_menu(int slot, const char *key)
{
    char *buf = g_slots_menu.get(slot);
    if (!ui_text("menu", key, buf, UI_TEXT_CORE_SIZE, ui_file_on_adopath) || !ui_menu_mnemonics)
        return key ? buf : nullptr;
    char *w = buf;
    for (const char *r = buf; *r; r++) {
        if (*r == '&' && r[1] == '&') {
            *w++ = '&';
            r++;
        } else if (*r == '&' && r[1]) {
            *w++ = '_';
        } else {
            *w++ = *r;
        }
    }
    *w = '\0';
    return buf;
}

char *ui_vmsg(char *out, int size, const char *domain, const char *key, const char *fmt,
              va_list ap)
{
    if (!out) {
        static char buf[UI_MSG_STATIC_SIZE];
        out = buf;
        size = std::min(size, UI_MSG_STATIC_SIZE);
    }
    if (!key || size <= 0) return nullptr;
    std::vector<char> pat(UI_MSG_PART_MAX + 1);
    load_ui_resources(domain, key, pat.data(), UI_MSG_PART_MAX + 1, ui_file_on_adopath);
    ui_resources_locate();

    std::vector<std::string> args;
    va_list cur;
    va_copy(cur, ap);
    bool any_conv = false;
    size_t total = 0;
    const std::string f = fmt ? fmt : "";
    size_t p = 0;
    while (p < f.size()) {
        size_t q = f.find(' ', p);
        std::string word = f.substr(p, q == std::string::npos ? std::string::npos : q - p);
        p = q == std::string::npos ? f.size() : q + 1;
        if (word.empty() || word[0] != '%') continue;
        any_conv = true;
        std::string a;
        if (!format_one(word, &cur, a)) {
            va_end(cur);
            return nullptr;
        }
        a = cut(a, UI_MSG_PART_MAX);
        total += a.size();
        if (total > UI_MSG_ARGS_MAX) break;
        args.push_back(a);
    }
    va_end(cur);
    if (!any_conv) {
        std::vector<char> whole(UI_MSG_PART_MAX + 1);
        va_list again;
        va_copy(again, ap);
        std::vsnprintf(whole.data(), whole.size(), f.c_str(), again);
        va_end(again);
        args.emplace_back(whole.data());
    }

    std::vector<icu::Formattable> fargs;
    for (const std::string &a : args) fargs.push_back(typed(a));
    UErrorCode err = U_ZERO_ERROR;
    icu::MessageFormat mf(icu::UnicodeString::fromUTF8(pat.data()),
                          icu::Locale(g_language.c_str(), g_country.c_str()), err);
    if (U_FAILURE(err)) return nullptr;
    icu::UnicodeString result;
    icu::FieldPosition pos(icu::FieldPosition::DONT_CARE);
    mf.format(fargs.data(), static_cast<int32_t>(fargs.size()), result, pos, err);
    if (U_FAILURE(err) || result.isBogus()) return nullptr;
    std::string utf8;
    result.toUTF8String(utf8);
    str_copy_bounded(out, utf8.c_str(), size);
    return out;
}

int ui_message_format(const char *pattern, char **args, int nargs, char *out, int outlen)
{
    if (!pattern || !out || outlen <= 0) return 1;
    std::vector<icu::Formattable> fargs;
    for (int i = 0; i < nargs; ++i) fargs.push_back(typed(args[i] ? args[i] : ""));
    UErrorCode err = U_ZERO_ERROR;
    icu::MessageFormat mf(icu::UnicodeString::fromUTF8(pattern),
                          icu::Locale(g_language.c_str(), g_country.c_str()), err);
    if (U_FAILURE(err)) return 1;
    icu::UnicodeString result;
    icu::FieldPosition pos(icu::FieldPosition::DONT_CARE);
    mf.format(fargs.data(), static_cast<int32_t>(fargs.size()), result, pos, err);
    if (U_FAILURE(err) || result.isBogus()) return 1;
    std::string utf8;
    result.toUTF8String(utf8);
    str_copy_bounded(out, utf8.c_str(), outlen);
    return 0;
}

char *ui_msg(char *out, int size, const char *domain, const char *key, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char *r = ui_vmsg(out, size, domain, key, fmt, ap);
    va_end(ap);
    return r;
}

char *ui_msg_ex(int slot, const char *key, const char *fmt, ...)
{
    char *buf = g_slots_msg.get(slot);
    va_list ap;
    va_start(ap, fmt);
    char *r = ui_vmsg(buf, UI_TEXT_EX_SIZE, "ui_ex", key, fmt, ap);
    va_end(ap);
    return r;
}

void ui_resource_register(const char *path)
{
    std::string name = path ? path : "";
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    std::string tag;
    for (const char *prefix : kPrefixes) {
        size_t at = name.find(prefix);
        if (at != std::string::npos) tag = name.substr(at + std::strlen(prefix));
    }
    if (tag.empty()) tag = "en";
    g_languages.insert(tag);
    g_lang_cursor = g_languages.cbegin();
}

int ui_resources_locate()
{
    if (g_scanned) return g_scan_result;
    g_scanned = true;
    std::vector<std::vector<char>> space(kScanNamesMax, std::vector<char>(kScanNameLen + 1));
    std::vector<char *> names;
    for (auto &s : space) names.push_back(s.data());
    int n = adopath_list_files(names.data(), kScanNameLen, kScanNamesMax, kSuffix);
    for (int i = 0; i < n; i++) ui_resource_register(names[i]);
    g_scan_result = n > 0 ? 1 : 0;
    return g_scan_result;
}

int ui_languages_count() { return static_cast<int>(g_languages.size()); }

void ui_languages_rewind() { g_lang_cursor = g_languages.cbegin(); }

char *ui_languages_next(char *out, int size)
{
    if (g_lang_cursor == g_languages.cend()) return nullptr;
    str_copy_bounded(out, (*g_lang_cursor++).c_str(), size);
    return out;
}

const char *ui_locale_string() { return g_locale.c_str(); }

const char *ui_language()
{
    ensure_locale();
    return g_language.c_str();
}

const char *ui_country()
{
    ensure_locale();
    return g_country.c_str();
}

void ui_locale_set(const char *locale)
{
    g_locale = cut(locale ? locale : "", UI_LOCALE_MAX);
    locale_parts();
    g_locale_known = true;
    g_cache.clear();
}

void ui_cache_drop(const char *domain)
{
    if (!domain || !*domain)
        g_cache.clear();
    else
        g_cache.erase(domain);
}
