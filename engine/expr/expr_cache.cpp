#include "engine/expr/expr_cache.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/number_text.h"
#include "engine/system/reference_paths.h"
#include "engine/system/settings.h"

namespace {

// Longer numbers keep their text in the key: 15 digits are exact in a double.
constexpr int SLOT_DIGITS_MAX = 15;
// Stands for a slotted number in a key; the text it replaces never has it.
constexpr char SLOT_MARK = '\x01';
// Mode, join and deferred flags and the version lead every key.
constexpr size_t KEY_PREFIX = 5;

struct VarCheck {
    int index;  // 1-based, as the code's operand
    std::string name;
};

struct Entry {
    std::vector<int16_t> code;
    std::vector<double> pool;       // the literal pool at keep time
    std::vector<int> pool_slot;     // its slotted number, or -1 for a fixed value
    std::vector<VarCheck> vars;
    uint8_t result_type = EXPR_RESULT_NUMERIC;
};

std::unordered_map<std::string, Entry> &table() {
    static std::unordered_map<std::string, Entry> t;
    return t;
}

// Counts the times the table started again empty: entries are only ever
// dropped all at once, so a found entry stands while this is unchanged.
uint32_t table_generation = 0;

// Character classes of the key scan, one table look-up per character.
constexpr uint8_t CH_WORD = 1;   // letters, digits, underscore
constexpr uint8_t CH_DIGIT = 2;
constexpr uint8_t CH_DOT = 4;
constexpr uint8_t CH_BAD = 8;    // text the cache does not take

struct CharClasses {
    uint8_t of[256] = {};
    constexpr CharClasses() {
        for (int c = 1; c < 256; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') of[c] = CH_WORD;
            if (c >= '0' && c <= '9') of[c] = CH_WORD | CH_DIGIT;
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '`' || c == '\'' || c == '$') of[c] = CH_BAD;
        }
        of[static_cast<unsigned char>('.')] = CH_DOT;
    }
};
constexpr CharClasses kClasses;

