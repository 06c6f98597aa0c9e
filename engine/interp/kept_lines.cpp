#include "engine/interp/kept_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/expr/expr_cache.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/builtin_cmds.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_cmd.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/macro_subst.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/block_cmd.h"
#include "engine/system/reference_paths.h"
#include "engine/system/settings.h"

namespace {

// Lines are kept by their position in the running body; a line of another
// body at the same position replaces the kept one.
constexpr int KEPT_SLOTS = 16;
// The quick `name' substitution needs this version; below it the general
// path runs.
constexpr int16_t KEPT_VERSION_MIN = 700;
constexpr auto KEPT_NAME_MAX = static_cast<size_t>(LOCAL_NAME_MAX_CHARS);
// Digits of a substituted value: the expression cache slots numbers this
// long, so the substituted text keeps the template's shape.
constexpr int VALUE_DIGITS_MAX = 15;

struct Segment {
    uint32_t from = 0;   // literal text of the raw line before the reference
    uint32_t len = 0;
    std::string key;     // the reference's macro key ("_name"); "" for the tail
    int slot = -1;       // its number in the expression's look-up
    bool target = false; // it reads the macro the line defines
    PoolMemo memo;       // the reference's look-up
};

struct KeptLine {
    std::string raw;          // the line as read, before substitution
    bool usable = false;      // false: known not to be of the kept form
    int16_t version = 0;
    bool windowed = false;
    std::string word;         // the command word as typed
    std::string key;          // the defined macro's key
    uint32_t define_at = 0;   // the "=", where the definition reads on
    uint32_t exp_at = 0;      // the expression text, after the "="
    std::vector<Segment> segments;
    ExprShape shape;          // the expression's look-up in the cache
    bool reads_target = false;  // a reference reads the defined macro
    DefinedDigits own;        // what the line's last definition stored
};

KeptLine kept[KEPT_SLOTS];

struct LoopValue {
    const char *key = nullptr;
    const char *stored = nullptr;
    size_t len = 0;
    double value = 0;
};
// Told by the loop; moved to the line about to run, which alone may use it.
LoopValue pending_value;
LoopValue line_value;

// A loop body's kept lines as the last full scan of it found them. Any
// command run the general way may change them, so each one ends the plan.
struct PassPlan {
    bool valid = false;
    int first_line = -1;
    std::vector<int> lines;
    int close_line = -1;
};
PassPlan pass_plan;

bool same_key(const char *a, const char *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

bool name_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool name_char(char c)
{
    return name_start(c) || (c >= '0' && c <= '9');
}

bool digit_or_point(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

int define_local(int mode);
KeptLine *running = nullptr;
// The defined macro's stored text, when a reference of the line read it.
const char *target_found = nullptr;

// The expression text of k with each reference as the digit d.
std::string text_with(const KeptLine &k, char d)
{
    std::string t;
    for (const Segment &p : k.segments) {
        t.append(k.raw, p.from, p.len);
        if (!p.key.empty())
            t += d;
    }
    return t.substr(k.exp_at);
}

// Reads k.raw as a kept line; false when it is not of the kept form.
bool build(KeptLine &k)
{
    const std::string &r = k.raw;
    size_t i = 0;
    while (i < r.size() && r[i] == ' ')
        ++i;
    size_t w = i;
    while (w < r.size() && r[w] >= 'a' && r[w] <= 'z')
        ++w;
    if (w == i || w >= r.size() || r[w] != ' ')
        return false;
    k.word = r.substr(i, w - i);
    const CmdRow *row = cmd_row_find(k.word.c_str(), false);
    if (!row || row->handler != macro_define_cmd || row->mode != 1)
        return false;
    i = w;
    while (i < r.size() && r[i] == ' ')
        ++i;
    size_t n = i;
    if (n >= r.size() || !name_start(r[n]))
        return false;
    while (n < r.size() && name_char(r[n]))
        ++n;
    if (n - i > KEPT_NAME_MAX)
        return false;
    k.key = "_" + r.substr(i, n - i);
    if (name_check(k.key.c_str(), false) != 0)
        return false;
    size_t e = n;
    while (e < r.size() && r[e] == ' ')
        ++e;
    if (e >= r.size() || r[e] != '=' || (e + 1 < r.size() && r[e + 1] == '='))
        return false;
    k.define_at = static_cast<uint32_t>(e);
    k.exp_at = static_cast<uint32_t>(e + 1);

    // The expression: literal runs and plain references, each reference
    // standing apart from any number so that its digits make a number of
    // their own.
    k.segments.clear();
    size_t from = 0;
    for (size_t p = e + 1; p < r.size();) {
        if (r[p] != '`') {
            // The arithmetic the short parse takes (no letters, so no
            // clause word can hide there).
            if (!exprcache_number_char(r[p]))
                return false;
            ++p;
            continue;
        }
        size_t q = p + 1;
        if (q >= r.size() || !name_start(r[q]))
            return false;
        while (q < r.size() && name_char(r[q]))
            ++q;
        if (q >= r.size() || r[q] != '\'' || q - (p + 1) > KEPT_NAME_MAX)
            return false;
        if (p > 0 && (digit_or_point(r[p - 1]) || r[p - 1] == '\''))
            return false;
        if (q + 1 < r.size() && (digit_or_point(r[q + 1]) || r[q + 1] == '`'))
            return false;
        Segment segment;
        segment.from = static_cast<uint32_t>(from);
        segment.len = static_cast<uint32_t>(p - from);
        segment.key = "_" + r.substr(p + 1, q - (p + 1));
        k.segments.push_back(segment);
        from = q + 1;
        p = from;
    }
    Segment tail;
    tail.from = static_cast<uint32_t>(from);
    tail.len = static_cast<uint32_t>(r.size() - from);
    k.segments.push_back(tail);

    // Two substitutions that differ only in the references' digits give
    // one key; the numbers that differ are the references' slots, in order.
    ExprShape two;
    if (!exprcache_text_shape(text_with(k, '1').c_str(), EXPR_NUM_OR_STR, &k.shape) ||
        !exprcache_text_shape(text_with(k, '2').c_str(), EXPR_NUM_OR_STR, &two) ||
        two.key != k.shape.key || two.values.size() != k.shape.values.size())
        return false;
    const std::vector<double> &ones = k.shape.values;
    size_t ref = 0;
    for (size_t s = 0; s < ones.size(); ++s) {
        if (ones[s] == two.values[s])
            continue;
        while (ref < k.segments.size() && k.segments[ref].key.empty())
            ++ref;
        if (ref >= k.segments.size() || ones[s] != 1 || two.values[s] != 2)
            return false;
        k.segments[ref++].slot = static_cast<int>(s);
    }
    k.reads_target = false;
    k.own.len = 0;
    for (Segment &p : k.segments) {
        if (!p.key.empty() && p.slot < 0)
            return false;
        p.target = p.key == k.key;
        k.reads_target = k.reads_target || p.target;
    }
    return true;
}

// A kept form made under the settings in force now.
bool stands(const KeptLine &k)
{
    return k.version == version_in_force && k.windowed == cmd_table_windowed;
}

KeptLine &slot_for(const char *line)
{
    KeptLine &k = kept[static_cast<unsigned>(program_line) % KEPT_SLOTS];
    // line_buf holds more than any line it held, so the compare may read
    // the kept line's length and its terminator.
    if (k.raw.size() >= static_cast<size_t>(line_buf_size) ||
        std::memcmp(k.raw.c_str(), line, k.raw.size() + 1) != 0 || !stands(k)) {
        k.raw = line;
        k.version = version_in_force;
        k.windowed = cmd_table_windowed;
        k.usable = build(k);
    }
    return k;
}

// A text of 1 to VALUE_DIGITS_MAX digits alone: its length and value;
// 0 for any other text.
size_t digits_value(const char *v, double *out)
{
    // A longer run wraps m, but is refused by its length.
    uint64_t m = 0;
    const char *q = v;
    for (unsigned d; (d = static_cast<unsigned>(*q - '0')) <= 9; ++q)
        m = m * 10 + d;
    const auto n = static_cast<size_t>(q - v);
    if (*q != '\0' || n == 0 || n > static_cast<size_t>(VALUE_DIGITS_MAX))
        return 0;
    *out = static_cast<double>(m);
    return n;
}

// The stored text v (a pool payload) is the digits the line last stored,
// whatever changed the macro since; its value is then theirs.
bool same_digits(const char *v, const DefinedDigits &own)
{
    const auto n = static_cast<size_t>(own.len) + 1;
    return own.len > 0 && static_cast<size_t>(pool_entry(v)->capacity) >= n &&
           std::memcmp(v, own.text, n) == 0;
}

// The handler's part of the kept line, run by cmd_call as the dispatcher
// runs a row.
int define_local(int)
{
    // Nothing stores a macro between the references' look-up and the
    // definition's store, so the target's look-up stands.
    return macro_define_local_shaped(running->key.c_str(),
                                     running->reads_target ? &target_found : nullptr,
                                     &running->shape, &running->own);
}

// What the references of a kept line read.
struct RefsRead {
    static constexpr size_t MAX = 8;
    const char *text[MAX];       // each reference's stored text
    size_t len[MAX];
    size_t total = 0;            // the raw literal text and every value
    const char *target = nullptr;  // the defined macro's stored text, when read
};

// Reads the references of k into its shape's slots (a reference to the
// loop's macro from lv, when told); false, with nothing changed but the
// slots, unless every one holds plain digits.
bool read_refs(KeptLine &k, const LoopValue &lv, RefsRead *r)
{
    size_t refs = 0;
    for (Segment &p : k.segments) {
        r->total += p.len;
        if (p.key.empty())
            continue;
        if (refs == RefsRead::MAX)
            return false;
        const char *v;
        size_t len;
        if (lv.key && same_key(lv.key, p.key.c_str())) {
            v = lv.stored;
            len = lv.len;
            k.shape.values[static_cast<size_t>(p.slot)] = lv.value;
        } else {
            v = macro_value_memo(p.key.c_str(), &p.memo);
            if (!v)
                return false;
            double *value = &k.shape.values[static_cast<size_t>(p.slot)];
            if (p.target && same_digits(v, k.own)) {
                len = static_cast<size_t>(k.own.len);
                *value = k.own.value;
            } else {
                len = digits_value(v, value);
                if (len == 0)
                    return false;
            }
        }
        if (p.target)
            r->target = v;
        r->text[refs] = v;
        r->len[refs++] = len;
        r->total += len;
    }
    return true;
}

// The general pass splices one reference at a time; no line on its way
// is longer than the raw line and every value together.
bool fits(const KeptLine &k, const RefsRead &r)
{
    return k.raw.size() + r.total + 1 < static_cast<size_t>(std::min(line_len_max, line_buf_size)) &&
           macro_subst_ready();
}

void count_command()
{
    if (++cmd_counter >= CMD_COUNTER_WRAP)
        cmd_counter = 1;
}

}  // namespace

bool kept_line_run(int *rc)
{
    if (reference_paths_on() || version_in_force < KEPT_VERSION_MIN)
        return false;
    KeptLine &k = slot_for(line_buf);
    RefsRead r;
    if (!k.usable || !read_refs(k, line_value, &r) || !fits(k, r))
        return false;

    char *out = line_buf;
    size_t t = 0;
    for (const Segment &p : k.segments) {
        std::memcpy(out, k.raw.data() + p.from, p.len);
        out += p.len;
        if (!p.key.empty()) {
            std::memcpy(out, r.text[t], r.len[t]);
            out += r.len[t++];
        }
    }
    *out = '\0';
    macro_expand_done();

    // As the dispatcher runs the row the word selects; the definition reads
    // on from its "=", where the general path puts the "=" back.
    // The word is most often there from the line's last run; it abbreviates
    // its row's name, so it is far shorter than cmd_word.
    if (std::memcmp(cmd_word, k.word.c_str(), k.word.size() + 1) != 0)
        cmd_word_set(k.word.c_str());
    cmd_state_reset();
    count_command();
    tok_init(&cmd_tok, line_buf + k.define_at);
    running = &k;
    target_found = r.target;
    *rc = cmd_call(define_local, 1);
    running = nullptr;
    return true;
}

namespace {

// Runs kept line k of a pass without its text; false, with nothing done,
// when the general path must run it.
bool run_without_text(KeptLine &k, bool first_command, int *rc)
{
    RefsRead r;
    double x = 0;
    if (!read_refs(k, first_command ? pending_value : LoopValue{}, &r) || !fits(k, r) ||
        !exprcache_straight_value(&k.shape, &x))
        return false;
    pending_value = LoopValue{};
    count_command();
    *rc = macro_define_local_number(k.key.c_str(), k.reads_target ? &r.target : nullptr, x,
                                    &k.own);
    return true;
}

}  // namespace

namespace {

// Scans the running body from first_line into pass_plan: true when every
// line up to its "}" is passed over or is a kept line that stands as it is.
bool plan_body(int first_line)
{
    pass_plan.valid = false;
    pass_plan.first_line = first_line;
    pass_plan.lines.clear();
    for (int l = first_line;; ++l) {
        const char *stored = program_body_line(l);
        if (!stored)
            return false;
        // The line as a read gives it, less the blank for the indentation
        // byte, which neither the read nor the runner tells from others.
        const char *text = stored + 1;
        if (line_passed_over(text))
            continue;
        const BlockLine kind = block_line_kind(text);
        if (kind == BLOCK_LINE_EMPTY)
            continue;
        if (kind == BLOCK_LINE_CLOSE) {
            pass_plan.close_line = l;
            pass_plan.valid = true;
            return true;
        }
        // The line's kept form, as a read and a run of this line find it.
        const KeptLine &k = kept[static_cast<unsigned>(l + 1) % KEPT_SLOTS];
        if (kind == BLOCK_LINE_CLOSE_WITH_TEXT || !k.usable || !stands(k) ||
            k.raw.size() + 1 >= static_cast<size_t>(line_buf_size) ||
            std::strcmp(k.raw.c_str() + 1, text) != 0)
            return false;
        pass_plan.lines.push_back(l);
    }
}

}  // namespace

int kept_body_pass(int first_line, int *rc)
{
    *rc = 0;
    // A plan stands while nothing but kept passes ran since it was made: no
    // line, kept form or setting can have changed.
    if (reference_paths_on() || version_in_force < KEPT_VERSION_MIN || trace ||
        cmd_table_windowed || !in_program ||
        ((!pass_plan.valid || pass_plan.first_line != first_line) && !plan_body(first_line)))
        return first_line;
    bool first_command = true;
    for (int l : pass_plan.lines) {
        KeptLine &k = kept[static_cast<unsigned>(l + 1) % KEPT_SLOTS];
        if (out_break || !run_without_text(k, first_command, rc)) {
            pass_plan.valid = false;
            return l;
        }
        first_command = false;
        if (*rc != 0) {
            pass_plan.valid = false;
            return l + 1;
        }
    }
    program_line = pass_plan.close_line + 1;
    return KEPT_PASS_DONE;
}

void kept_loop_value(const char *key, const char *stored, int len, double value)
{
    // Only what a digits read of the stored text would give is told.
    if (len < 1 || len > VALUE_DIGITS_MAX || !(value >= 0)) {
        pending_value = LoopValue{};
        return;
    }
    pending_value = LoopValue{key, stored, static_cast<size_t>(len), value == 0 ? 0.0 : value};
}

void kept_loop_value_end()
{
    pending_value = LoopValue{};
    line_value = LoopValue{};
    pass_plan.valid = false;
}

void kept_line_start()
{
    line_value = pending_value;
    pending_value = LoopValue{};
    pass_plan.valid = false;
}
