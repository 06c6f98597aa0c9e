#include "engine/expr/bcal_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/expr/date_calendar.h"
#include "engine/expr/date_format.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"

namespace {

constexpr int32_t kFirstInside = BCAL_LOW_MARKER + 1;   // 02jan0100
constexpr int32_t kLastInside = BCAL_HIGH_MARKER - 1;   // 30dec9999
constexpr int kDaysPerWeek = 7;

int dow(int32_t d) { return day_of_week_int(d); }

bool dow_omitted(const BusinessCalendar *cal, int w) {
    for (int i = 0; i < cal->dow_count; ++i)
        if (cal->dowlist[i] == w) return true;
    return false;
}

int32_t lower_index(const BusinessCalendar *cal, int32_t d) {
    return static_cast<int32_t>(std::lower_bound(cal->omit_dates, cal->omit_dates + cal->omit_count, d) -
                                cal->omit_dates);
}

bool is_business_day(const BusinessCalendar *cal, int32_t d) {
    if (dow_omitted(cal, dow(d))) return false;
    int32_t i = lower_index(cal, d);
    return !(i < cal->omit_count && cal->omit_dates[i] == d);
}

void fix_pointers(void *payload) {
    auto *cal = static_cast<BusinessCalendar *>(payload);
    auto *tail = reinterpret_cast<int32_t *>(cal + 1);
    cal->omit_dates = tail;
    cal->run_start = tail + cal->omit_count;
    cal->run_bnum = cal->run_start + cal->run_count;
}

void register_fixup_once() {
    static bool done = false;
    if (done) return;
    pool_register_fixup(POOL_BUSINESS_CALENDAR, fix_pointers);
    done = true;
}

void init_empty(BusinessCalendar *cal, const char *name) {
    std::memset(cal, 0, sizeof *cal);
    std::snprintf(cal->name, sizeof cal->name, "%s", name);
    cal->min_cdate = BCAL_LOW_MARKER;
    cal->max_cdate = BCAL_HIGH_MARKER;
    cal->min_bdate_raw = BCAL_LOW_MARKER;
    cal->max_bdate_raw = BCAL_HIGH_MARKER;
}

// A calendar under construction: the fixed fields plus its own arrays.
struct Building {
    BusinessCalendar cal;
    std::vector<int32_t> omit, run_start, run_bnum;
    void attach() {
        cal.omit_count = cal.omit_capacity = static_cast<int32_t>(omit.size());
        cal.omit_dates = omit.data();
        cal.run_count = cal.run_capacity = static_cast<int32_t>(run_start.size());
        cal.run_start = run_start.data();
        cal.run_bnum = run_bnum.data();
    }
};

void msg(bool verbose, const std::string &s) {
    if (verbose) out_tagl(s.c_str());
}

std::string td(int32_t d) {
    char buf[32];
    return bcal_date_text(d, buf);
}

int invalid_range(bool verbose, const char *what, int32_t d, int32_t lo, int32_t hi) {
    msg(verbose, "calendar invalid\n");
    msg(verbose, "{p 4 4 2}\n");
    msg(verbose, std::string(what) + " " + td(d) + "\n");
    msg(verbose, "outside the range\n");
    msg(verbose, "[" + td(lo) + ", " + td(hi) + "].\n");
    msg(verbose, "{p_end}\n");
    return 197;
}

int invalid_note(bool verbose, const char *text) {
    msg(verbose, "calendar invalid\n");
    msg(verbose, "{p 4 4 2}\n");
    msg(verbose, text);
    msg(verbose, "{p_end}\n");
    return 197;
}

int holiday_bound(bool verbose, const char *which, int32_t given, int32_t suggest) {
    msg(verbose, std::string(which) + " date out of range\n");
    msg(verbose, "{p 4 4 2}\n");
    msg(verbose, "The date specified,\n" + td(given) + ", is a business holiday.\n");
    if (suggest != BCAL_NO_DATE) msg(verbose, "Specify " + td(suggest) + ".\n");
    msg(verbose, "{p_end}\n");
    return 197;
}

int build(bool verbose, Building &b, int32_t min_cdate, int32_t ctr, int32_t max_cdate,
          const std::vector<int32_t> &omitted, const std::vector<int32_t> &dowlist) {
    BusinessCalendar &cal = b.cal;
    cal.valid = 0;
    cal.ctr_offset = 0;
    cal.ctr_cdate = 0;
    if (min_cdate > BCAL_HIGH_MARKER) min_cdate = kFirstInside;
    if (max_cdate > BCAL_HIGH_MARKER) max_cdate = kLastInside;
    if (min_cdate < kFirstInside || min_cdate > kLastInside)
        return invalid_range(verbose, "min_cdate", min_cdate, kFirstInside, kLastInside);
    if (max_cdate < kFirstInside || max_cdate > kLastInside)
        return invalid_range(verbose, "max_cdate", max_cdate, kFirstInside, kLastInside);
    if (min_cdate >= max_cdate) return invalid_note(verbose, "");
    if (ctr < min_cdate || ctr > max_cdate)
        return invalid_range(verbose, "centerdate", ctr, min_cdate, max_cdate);
    cal.min_cdate = min_cdate;
    cal.max_cdate = max_cdate;

    std::vector<int32_t> dows(dowlist);
    std::sort(dows.begin(), dows.end());
    dows.erase(std::unique(dows.begin(), dows.end()), dows.end());
    for (int32_t w : dows)
        if (w < 0 || w > 6) return invalid_note(verbose, "dowlist has elements outside of [0,6].\n");
    cal.dow_count = static_cast<int32_t>(dows.size());
    for (int i = 0; i < cal.dow_count; ++i) cal.dowlist[i] = dows[i];

    b.omit = omitted;
    b.omit.push_back(BCAL_LOW_MARKER);
    b.omit.push_back(BCAL_HIGH_MARKER);
    std::sort(b.omit.begin(), b.omit.end());
    b.omit.erase(std::unique(b.omit.begin(), b.omit.end()), b.omit.end());
    if (b.omit.front() != BCAL_LOW_MARKER || b.omit.back() != BCAL_HIGH_MARKER) return error(9344);
    std::vector<int32_t> kept;
    kept.reserve(b.omit.size());
    for (size_t i = 0; i < b.omit.size(); ++i) {
        bool inner = i > 0 && i + 1 < b.omit.size();
        if (inner && dow_omitted(&cal, dow(b.omit[i]))) continue;
        kept.push_back(b.omit[i]);
    }
    b.omit.swap(kept);
    if (b.omit.size() < 2) return invalid_note(verbose, "omitlist has fewer than 2 elements.\n");
    if (b.omit.front() != BCAL_LOW_MARKER || b.omit.back() != BCAL_HIGH_MARKER)
        return invalid_note(verbose, "omitlist not bounded by MINCDATE and MAXCDATE.\n");
    b.attach();

    int32_t first = bcal_next_business_day(&cal, min_cdate);
    if (first != min_cdate) return holiday_bound(verbose, "minimum", min_cdate, first);
    int32_t last = bcal_prev_business_day(&cal, max_cdate);
    if (last != max_cdate) return holiday_bound(verbose, "maximum", max_cdate, last);

    // The origin may lie outside the range: only differences from it matter.
    cal.origin = bcal_next_business_day(&cal, 0);
    if (cal.origin == BCAL_NO_DATE) cal.origin = bcal_prev_business_day(&cal, 0);

    cal.valid = 1;
    cal.min_bdate_raw = bcal_bofd(&cal, cal.min_cdate);
    cal.max_bdate_raw = bcal_bofd(&cal, cal.max_cdate);

    // Runs: dates before the real range must convert while the table fills.
    const int32_t saved_min = cal.min_cdate;
    cal.min_cdate = bcal_next_business_day(&cal, BCAL_LOW_MARKER);
    size_t runs = b.omit.size() - 1;
    b.run_start.resize(runs);
    b.run_bnum.resize(runs);
    for (size_t j = 0; j < runs; ++j) {
        b.run_start[j] = bcal_next_business_day(&cal, b.omit[j]);
        b.run_bnum[j] = bcal_bofd(&cal, b.run_start[j]);
    }
    cal.min_cdate = saved_min;
    size_t n = 0;
    for (size_t j = 0; j < runs; ++j) {
        if (n > 0 && b.run_start[j] == b.run_start[n - 1]) continue;
        b.run_start[n] = b.run_start[j];
        b.run_bnum[n] = b.run_bnum[j];
        ++n;
    }
    b.run_start.resize(n);
    b.run_bnum.resize(n);
    b.attach();

    if (ctr != 0) {
        int32_t v = bcal_bofd(&cal, ctr);
        if (v == BCAL_NO_DATE) {
            cal.valid = 0;
            return invalid_note(verbose,
                                "The specified centering date\nfalls on a business holiday.\n"
                                "Move the date forwards or\nbackwards to a non-holiday.\n");
        }
        cal.ctr_offset = v;
        cal.ctr_cdate = ctr;
    }
    cal.valid = 1;
    return 0;
}

int store(const Building &b, const char *name) {
    register_fixup_once();
    if (void *old = pool_find(name, POOL_BUSINESS_CALENDAR)) pool_free(old);
    const size_t tail = b.omit.size() + 2 * b.run_start.size();
    const size_t bytes = sizeof(BusinessCalendar) + tail * sizeof(int32_t);
    if (bytes > 0x7fffffffU) return error(950);
    void *block = pool_create(name, POOL_BUSINESS_CALENDAR, 0, static_cast<int32_t>(bytes));
    if (block == nullptr) return 950;
    auto *cal = static_cast<BusinessCalendar *>(block);
    *cal = b.cal;
    cal->omit_count = cal->omit_capacity = static_cast<int32_t>(b.omit.size());
    cal->run_count = cal->run_capacity = static_cast<int32_t>(b.run_start.size());
    fix_pointers(cal);
    std::copy(b.omit.begin(), b.omit.end(), cal->omit_dates);
    std::copy(b.run_start.begin(), b.run_start.end(), cal->run_start);
    std::copy(b.run_bnum.begin(), b.run_bnum.end(), cal->run_bnum);
    return 0;
}

}  // namespace

