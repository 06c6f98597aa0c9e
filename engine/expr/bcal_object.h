// Business calendars: the days on which business is done, numbered by
// consecutive business dates, and the conversions between daily dates and
// business dates.
//
// A calendar is a range of daily dates, weekdays that are never business
// days, further omitted dates (holidays) and a centring date that becomes
// business date 0. Built calendars live in the named-object pool (kind
// POOL_BUSINESS_CALENDAR) as one block: the fields below followed by the
// omitted dates, the run starts and the run business numbers. A run is the
// stretch between two omitted dates, where only the weekly pattern removes
// days, so dofb needs one binary search and at most a week of stepping.
//
// Promises: every conversion answers BCAL_NO_DATE when there is no answer
// (including on an invalid calendar). A calendar that fails to build is
// stored empty and invalid under its name, so later lookups by that name
// give BCAL_NO_DATE without building again.
// Needs: the pool, day_of_week_int, the output primitives, the %td writer.
#pragma once
#include <cstdint>
#include <vector>

constexpr int32_t BCAL_NO_DATE = 2936550;     // one past 31dec9999
constexpr int32_t BCAL_LOW_MARKER = -679350;   // 01jan0100
constexpr int32_t BCAL_HIGH_MARKER = 2936549;  // 31dec9999
constexpr int BCAL_NAME_SIZE = 41;
constexpr int BCAL_PURPOSE_SIZE = 253;

struct BusinessCalendar {
    char name[BCAL_NAME_SIZE];
    char purpose[BCAL_PURPOSE_SIZE];
    uint8_t valid;
    int32_t min_cdate, max_cdate;
    int32_t ctr_cdate, ctr_offset;
    int32_t min_bdate_raw, max_bdate_raw;
    int32_t origin;
    int32_t dow_count;
    int32_t dowlist[7];
    int32_t omit_count, omit_capacity;
    int32_t *omit_dates;
    int32_t run_count, run_capacity;
    int32_t *run_start;
    int32_t *run_bnum;
};

// 0, 197 (invalid), 950 (memory) or 9344. Dates above BCAL_HIGH_MARKER for
// min or max mean none was given; verbose prints the reasons.
int bcal_define(bool verbose, const char *name, const char *purpose, int32_t min_cdate,
                int32_t ctr_cdate, int32_t max_cdate, const std::vector<int32_t> &omitted,
                const std::vector<int32_t> &dowlist);
// 0 or 950.
int bcal_store_empty(const char *name);
// The calendar stored under name, or NULL.
const BusinessCalendar *bcal_lookup(const char *name);

int32_t bcal_bofd(const BusinessCalendar *cal, int32_t d);
int32_t bcal_dofb(const BusinessCalendar *cal, int32_t b);
int32_t bcal_next_business_day(const BusinessCalendar *cal, int32_t d);
int32_t bcal_prev_business_day(const BusinessCalendar *cal, int32_t d);

// A daily date as %td writes it, without padding (buf of 32 bytes).
const char *bcal_date_text(int32_t d, char *buf);