inline uint8_t class_of(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
bool is_digit(unsigned char c) { return kClasses.of[c] & CH_DIGIT; }

// A run of digits with at most one decimal point, short enough to be exact,
// and its value as the compiler reads it: whole numbers of at most 15
// digits are exact, so their digits give it directly.
bool slot_value(const char *b, const char *e, double *v) {
    int digits = 0, points = 0;
    uint64_t m = 0;
    for (const char *p = b; p < e; ++p) {
        if (*p == '.') {
            if (++points > 1) return false;
        } else if (is_digit(static_cast<unsigned char>(*p))) {
            m = m * 10 + static_cast<uint64_t>(*p - '0');
            ++digits;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > SLOT_DIGITS_MAX) return false;
    if (points == 0) {
        *v = static_cast<double>(m);
        return true;
    }
    char text[SLOT_DIGITS_MAX + 3];
    const size_t n = static_cast<size_t>(e - b);
    std::memcpy(text, b, n);
    text[n] = 0;
    return text_to_double(text, v, true) == 0;
}

// Numbers the cache leaves in the key as they are: a missing value (".",
// ".a" to ".z") or a plain or exponent form without a sign in it. Other
// forms that start with a digit (hexadecimal, factor-variable levels, a
// signed exponent the compiler reads across its sign) keep the expression
// out of the cache.
bool fixed_number(const char *b, const char *e) {
    if (e - b == 2 && b[0] == '.' && b[1] >= 'a' && b[1] <= 'z') return true;
    const char *p = b;
    while (p < e && (is_digit(static_cast<unsigned char>(*p)) || *p == '.')) ++p;
    if (p == e) return true;
    if (*p != 'e' && *p != 'E' && *p != 'd' && *p != 'D') return false;
    if (++p == e) return false;
    while (p < e && is_digit(static_cast<unsigned char>(*p))) ++p;
    return p == e;
}

// Writes the five leading bytes of a key; returns where the text goes.
char *key_prefix(char *out, int mode, bool join, bool deferred) {
    *out++ = static_cast<char>('0' + mode);
    *out++ = join ? 'j' : '-';
    *out++ = deferred ? 'd' : '-';
    const auto version = static_cast<uint16_t>(version_in_force);
    *out++ = static_cast<char>('0' + (version >> 8));
    *out++ = static_cast<char>('0' + (version & 0xFF));
    return out;
}

// The key of buf and its slotted numbers (read by the compiler's own
// routine); names, when asked for, collects the words that start with a
// letter or underscore. false when the text has characters the cache does
// not take (quotes, macro characters, controls, bytes above ASCII).
bool shape_of(const char *buf, int mode, bool join, bool deferred, std::string *key,
              std::vector<double> *values, std::vector<std::string> *names) {
    values->clear();
    // The key is written straight into the string's buffer: it is never
    // longer than the text and its five leading bytes.
    key->resize(std::strlen(buf) + KEY_PREFIX);
    char *out = key_prefix(key->data(), mode, join, deferred);
    // Expressions are short: the key is written a character at a time.
    const char *p = buf;
    while (*p) {
        const uint8_t cls = class_of(*p);
        if (cls == CH_WORD) {
            const char *q = p + 1;
            while (class_of(*q) & CH_WORD) ++q;
            if (names) names->emplace_back(p, q);
            while (p < q) *out++ = *p++;
            continue;
        }
        if (cls & (CH_DIGIT | CH_DOT)) {
            const char *q = p + 1;
            while (class_of(*q) & (CH_WORD | CH_DOT)) ++q;
            const bool after_word = p > buf && (class_of(p[-1]) & (CH_WORD | CH_DOT));
            double v = 0;
            if (!after_word && slot_value(p, q, &v)) {
                if (values->size() >= static_cast<size_t>(EXPR_NUM_LITERALS)) return false;
                values->push_back(v);
                *out++ = SLOT_MARK;
                p = q;
            } else if (!fixed_number(p, q)) {
                return false;
            } else {
                while (p < q) *out++ = *p++;
            }
            continue;
        }
        if (cls & CH_BAD) return false;
        *out++ = *p++;
    }
    key->resize(static_cast<size_t>(out - key->data()));
    return true;
}

bool numeric_var(int index) {
    if (cur_tables.nam == nullptr || cur_tables.typ == nullptr || index < 1 || index > cur_K)
        return false;
    const StorageType t = cur_tables.typ[index - 1];
    return !((t >= 1 && t <= ST_STR_MAX) || t == ST_STRL);
}

const char *var_name(int index) {
    return cur_tables.nam + static_cast<size_t>(index - 1) * DSA_NAME_SIZE;
}

// Operators on numbers and operand words whose code never depends on a
// literal's value.
bool plain_opcode(int op) {
    switch (op) {
    case EXOP_OR: case EXOP_AND: case EXOP_EQ: case EXOP_NE: case EXOP_GE: case EXOP_LE:
    case EXOP_LT: case EXOP_GT: case EXOP_ADD: case EXOP_SUB: case EXOP_MUL: case EXOP_POW:
    case EXOP_DIV: case EXOP_NOT: case EXOP_NEG: case EXOP_OBS_N: case EXOP_OBS_COUNT:
        return true;
    default:
        return false;
    }
}

bool cacheable_mode(int mode) { return mode == EXPR_NUMERIC || mode == EXPR_NUM_OR_STR; }

}  // namespace

namespace {

// Marks the keys of expression texts as read from the line, before the
// lexical pass, in place of the join flag.
constexpr char TEXT_KEY_MARK = 't';

void fill_program(const Entry &en, const std::vector<double> &values, ExprProgram *prog) {
    std::memcpy(prog->code, en.code.data(), en.code.size() * sizeof(int16_t));
    prog->last_code = static_cast<int32_t>(en.code.size()) - 1;
    prog->nnum = static_cast<int32_t>(en.pool.size());
    for (size_t i = 0; i < en.pool.size(); ++i)
        prog->num[i] = en.pool_slot[i] < 0 ? en.pool[i] : values[static_cast<size_t>(en.pool_slot[i])];
    prog->last_sum = -1;
    prog->has_matrix_ops = 0;
    prog->run_failed = 0;
    prog->is_if = 0;
    prog->result_type = en.result_type;
}

bool fetch_entry(const Entry &en, const std::vector<double> &values, ExprProgram *prog) {
    for (const VarCheck &v : en.vars)
        if (!numeric_var(v.index) || v.name != var_name(v.index)) return false;
    fill_program(en, values, prog);
    return true;
}

const Entry *find_entry(const std::string &key) {
    auto &t = table();
    auto it = t.find(key);
    return it == t.end() ? nullptr : &it->second;
}

bool fetch_key(const std::string &key, const std::vector<double> &values, ExprProgram *prog) {
    const Entry *en = find_entry(key);
    return en != nullptr && fetch_entry(*en, values, prog);
}

void keep_key(const std::string &key, const std::vector<double> &values,
              const std::vector<std::string> &names, const ExprProgram *prog) {
    if (prog->result_type != EXPR_RESULT_NUMERIC || prog->nstr != 0 || prog->last_sum >= 0 ||
        prog->has_matrix_ops || prog->last_code < 0)
        return;
    Entry en;
    std::vector<int> uses(static_cast<size_t>(prog->nnum), 0);
    for (int i = 0; i <= prog->last_code; ++i) {
        const int op = prog->code[i];
        if (op == EXOP_NUM_LITERAL || op == EXOP_NUMVAR) {
            if (i == prog->last_code) return;
            const int operand = prog->code[++i];
            if (op == EXOP_NUM_LITERAL) {
                if (operand < 0 || operand >= prog->nnum) return;
                ++uses[static_cast<size_t>(operand)];
            } else {
                if (!numeric_var(operand)) return;
                en.vars.push_back({operand, var_name(operand)});
            }
        } else if (!plain_opcode(op)) {
            return;
        }
    }
    // Each word must be a variable read in full (an abbreviation could mean
    // another variable once the dataset changes) or _n/_N.
    for (const std::string &w : names) {
        if (w == "_n" || w == "_N") continue;
        bool found = false;
        for (const VarCheck &v : en.vars) found = found || v.name == w;
        if (!found) return;
    }
    for (const VarCheck &v : en.vars) {
        bool named = false;
        for (const std::string &w : names) named = named || v.name == w;
        if (!named) return;
    }
    // Each slotted number must own exactly one pool entry used once, so
    // that putting another number there changes that operand alone.
    en.pool.assign(prog->num, prog->num + prog->nnum);
    en.pool_slot.assign(static_cast<size_t>(prog->nnum), -1);
    for (size_t k = 0; k < values.size(); ++k) {
        int at = -1;
        for (int i = 0; i < prog->nnum; ++i)
            if (std::memcmp(&prog->num[i], &values[k], sizeof(double)) == 0) at = i;
        if (at < 0 || uses[static_cast<size_t>(at)] != 1 || en.pool_slot[static_cast<size_t>(at)] >= 0)
            return;
        en.pool_slot[static_cast<size_t>(at)] = static_cast<int>(k);
    }
    en.code.assign(prog->code, prog->code + prog->last_code + 1);
    en.result_type = prog->result_type;
    auto &t = table();
    if (t.size() >= static_cast<size_t>(EXPRCACHE_ENTRIES_MAX)) {
        t.clear();
        ++table_generation;
    }
    t[key] = std::move(en);
}

// A line text the lexical pass copies as it stands apart from its blanks:
// numbers, blanks and operators alone. The pass decides on classes of
// characters, never on which digits a number has, so two texts that differ
// only in their numbers lex alike.
struct NumberChars {
    bool of[256] = {};
    constexpr NumberChars() {
        for (const char *p = "0123456789. +-*/^()<>=!&|~"; *p; ++p)
            of[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr NumberChars kNumberChars;

}  // namespace

bool exprcache_number_char(char c) { return kNumberChars.of[static_cast<unsigned char>(c)]; }

bool exprcache_number_text(const char *text) {
    for (const char *p = text; *p; ++p)
        if (!exprcache_number_char(*p)) return false;
    return true;
}

namespace {

bool is_plain_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// shape_of(text, mode, false, false) for a text of numbers, blanks and
// operators, in one pass that reads whole numbers as it copies them (the
// loop's `local s = 12 + 3` lines are all of this kind): the same key and
// values, and false as well where the text has any other character.
bool number_shape(const char *text, int mode, std::string *key, std::vector<double> *values) {
    values->clear();
    key->resize(std::strlen(text) + KEY_PREFIX);
    char *out = key_prefix(key->data(), mode, false, false);
    const char *p = text;
    while (const char c = *p) {
        if (is_plain_digit(c) || c == '.') {
            uint64_t m = 0;
            const char *q = p;
            for (; is_plain_digit(*q); ++q) m = m * 10 + static_cast<uint64_t>(*q - '0');
            const auto digits = q - p;
            double v = 0;
            bool slotted = false;
            if (*q != '.' && digits > 0 && digits <= SLOT_DIGITS_MAX) {
                v = static_cast<double>(m);
                slotted = true;
            } else {
                // A run with a point: shape_of's own reading of it.
                while (is_plain_digit(*q) || *q == '.') ++q;
                slotted = slot_value(p, q, &v);
                if (!slotted && !fixed_number(p, q)) return false;
            }
            if (slotted) {
                if (values->size() >= static_cast<size_t>(EXPR_NUM_LITERALS)) return false;
                values->push_back(v);
                *out++ = SLOT_MARK;
                p = q;
            } else {
                while (p < q) *out++ = *p++;
            }
            continue;
        }
        if (!kNumberChars.of[static_cast<unsigned char>(c)]) return false;
        *out++ = *p++;
    }
    key->resize(static_cast<size_t>(out - key->data()));
    return true;
}

}  // namespace

bool exprcache_fetch(const char *buf, int mode, bool join, bool deferred, ExprProgram *prog) {
    if (reference_paths_on() || !cacheable_mode(mode)) return false;
    static std::string key;
    static std::vector<double> values;
    if (!shape_of(buf, mode, join, deferred, &key, &values, nullptr)) return false;
    return fetch_key(key, values, prog);
}

void exprcache_keep(const char *buf, int mode, bool join, bool deferred, const ExprProgram *prog) {
    if (reference_paths_on() || !cacheable_mode(mode)) return;
    std::string key;
    std::vector<double> values;
    std::vector<std::string> names;
    if (!shape_of(buf, mode, join, deferred, &key, &values, &names)) return;
    keep_key(key, values, names, prog);
}

bool exprcache_fetch_text(const char *text, int mode, ExprProgram *prog) {
    if (reference_paths_on() || !cacheable_mode(mode)) return false;
    static std::string key;
    static std::vector<double> values;
    if (!number_shape(text, mode, &key, &values)) return false;
    key[1] = TEXT_KEY_MARK;
    return fetch_key(key, values, prog);
}

void exprcache_keep_text(const char *text, int mode, const ExprProgram *prog) {
    if (reference_paths_on() || !cacheable_mode(mode) || !exprcache_number_text(text)) return;
    std::string key;
    std::vector<double> values;
    std::vector<std::string> names;
    if (!shape_of(text, mode, false, false, &key, &values, &names)) return;
    key[1] = TEXT_KEY_MARK;
    keep_key(key, values, names, prog);
}

bool exprcache_text_shape(const char *text, int mode, ExprShape *shape) {
    shape->entry = nullptr;
    if (reference_paths_on() || !cacheable_mode(mode)) return false;
    if (!number_shape(text, mode, &shape->key, &shape->values)) return false;
    shape->key[1] = TEXT_KEY_MARK;
    return true;
}

namespace {

// The shape's entry, looked up again only when the table started anew.
const Entry *shape_entry(ExprShape *shape) {
    if (shape->entry == nullptr || shape->generation != table_generation) {
        shape->entry = find_entry(shape->key);
        shape->generation = table_generation;
    }
    return static_cast<const Entry *>(shape->entry);
}

}  // namespace

bool exprcache_fetch_shape(ExprShape *shape, ExprProgram *prog) {
    if (reference_paths_on()) return false;
    const Entry *en = shape_entry(shape);
    return en != nullptr && fetch_entry(*en, shape->values, prog);
}

bool exprcache_straight_value(ExprShape *shape, double *out) {
    if (reference_paths_on()) return false;
    const Entry *en = shape_entry(shape);
    if (en == nullptr || !en->vars.empty() || en->result_type != EXPR_RESULT_NUMERIC ||
        en->code.empty())
        return false;
    // As fill_program lays the literals out; longer pools are left to a run.
    constexpr size_t STRAIGHT_LITERALS = 16;
    const size_t n = en->pool.size();
    if (n > STRAIGHT_LITERALS) return false;
    double num[STRAIGHT_LITERALS];
    for (size_t i = 0; i < n; ++i)
        num[i] = en->pool_slot[i] < 0 ? en->pool[i] : shape->values[static_cast<size_t>(en->pool_slot[i])];
    return expr_straight_value(en->code.data(), static_cast<int>(en->code.size()) - 1, num,
                               static_cast<int>(n), out);
}