const char *bcal_date_text(int32_t d, char *buf) {
    char text[DATE_TEXT_MAX + 1];
    format_date_value(text, "%td", d);
    const char *s = text;
    while (*s == ' ') ++s;
    std::snprintf(buf, 32, "%.31s", s);
    return buf;
}

int bcal_store_empty(const char *name) {
    Building b;
    init_empty(&b.cal, name);
    b.attach();
    return store(b, name);
}

int bcal_define(bool verbose, const char *name, const char *purpose, int32_t min_cdate,
                int32_t ctr_cdate, int32_t max_cdate, const std::vector<int32_t> &omitted,
                const std::vector<int32_t> &dowlist) {
    Building b;
    init_empty(&b.cal, name);
    std::snprintf(b.cal.purpose, sizeof b.cal.purpose, "%s", purpose ? purpose : "");
    b.attach();
    int rc;
    {
        const OutputStateGuard saved;
        out_class = OUT_ERROR;
        rc = build(verbose, b, min_cdate, ctr_cdate, max_cdate, omitted, dowlist);
    }
    if (rc != 0) {
        bcal_store_empty(name);
        return rc;
    }
    return store(b, name);
}

const BusinessCalendar *bcal_lookup(const char *name) {
    return static_cast<const BusinessCalendar *>(pool_find(name, POOL_BUSINESS_CALENDAR));
}

