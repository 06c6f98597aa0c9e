#include "engine/interp/timer_cmd.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/time_stamp.h"

namespace {
struct Timer {
    double total;
    bool on;
    int64_t count;
    int64_t start_sec;
    int start_ms;
};
Timer timers[TIMER_COUNT + 1];  // numbered 1..TIMER_COUNT
bool timers_uninitialised = true;

void timers_ready()
{
    if (timers_uninitialised) {
        for (Timer &t : timers)
            t = Timer{};
        timers_uninitialised = false;
    }
}

bool timer_number_ok(int n)
{
    return n >= 1 && n <= TIMER_COUNT;
}
}  // namespace

void timer_on(int n)
{
    timers_ready();
    if (!timer_number_ok(n) || timers[n].on)
        return;
    TimeStamp now;
    timestamp_take(&now, false);
    timers[n].on = true;
    timers[n].count += 1;
    timers[n].start_sec = now.time;
    timers[n].start_ms = now.millitm;
}

void timer_off(int n)
{
    timers_ready();
    if (!timer_number_ok(n) || !timers[n].on)
        return;
    TimeStamp now;
    timestamp_take(&now, false);
    timers[n].on = false;
    timers[n].total += static_cast<double>(now.time - timers[n].start_sec) +
                       (static_cast<int>(now.millitm) - timers[n].start_ms) / 1000.0;
}

void timer_clear(int n)
{
    timers_ready();
    if (n == -1) {
        for (Timer &t : timers)
            t = Timer{};
    } else if (timer_number_ok(n)) {
        timers[n] = Timer{};
    }
}

void timer_value(int n, double *seconds, double *count)
{
    timers_ready();
    if (!timer_number_ok(n)) {
        *seconds = *count = MissingValue::DOUBLE_DOT;
        return;
    }
    *seconds = timers[n].total;
    *count = static_cast<double>(timers[n].count);
}

int timer_cmd(int)
{
    char sub[8];
    std::snprintf(sub, sizeof sub, "%s", tok_get(&cmd_tok, tok_delims));
    bool sub_fits = std::strlen(cmd_tok.token) < sizeof sub;

    int n = 0;
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (*t) {
        bool digits = true;
        for (const char *p = t; *p; ++p)
            digits = digits && *p >= '0' && *p <= '9';
        if (!digits || std::strlen(t) > 3 || text_to_int(t, &n) != 0 || !timer_number_ok(n))
            return error(198);
        if (*tok_get(&cmd_tok, tok_delims))
            return error(198);
    }

    if (!sub_fits)
        return error(198);
    if (std::strcmp(sub, "clear") == 0) {
        timer_clear(n ? n : -1);
        return 0;
    }
    if (std::strcmp(sub, "on") == 0 || std::strcmp(sub, "off") == 0) {
        if (!n)
            return error(198);
        if (sub[1] == 'n')
            timer_on(n);
        else
            timer_off(n);
        return 0;
    }
    if (std::strcmp(sub, "list") != 0)
        return error(198);

    int first = n ? n : 1;
    int last = n ? n : TIMER_COUNT;
    for (int i = first; i <= last; ++i) {
        char tname[16];
        char ntname[16];
        std::snprintf(tname, sizeof tname, "t%d", i);
        std::snprintf(ntname, sizeof ntname, "nt%d", i);
        rresult_drop(tname);
        rresult_drop(ntname);
        double total = 0;
        double count = 0;
        timer_value(i, &total, &count);
        if (count == 0)
            continue;
        rresult_set_scalar(tname, total, -1);
        rresult_set_scalar(ntname, count, -1);
        char text[96];
        std::snprintf(text, sizeof text, " %3d: %9.2f /%9.0f = %12.4f\n", i, total, count,
                      total / count);
        if (out_text(text))
            return out_break;
    }
    return 0;
}
