// Name, code and byte-view functions of expressions: strtoname, soundex,
// soundex_nara, tobytes, printablebytes, isascii, _stristext, _strisbinary.
// Byte-oriented; results are short texts.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/expr/opcodes.h"
#include "engine/expr/string_family.h"
#include "engine/system/utf8.h"

namespace {

constexpr size_t kReadMax = 2047;      // bytes of the argument read
constexpr size_t kNameMax = 32;        // bytes of a name
constexpr size_t kSoundexLen = 4;
constexpr size_t kToBytesInput = 200;  // bytes tobytes shows
constexpr size_t kPrintableOut = 2043; // characters printablebytes writes freely
constexpr char kNameSpecials[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|. ";

std::string_view c_prefix(std::string_view v) {
    v = v.substr(0, std::min(v.size(), kReadMax));
    return v.substr(0, std::min(v.size(), v.find('\0')));
}

std::string to_name(std::string_view v, bool prefix) {
    std::string out(c_prefix(v));
    if (out.size() > kNameMax) out.resize(kNameMax);
    if (out.empty()) return out;
    if (prefix && out[0] >= '0' && out[0] <= '9') {
        out.insert(out.begin(), '_');
        if (out.size() > kNameMax) out.resize(kNameMax);
    }
    for (char &c : out)
        if (std::strchr(kNameSpecials, c) != nullptr) c = '_';
    return out;
}

int soundex_code(unsigned char c) {
    static const char kCodes[] = "01230120022455012623010202";  // A..Z
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    return kCodes[c - 'A'] - '0';
}

// nara: H and W leave the previous code as it is.
std::string soundex(std::string_view v, bool nara) {
    std::string out;
    int prev = -1;
    for (unsigned char c : c_prefix(v)) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter) continue;
        int code = soundex_code(c);
        if (out.empty()) {
            out += static_cast<char>(c >= 'a' ? c - 32 : c);
            prev = code;
            continue;
        }
        unsigned char up = static_cast<unsigned char>(c >= 'a' ? c - 32 : c);
        if (nara && (up == 'H' || up == 'W')) continue;
        if (code == prev) continue;
        if (code != 0) out += static_cast<char>('0' + code);
        prev = code;
        if (out.size() >= kSoundexLen) break;
    }
    if (!out.empty()) out.resize(kSoundexLen, '0');
    return out;
}

std::string to_bytes(std::string_view v, bool hex) {
    std::string out;
    char buf[8];
    v = v.substr(0, std::min(v.size(), kToBytesInput));
    for (unsigned char c : v) {
        std::snprintf(buf, sizeof buf, hex ? "\\x%02x" : "\\d%03d", c);
        out += buf;
    }
    return out;
}

std::string printable(std::string_view v) {
    std::string out;
    char buf[8];
    auto piece = [&](unsigned char c) -> std::string {
        if (c >= 32 && c <= 127) return std::string(1, static_cast<char>(c));
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        return buf;
    };
    for (size_t i = 0; i < v.size(); ++i) {
        std::string p = piece(static_cast<unsigned char>(v[i]));
        if (out.size() + p.size() <= kPrintableOut) {
            out += p;
            continue;
        }
        // Near the end: the rest goes in whole if it fits the two spare
        // characters too, else ".." marks the cut.
        std::string rest;
        for (size_t j = i; j < v.size() && rest.size() <= 6; ++j) rest += piece(static_cast<unsigned char>(v[j]));
        if (out.size() + rest.size() <= kPrintableOut + 2)
            out += rest;
        else
            out += "..";
        break;
    }
    return out;
}

}  // namespace

bool namefn_has(int op) {
    switch (op) {
    case EXOP_STRTONAME_1: case EXOP_STRTONAME_2: case EXOP_FN_soundex: case EXOP_FN_soundex_nara:
    case EXOP_TOBYTES_1: case EXOP_TOBYTES_2: case EXOP_PRINTABLEBYTES: case EXOP_ISASCII:
    case EXOP_FN__stristext: case EXOP_FN__strisbinary:
        return true;
    default:
        return false;
    }
}

void namefn_step(ExprFrame &f, int op, int &) {
    bool with_n = op == EXOP_STRTONAME_2 || op == EXOP_TOBYTES_2;
    if (!f.need_str(1) || (with_n && !f.need(1))) return;
    StrValue *s = strfn_pop(f);
    double n = with_n ? f.num[--f.nn] : 0;
    std::string_view v = strfn_view(s);
    StrValue *r = nullptr;
    double x = 0;
    bool numeric = false;
    switch (op) {
    case EXOP_STRTONAME_1:
    case EXOP_STRTONAME_2:
        // A missing p counts as nonzero.
        r = strfn_make(STRVAL_KIND_TEXT, to_name(v, op == EXOP_STRTONAME_1 || n != 0));
        break;
    case EXOP_FN_soundex:
    case EXOP_FN_soundex_nara:
        r = strfn_make(STRVAL_KIND_TEXT, soundex(v, op == EXOP_FN_soundex_nara));
        break;
    case EXOP_TOBYTES_1:
    case EXOP_TOBYTES_2:
        r = strfn_make(STRVAL_KIND_TEXT, to_bytes(v, with_n && n != 0));
        break;
    case EXOP_PRINTABLEBYTES:
        r = strfn_make(STRVAL_KIND_TEXT, printable(v));
        break;
    case EXOP_ISASCII:
        numeric = true;
        x = v.empty() ? 1 : utf8_is_ascii(v.data(), static_cast<int>(v.size()));
        break;
    case EXOP_FN__stristext:
        numeric = true;
        x = strval_kind(s) == STRVAL_KIND_BINARY ? 0 : 1;
        break;
    default:
        numeric = true;
        x = strval_kind(s) == STRVAL_KIND_BINARY ? 1 : 0;
        break;
    }
    strtemp_free(s);
    if (numeric)
        f.push(x);
    else
        f.push_str(r);
}
