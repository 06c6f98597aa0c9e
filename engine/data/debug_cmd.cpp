#include "engine/data/debug_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/terminal.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"

namespace {

// The release number times 100.
constexpr int DEBUG_VERSION = 1420;
constexpr int HEADER_COLS = 78;
// The memory probe allocates and frees this many bytes.
constexpr size_t MEMORY_PROBE_BYTES = 12800;

void text(const char *fmt, const char *label, long long v) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, label, v);
    out_text(buf);
}

void header(const char *title) {
    out_newline();
    out_class = OUT_RESULT;
    out_char_repeat('-', HEADER_COLS - static_cast<int>(std::strlen(title)));
    out_text(" ");
    out_text(title);
    out_newline();
    out_class = OUT_TEXT;
}

void say(const std::string &s) { out_text(s.c_str()); }

// Bytes between bars: printable ones as themselves, others as <n>.
void show_bytes(const char *seq) {
    say("|");
    for (const char *p = seq; *p; ++p) {
        const signed char b = static_cast<signed char>(*p);
        if (b >= 32 && b <= 126) say(std::string(1, *p) + " ");
        else say("<" + std::to_string(static_cast<int>(b)) + "> ");
    }
    say("|");
    out_newline();
}

void basics() {
    text("%20s = %lld\n", "version", DEBUG_VERSION);
    text("%20s = %lld\n", "lastest", 0);
    text("%20s = %lld\n", "sysclock", cmd_counter);
    text("%20s = %lld\n", "break", break_enabled ? 1 : 0);
}

void memory() {
    say("maxmaxvar=" + std::to_string(maxvar));
    out_newline();
    say("conslen=" + std::to_string(line_len_max) + " macrolen=" + std::to_string(line_max));
    out_newline();
    mem_track_report();
    out_newline();
    say("nvar " + std::to_string(cur_K) + " nobs " + std::to_string(cur_N));
    out_newline();
    std::free(mem_alloc(MEMORY_PROBE_BYTES));
    say("matsize=" + std::to_string(matsize));
    out_newline();
}

void os_section() {
    int here = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Stack pointer = %p\n", static_cast<void *>(&here));
    out_text(buf);
}

struct Section {
    const char *word;
    const char *title;
    int (*body)();
};

const Section kSections[] = {
    {"basics", "Basics", [] { basics(); return 0; }},
    {"sizes", "Sizes", [] { debug_sizes(); return 0; }},
    {"term", "Term", [] { return debug_term(); }},
    {"memory", "Memory", [] { memory(); return 0; }},
    {"map", "Map", [] { pool_check_dump(); return out_break; }},
    {"obstest", "Obstest", [] { return 0; }},
    {"os", "OS", [] { os_section(); return 0; }},
    {"retvals", "Retvals", [] { return 0; }},
    {"tolva", "Tolva", [] { return 0; }},
};

int usage() {
    out_class = OUT_TEXT;
    out_tagl("{p}\nall basics sizes term memory map\ntolva\nobstest os retvals{break}\n"
             "only shown if specified:  class\n{p_end}\n");
    return 0;
}

int class_section() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_switch(&cmd_tok, rec, "top", 3, 0);
    opt_switch(&cmd_tok, rec, "summary", 3, 0);
    opt_int(&cmd_tok, rec, "type", 4, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    header("Class");
    return 0;
}

}  // namespace

void debug_sizes() {
    text("%20s = %lld\n", "BYTEORDER", 2);
    out_newline();
    text("%20s = %lld\n", "sizeof(char)", sizeof(char));
    struct Pair {
        const char *label;
        size_t n;
    };
    const Pair pairs[] = {{"sizeof(short int)", sizeof(short)}, {"sizeof(int)", sizeof(int)},
                          {"sizeof(long)", sizeof(long)},       {"sizeof(float)", sizeof(float)},
                          {"sizeof(double)", sizeof(double)},   {"sizeof(char *)", sizeof(char *)}};
    for (const Pair &p : pairs) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "%20s = %d %d\n", p.label, static_cast<int>(p.n), static_cast<int>(p.n));
        out_text(buf);
    }
    out_newline();
    const Pair own[] = {{"sizeof(boolean)", sizeof(bool)},     {"sizeof(UByte)", sizeof(uint8_t)},
                        {"sizeof(SByte)", sizeof(int8_t)},     {"sizeof(Int2)", sizeof(int16_t)},
                        {"sizeof(UInt2)", sizeof(uint16_t)},   {"sizeof(Int4)", sizeof(int32_t)},
                        {"sizeof(UInt4)", sizeof(uint32_t)},   {"sizeof(Int)", sizeof(int)},
                        {"sizeof(Pint)", sizeof(intptr_t)},    {"sizeof(UPint)", sizeof(uintptr_t)},
                        {"sizeof(Float)", sizeof(float)},      {"sizeof(Double)", sizeof(double)},
                        {"sizeof(Filepos)", sizeof(off_t)}};
    for (const Pair &p : own) text("%20s = %lld\n", p.label, static_cast<long long>(p.n));
}

int debug_term() {
    say("nokbrd=" + std::to_string(plain_output));
    out_newline();
    say("cols=" + std::to_string(term.columns) + " lines=" + std::to_string(term.lines) +
        " edit=" + std::to_string(term.editing));
    out_newline();
    say("inkeys = " + std::to_string(term.nkeys));
    out_newline();
    for (int i = 0; i < term.nkeys; ++i) {
        char num[16];
        std::snprintf(num, sizeof num, "%3d ", term.keys[i].code);
        say(num);
        show_bytes(term.keys[i].seq);
        if (out_break) return out_break;
    }
    out_newline();
    say("outkey");
    out_newline();
    const struct {
        const char *label;
        const char *seq;
    } caps[] = {{"bs   ", term.bc}, {"ceol ", term.ce}, {"ceod ", term.cd}, {"delc ", term.dc}, {"insc ", term.ic},
                {"so   ", term.so}, {"se   ", term.se}, {"cm   ", term.cm}, {"up   ", term.up}};
    for (const auto &c : caps) {
        say(c.label);
        show_bytes(c.seq);
    }
    out_newline();
    return out_break;
}

int debug_cmd(int) {
    const std::string word = tok_get(&cmd_tok, tok_delims);
    if (word.empty()) return usage();
    if (word == "class") return class_section();
    const bool all = word == "all";
    for (const Section &s : kSections) {
        if (!all && word != s.word) continue;
        header(s.title);
        if (int rc = s.body()) return rc;
    }
    return 0;
}
