#include "console/renditions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/ostream.h"
#include "engine/system/startup.h"

RenditionTable conren;

namespace {

constexpr unsigned ATTR_NONE = 9999;
constexpr unsigned ATTR_CLASS_MASK = 0x07;
constexpr unsigned ATTR_STYLE_SHIFT = 3;
constexpr unsigned ATTR_STYLE_MASK = 0x03;
constexpr unsigned ATTR_UNDERLINE = 0x20;

unsigned last_attr = ATTR_NONE;
bool underline_on = true;  // unknown at start: counts as on

const char *const kStyleWords[CONREN_STYLES] = {"sf", "it", "bf"};
// Class names by class number (0 result ... 6 hilite).
const char *const kClassNames[CONREN_CLASSES] = {"result", "text", "blue", "error", "input", "link", "hilite"};

enum Target { T_CLASS, T_ULOFF, T_ULON, T_RESET, T_OFF, T_NONE };

// The name word: its target and, for a class, its number.
Target name_target(const char *w, int *cls) {
    struct Row {
        const char *name;
        int min;
        Target t;
        int cls;
    };
    static const Row kRows[] = {
        {"result", 3, T_CLASS, 0}, {"rt", 2, T_CLASS, 0},     {"text", 4, T_CLASS, 1},
        {"txt", 3, T_CLASS, 1},    {"blue", 2, T_CLASS, 2},   {"error", 3, T_CLASS, 3},
        {"et", 2, T_CLASS, 3},     {"input", 3, T_CLASS, 4},  {"ct", 2, T_CLASS, 4},
        {"link", 2, T_CLASS, 5},   {"hilite", 2, T_CLASS, 6}, {"uloff", 4, T_ULOFF, 0},
        {"ulon", 4, T_ULON, 0},    {"reset", 5, T_RESET, 0},  {"off", 3, T_OFF, 0},
    };
    for (const Row &r : kRows)
        if (abbrev_match(w, r.name, r.min)) {
            *cls = r.cls;
            return r.t;
        }
    return T_NONE;
}

// "<n>" gives byte n; a single character is itself; else -1.
int sequence_byte(const std::string &w) {
    if (w.size() == 1) return static_cast<unsigned char>(w[0]);
    if (w.size() < 3 || w.front() != '<' || w.back() != '>') return -1;
    for (size_t i = 1; i + 1 < w.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(w[i]))) return -1;
    return std::atoi(w.substr(1, w.size() - 2).c_str()) & 0xFF;
}

void update_underline_flag() {
    if (main_results_stream)
        main_results_stream->ul_links = !conren.ulon.empty() && (!conren.uloff.empty() || !conren.reset.empty());
}

void report_line(const char *style, const char *name, const std::string &seq) {
    out_class = OUT_TEXT;
    out_tagl("{col 5}");
    if (style) {
        out_text(style);
        out_text(" ");
    }
    out_text(name);
    out_tagl("{col 24}");
    out_class = OUT_RESULT;
    for (unsigned char b : seq) {
        char buf[16];
        if (b >= 33 && b <= 126) std::snprintf(buf, sizeof buf, "%c ", b);
        else std::snprintf(buf, sizeof buf, "<%d> ", b);
        out_text(buf);
    }
    out_newline();
}

}  // namespace

int conren_set() {
    if (plain_output) return 0;
    std::string word = tok_get(&cmd_tok, " ");
    if (word.empty()) {
        conren_report();
        return 0;
    }
    if (word == "clear") {
        conren = RenditionTable{};
        update_underline_flag();
        return 0;
    }
    int style = -1;
    for (int s = 0; s < CONREN_STYLES; ++s)
        if (word == kStyleWords[s]) style = s;
    if (style >= 0) word = tok_get(&cmd_tok, " ");
    int cls = 0;
    const Target target = name_target(word.c_str(), &cls);
    if (target == T_NONE) return error(198);
    std::string seq;
    for (;;) {
        const std::string w = tok_get(&cmd_tok, " ");
        if (w.empty()) break;
        const int b = sequence_byte(w);
        if (b < 0) return error(198);
        if (b == 0) break;
        if (static_cast<int>(seq.size()) >= CONREN_SEQ_MAX) return error(198);
        seq += static_cast<char>(b);
    }
    switch (target) {
    case T_OFF: return 0;
    case T_CLASS:
        for (int s = 0; s < CONREN_STYLES; ++s)
            if (style < 0 || s == style) conren.cls[s * CONREN_CLASSES + cls] = seq;
        break;
    case T_ULOFF:
    case T_ULON:
    case T_RESET:
        if (style >= 0) return error(198);
        (target == T_ULOFF ? conren.uloff : target == T_ULON ? conren.ulon : conren.reset) = seq;
        update_underline_flag();
        break;
    default: break;
    }
    conren_forget();
    return 0;
}

void conren_report() {
    // Report order of the classes: text, result, link, hilite, input, error, blue.
    static const int kOrder[CONREN_CLASSES] = {1, 0, 5, 6, 4, 3, 2};
    out_newline();
    for (int s = 0; s < CONREN_STYLES; ++s) {
        for (int c : kOrder) report_line(kStyleWords[s], kClassNames[c], conren.cls[s * CONREN_CLASSES + c]);
        out_newline();
    }
    report_line(nullptr, "uloff", conren.uloff);
    report_line(nullptr, "ulon", conren.ulon);
    out_newline();
    report_line(nullptr, "reset", conren.reset);
    out_newline();
    out_tagl("{txt}{p}\nSee help {help conren} for information on the -{cmd:set conren}- command.\n");
}

std::string conren_switch(unsigned attr) {
    if (attr == last_attr) return "";
    last_attr = attr;
    std::string out;
    if (underline_on) out += conren.uloff;
    out += conren.reset;
    const unsigned cls = attr & ATTR_CLASS_MASK;
    const unsigned style = (attr >> ATTR_STYLE_SHIFT) & ATTR_STYLE_MASK;
    // Class bits 0 and style 3 have no entry: only the reset is sent.
    if (cls >= 1 && style < CONREN_STYLES) out += conren.cls[style * CONREN_CLASSES + cls - 1];
    underline_on = (attr & ATTR_UNDERLINE) != 0;
    if (underline_on) out += conren.ulon;
    return out;
}

void conren_forget() { last_attr = ATTR_NONE; }
