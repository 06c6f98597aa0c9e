#include "engine/system/profiler.h"

#include <cstdio>
#include <cstring>

#include "engine/classes/class_objects.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"
#include "engine/system/time_stamp.h"

namespace {

// The profiler's own command is never charged, so a report does not
// measure itself.
constexpr const char *PROFILER_NAME = "profiler";
constexpr int REPORT_RULE_WIDTH = 58;
constexpr int REPORT_NUMBERS_COL = 36;

TimeStamp mark{-1, 0, 0, 0, 0, 0, 0, 0};

int part_add(ClsNode *part, double elapsed, bool count) {
    ClsNode *t = cls_member(part, "t");
    ClsNode *n = cls_member(part, "n");
    double tv, nv;
    if (!t || !n || t->kind != CLS_DOUBLE || n->kind != CLS_DOUBLE) return error(4050);
    cls_double_value(t, &tv);
    cls_double_value(n, &nv);
    cls_set_double(t, tv + elapsed);
    if (count) cls_set_double(n, nv + 1);
    return 0;
}

std::string rule() { return "{txt}{hline " + std::to_string(REPORT_RULE_WIDTH) + "}\n"; }

}  // namespace

int profile_add(const char *program, const char *key, double elapsed, bool count) {
    if (!program || !key || !program[0] || !key[0] || std::strcmp(program, PROFILER_NAME) == 0)
        return 0;
    ClsNode *profile = cls_global_find(PROFILE_OBJECT);
    if (!profile) return error(4050);
    ClsNode *owner = cls_member(profile, program);
    if (!owner) {
        if (int rc = cls_add_member_of_class(profile, program, CLS_NULL_CLASS, &owner)) return rc;
    }
    std::string name = "P";
    name.append(key, strnlen(key, PROFILE_KEY_MAX));
    ClsNode *part = cls_member(owner, name.c_str());
    if (part) return part_add(part, elapsed, count);
    if (int rc = cls_add_member_of_class(owner, name.c_str(), CLS_NULL_CLASS, &part)) return rc;
    if (int rc = cls_add_double_member(part, "t", elapsed, nullptr)) return rc;
    return cls_add_double_member(part, "n", count ? 1.0 : 0.0, nullptr);
}

int profiler_start() {
    timestamp_take(&mark, false);
    if (cls_find(PROFILE_OBJECT)) return 0;
    return cls_new_instance(nullptr, PROFILE_OBJECT, CLS_NULL_CLASS, false);
}

void profiler_charge(const char *owner, const char *program, bool count) {
    if (!profiling) return;
    TimeStamp now;
    timestamp_take(&now, false);
    // A mark never taken charges nothing: the time before profiling began
    // belongs to no program.
    if (mark.hour != -1) profile_add(owner, program, timestamp_elapsed(mark, now), count);
    mark = now;
}

std::string profiler_report_tagl() {
    ClsNode *profile = cls_global_find(PROFILE_OBJECT);
    if (!profile) return "";
    std::string s = rule();
    char line[64];
    s += "{txt}Program{col " + std::to_string(REPORT_NUMBERS_COL) + "}     Calls      Seconds\n";
    s += rule();
    for (const auto &owner : profile->members) {
        if (owner->kind != CLS_INSTANCE) continue;
        s += "{txt}" + owner->name + "\n";
        for (const auto &part : owner->members) {
            ClsNode *t = cls_member(part.get(), "t");
            ClsNode *n = cls_member(part.get(), "n");
            if (part->name.size() < 2 || !t || !n || t->kind != CLS_DOUBLE || n->kind != CLS_DOUBLE)
                continue;
            std::snprintf(line, sizeof line, "%10.0f   %10.3f", n->value, t->value);
            s += "{txt}  " + part->name.substr(1) + "{col " + std::to_string(REPORT_NUMBERS_COL) +
                 "}{res}" + line + "\n";
        }
    }
    s += rule();
    return s;
}

int profiler_cmd(int) {
    const char *w = tok_get(&cmd_tok, tok_delims);
    std::string word = w;
    if (word.empty()) return err_required("on, off, clear or report");
    if (word != "on" && word != "off" && word != "clear" && word != "report")
        return err_found_where_expected(word.c_str(), 1, "on, off, clear or report", 0);
    if (int rc = tok_expect_char(&cmd_tok, 0)) return rc;
    if (word == "on") {
        if (int rc = profiler_start()) return rc;
        profiling = 1;
    } else if (word == "off") {
        profiling = 0;
    } else if (word == "clear") {
        cls_global_drop(PROFILE_OBJECT);
        if (profiling) return profiler_start();
    } else {
        std::string report = profiler_report_tagl();
        if (report.empty()) {
            out_apply_class();
            return out_tagl("{txt}(no profile recorded)\n");
        }
        out_apply_class();
        return out_tagl(report.c_str());
    }
    return 0;
}
