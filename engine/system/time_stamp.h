// Time stamps: the clock read once, to the millisecond, with the local date
// and time when asked, and the time between two stamps.
#pragma once
#include <cstdint>

// A point in time. hour -1 marks a stamp that was not taken.
struct TimeStamp {
    int hour;
    int minute;
    int second;
    int time;          // seconds since 1970
    uint16_t millitm;  // milliseconds
    int month;         // 1..12
    int day;
    int year;          // in full
};

void timestamp_take(TimeStamp *stamp, bool with_clock);
double timestamp_elapsed(const TimeStamp &from, const TimeStamp &to);
void timestamp_hundredths(const TimeStamp &from, const TimeStamp &to,
                          int *seconds, int *hundredths);
