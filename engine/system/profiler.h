// The profiler: while `profiling` is on, the interpreter charges the time
// spent in each program to the class-system object "__profile" (one member
// per owner, one "P<program>" member per program under it, each with the
// double members t, seconds, and n, counted runs); `profiler` switches it
// on and off, clears it and reports it.
//
// Needs the class objects (engine/classes) and the clock (time_stamp.h).
#pragma once
#include <string>

constexpr const char *PROFILE_OBJECT = "__profile";
// The longest part key; its member name adds the leading "P".
constexpr int PROFILE_KEY_MAX = 127;

// Adds elapsed to t of __profile.<program>.P<key> and, when count is set, 1
// to n; members missing are made. 0 for an empty program or key and for the
// program "profiler"; 4050 without __profile or when t or n is missing.
int profile_add(const char *program, const char *key, double elapsed, bool count);

// Makes __profile when there is none and starts a fresh time mark; the
// return code of making it.
int profiler_start();
// While profiling is on: charges the time since the last mark to the
// program named by owner and program, counting a run when count is set,
// then takes a new mark. Failures have been reported; callers go on.
void profiler_charge(const char *owner, const char *program, bool count);

// The report of __profile as tagl lines ("" when there is no object).
std::string profiler_report_tagl();

// profiler on|off|clear|report
int profiler_cmd(int mode);
