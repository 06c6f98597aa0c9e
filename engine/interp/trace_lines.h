// Lines of set trace: program lines as they execute, begin/end separators,
// and +++TIME lines with the time spent in a program and in its callees.
//
// Lines are traced while the program nesting depth lies between the trace
// base and limit. Trace lines write in the text class with the quiet level
// forced to text, so they show even under quietly.
//
// Needs: the trace settings of engine/system, `line_buf` and `cmd_execute`
// of the interpreter, the program nesting depth.
#pragma once

// Shows `line_buf` as a trace line; expanded marks the line after macro
// substitution.
void trace_show_line(int expanded);
// At the beginning (end 0) and end (end 1) of a program; owner qualifies the
// name as owner.name when not empty.
void trace_boundary(int end, const char *owner, const char *name);
// Timing slots of trace_boundary: depth + 1 in 1..TRACE_TIME_SLOTS.
constexpr int TRACE_TIME_SLOTS = 65;
