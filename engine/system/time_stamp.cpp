#include "engine/system/time_stamp.h"

#include <ctime>

void timestamp_take(TimeStamp *stamp, bool with_clock)
{
    *stamp = TimeStamp{};
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    stamp->time = static_cast<int>(ts.tv_sec);
    stamp->millitm = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    if (!with_clock)
        return;
    std::time_t t = ts.tv_sec;
    struct tm local;
    localtime_r(&t, &local);
    stamp->hour = local.tm_hour;
    stamp->minute = local.tm_min;
    stamp->second = local.tm_sec;
    stamp->month = local.tm_mon + 1;
    stamp->day = local.tm_mday;
    stamp->year = local.tm_year + 1900;
}

double timestamp_elapsed(const TimeStamp &from, const TimeStamp &to)
{
    return (to.time - from.time) + (static_cast<int>(to.millitm) - from.millitm) / 1000.0;
}

void timestamp_hundredths(const TimeStamp &from, const TimeStamp &to, int *seconds,
                          int *hundredths)
{
    int d = (to.time - from.time) * 100 + (static_cast<int>(to.millitm) - from.millitm) / 10;
    *seconds = d / 100;
    *hundredths = d % 100;
}