int32_t bcal_next_business_day(const BusinessCalendar *cal, int32_t d) {
    for (; d <= cal->max_cdate; ++d)
        if (is_business_day(cal, d)) return d;
    return BCAL_NO_DATE;
}

int32_t bcal_prev_business_day(const BusinessCalendar *cal, int32_t d) {
    for (; d >= cal->min_cdate; --d)
        if (is_business_day(cal, d)) return d;
    return BCAL_NO_DATE;
}

int32_t bcal_bofd(const BusinessCalendar *cal, int32_t d) {
    if (cal == nullptr || !cal->valid || d < cal->min_cdate || d > cal->max_cdate ||
        !is_business_day(cal, d))
        return BCAL_NO_DATE;
    int32_t lo = std::min(d, cal->origin), hi = std::max(d, cal->origin);
    int64_t n_omit = lower_index(cal, hi) - lower_index(cal, lo);
    int dlo = dow(lo);
    for (int i = 0; i < cal->dow_count; ++i) {
        int k = ((cal->dowlist[i] - dlo) % kDaysPerWeek + kDaysPerWeek) % kDaysPerWeek;
        if (static_cast<int64_t>(lo) + k <= hi) n_omit += (hi - (lo + k)) / kDaysPerWeek + 1;
    }
    int64_t raw = (static_cast<int64_t>(hi) - lo) - n_omit;
    if (d < cal->origin) raw = -raw;
    return static_cast<int32_t>(raw - cal->ctr_offset);
}

int32_t bcal_dofb(const BusinessCalendar *cal, int32_t b) {
    if (cal == nullptr || !cal->valid || cal->run_count == 0) return BCAL_NO_DATE;
    int64_t raw = static_cast<int64_t>(b) + cal->ctr_offset;
    if (raw < cal->min_bdate_raw || raw > cal->max_bdate_raw) return BCAL_NO_DATE;
    const int32_t *first = cal->run_bnum;
    const int32_t *it = std::upper_bound(first, first + cal->run_count, static_cast<int32_t>(raw));
    if (it == cal->run_bnum) return BCAL_NO_DATE;
    int32_t j = static_cast<int32_t>(it - cal->run_bnum) - 1;
    const int per_week = kDaysPerWeek - cal->dow_count;
    if (per_week <= 0) return BCAL_NO_DATE;
    int64_t r = raw - cal->run_bnum[j];
    int64_t weeks = r / per_week;
    r -= weeks * per_week;
    int64_t base = cal->run_start[j] + kDaysPerWeek * weeks;
    int w = dow(cal->run_start[j]);
    // Both walks stay within two weeks on any calendar that built; the cap
    // turns a damaged one into no date instead of an endless loop.
    int days = 0, counted = 0;
    while (counted < r) {
        if (!dow_omitted(cal, w)) ++counted;
        ++days;
        w = (w + 1) % kDaysPerWeek;
        if (days > kDaysPerWeek) return BCAL_NO_DATE;
    }
    for (int steps = 0; dow_omitted(cal, w); ++steps) {
        if (steps >= kDaysPerWeek) return BCAL_NO_DATE;
        ++days;
        w = (w + 1) % kDaysPerWeek;
    }
    return static_cast<int32_t>(base + days);
}
