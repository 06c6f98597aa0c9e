#include "engine/interp/trace_lines.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/system/settings.h"

namespace {

// tracedepth counts from the depth at which tracing was set.
bool depth_traced(int depth) { return depth >= trace_base && depth <= trace_base + tracedepth; }

// Trace output shows even under quietly: class and quiet level are text
// while it writes, and come back afterwards.
struct ForceText {
    OutputStateGuard saved;
    ForceText() {
        out_class = OUT_TEXT;
        out_quiet_level = OUT_TEXT;
    }
};

void text_piece(const char *begin, size_t len) {
    if (len > 0) out_text(std::string(begin, len).c_str());
}

bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The line with every occurrence of the tracehilite pattern highlighted; with
// the word flag only occurrences that stand as a word.
void hilite_line(const char *line) {
    const size_t plen = std::strlen(tracehilite);
    if (plen == 0) {
        out_text(line);
        return;
    }
    const char *done = line;  // written up to here
    const char *from = line;  // search from here
    while (const char *hit = std::strstr(from, tracehilite)) {
        from = hit + plen;
        if (tracehilite_word && ((hit > line && is_alnum(hit[-1])) || is_alnum(hit[plen]))) continue;
        text_piece(done, static_cast<size_t>(hit - done));
        out_tagl((std::string("{cmd:") + tracehilite + "}").c_str());
        done = from;
    }
    out_text(done);
}

// Wall-clock time of the +++TIME lines.
struct Clock {
    long sec = 0;
    long usec = 0;
};

constexpr long USEC_PER_SEC = 1000000;

Clock clock_now() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return {static_cast<long>(us / USEC_PER_SEC), static_cast<long>(us % USEC_PER_SEC)};
}

// Slot 0 receives the time of programs called at the interactive level.
Clock slot_start[TRACE_TIME_SLOTS + 1];
Clock slot_callees[TRACE_TIME_SLOTS + 1];

void time_line(const Clock &elapsed, const Clock &callees, const std::string &name) {
    ForceText force;
    out_apply_class();
    char buf[96];
    std::snprintf(buf, sizeof buf, "+++TIME %ld.%06ld %ld.%06ld ", elapsed.sec, elapsed.usec,
                  callees.sec, callees.usec);
    out_text(buf);
    out_text(name.empty() ? "READING" : name.c_str());
    out_newline();
}

void trace_timing(int end, int depth, const std::string &name) {
    const int slot = depth + 1;
    if (slot < 1 || slot > TRACE_TIME_SLOTS) return;
    if (!end) {
        slot_start[slot] = clock_now();
        slot_callees[slot] = {};
        return;
    }
    const Clock now = clock_now();
    Clock elapsed{now.sec - slot_start[slot].sec, now.usec - slot_start[slot].usec};
    if (elapsed.usec < 0) {
        elapsed.usec += USEC_PER_SEC;
        elapsed.sec--;
    }
    Clock &caller = slot_callees[slot - 1];
    caller.sec += elapsed.sec;
    caller.usec += elapsed.usec;
    while (caller.usec >= USEC_PER_SEC) {
        caller.usec -= USEC_PER_SEC;
        caller.sec++;
    }
    time_line(elapsed, slot_callees[slot], name);
}

void trace_separator(int end, int depth, const std::string &name) {
    const std::string text = (end ? " end " : " begin ") + name + " ";
    int indent = traceindent ? 2 * depth : 0;
    if (tracenumber) indent += 3;
    int fill = linesize - static_cast<int>(text.size()) - indent - 3;
    if (fill <= 0) fill = 3;
    ForceText force;
    out_spaces(indent);
    char hline[32];
    std::snprintf(hline, sizeof hline, "{hline %d}", fill);
    out_tagl(hline);
    out_text(text.c_str());
    out_tagl("{hline}\n");
    out_flush();
}

}  // namespace

void trace_show_line(int expanded) {
    const int depth = exec_depth;
    if (!trace || !tracecode || !depth_traced(depth)) return;
    ForceText force;
    if (tracenumber) {
        if (expanded) {
            out_text("   ");
        } else {
            char num[16];
            std::snprintf(num, sizeof num, "%02d ", depth);
            out_text(num);
        }
    }
    if (traceindent) out_spaces(2 * depth - 2);
    out_text(!cmd_execute ? " " : expanded ? "=" : "-");
    hilite_line(line_buf != nullptr ? line_buf : "");
    out_newline();
    out_flush();
}

void trace_boundary(int end, const char *owner, const char *name) {
    if (!trace) return;
    const int depth = exec_depth;
    std::string qualified;
    if (name != nullptr && name[0] != '\0') {
        if (owner != nullptr && owner[0] != '\0') qualified = std::string(owner) + ".";
        qualified += name;
    }
    if (tracetime) trace_timing(end, depth, qualified);
    if (!qualified.empty() && tracecode && tracesep && depth_traced(depth + 1))
        trace_separator(end, depth, qualified);
}
