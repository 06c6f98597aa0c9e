// Date and time functions of expressions: each call unpacks its arguments
// from the evaluator's stacks and hands them to the calendar, leap-second,
// parsing and business-calendar routines. Nothing here fails the
// evaluation: bad dates, texts and calendars give system missing.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/expr/bcal_lookup.h"
#include "engine/expr/date_calendar.h"
#include "engine/expr/date_leapsec.h"
#include "engine/expr/date_parse.h"
#include "engine/expr/datetime_parse.h"
#include "engine/expr/expr_families.h"
#include "engine/expr/expr_frame.h"
#include "engine/expr/opcodes.h"
#include "engine/system/numeric_limits.h"

namespace {

// Date texts and masks reach the readers cut to this many bytes.
constexpr int kDateArgMax = 2047;

double int_result(int v) { return v == DATE_INT_MISSING ? system_missing : v; }

// The first k numeric arguments in the order written, popped.
bool pop_args(ExprFrame &f, int k, double *a) {
    if (!f.need(k)) return false;
    for (int i = 0; i < k; ++i) a[i] = f.num[f.nn - 1 - i];
    f.nn -= k;
    return true;
}

double numeric_call(int op, const double *a) {
    switch (op) {
    case EXOP_FN_mdy: return date_mdy(a[0], a[1], a[2]);
    case EXOP_FN_dow: return int_result(day_of_week(a[0]));
    case EXOP_FN_day: return int_result(date_part(a[0], 2));
    case EXOP_FN_month: return int_result(date_part(a[0], 1));
    case EXOP_FN_year: return int_result(date_part(a[0], 3));
    case EXOP_FN_dofy: return date_mdy(1, 1, a[0]);
    case EXOP_FN_dofh: return date_of_halfyear(a[0]);
    case EXOP_FN_dofq: return date_of_quarter(a[0]);
    case EXOP_FN_dofm: return date_of_month(a[0]);
    case EXOP_FN_dofw: return date_of_week(a[0]);
    case EXOP_FN_hofd: return halfyear_of_date(a[0]);
    case EXOP_FN_qofd: return quarter_of_date(a[0]);
    case EXOP_FN_mofd: return month_of_date(a[0]);
    case EXOP_FN_wofd: return week_of_date(a[0]);
    case EXOP_FN_halfyear: return halfyear_of_year(a[0]);
    case EXOP_FN_quarter: return quarter_of_year(a[0]);
    case EXOP_FN_week: return week_of_year(a[0]);
    case EXOP_FN_doy: return day_of_year(a[0]);
    case EXOP_FN_yw: return period_of_year('w', a[0], a[1]);
    case EXOP_FN_ym: return period_of_year('m', a[0], a[1]);
    case EXOP_FN_yq: return period_of_year('q', a[0], a[1]);
    case EXOP_FN_yh: return period_of_year('h', a[0], a[1]);
    case EXOP_FN_Cofc: return tc_to_tC(a[0]);
    case EXOP_FN_cofC: return tC_to_tc(a[0]);
    case EXOP_FN_hours: return hours_of_ms(a[0]);
    case EXOP_FN_minutes: return minutes_of_ms(a[0]);
    case EXOP_FN_seconds: return seconds_of_ms(a[0]);
    case EXOP_FN_hh: return hours_of_datetime(a[0], 'c');
    case EXOP_FN_mm: return minutes_of_datetime(a[0], 'c');
    case EXOP_FN_ss: return seconds_of_datetime(a[0], 'c');
    case EXOP_FN_hhC: return hours_of_datetime(a[0], 'C');
    case EXOP_FN_mmC: return minutes_of_datetime(a[0], 'C');
    case EXOP_FN_ssC: return seconds_of_datetime(a[0], 'C');
    case EXOP_FN_dofc: return date_of_datetime(a[0], 'c');
    case EXOP_FN_dofC: return date_of_datetime(a[0], 'C');
    case EXOP_FN_cofd: return datetime_of_date(a[0], 'c');
    case EXOP_FN_Cofd: return datetime_of_date(a[0], 'C');
    case EXOP_FN_dhms: return datetime_dhms(a[0], a[1], a[2], a[3]);
    case EXOP_FN_Cdhms: return datetime_dhms_leap(a[0], a[1], a[2], a[3]);
    case EXOP_FN_mdyhms: return datetime_dhms(date_mdy(a[0], a[1], a[2]), a[3], a[4], a[5]);
    case EXOP_FN_Cmdyhms: return datetime_dhms_leap(date_mdy(a[0], a[1], a[2]), a[3], a[4], a[5]);
    case EXOP_FN_msofhours: return ms_of_hours(a[0]);
    case EXOP_FN_msofminutes: return ms_of_minutes(a[0]);
    case EXOP_FN_msofseconds: return ms_of_seconds(a[0]);
    case EXOP_FN_hms: return datetime_dhms(0, a[0], a[1], a[2]);
    case EXOP_FN_Chms: return datetime_dhms_leap(0, a[0], a[1], a[2]);
    default: return system_missing;
    }
}

int numeric_arity(int op) {
    switch (op) {
    case EXOP_FN_mdy: case EXOP_FN_hms: case EXOP_FN_Chms: return 3;
    case EXOP_FN_yw: case EXOP_FN_ym: case EXOP_FN_yq: case EXOP_FN_yh: return 2;
    case EXOP_FN_dhms: case EXOP_FN_Cdhms: return 4;
    case EXOP_FN_mdyhms: case EXOP_FN_Cmdyhms: return 6;
    case EXOP_FN_dow: case EXOP_FN_day: case EXOP_FN_month: case EXOP_FN_year:
    case EXOP_FN_dofy: case EXOP_FN_dofh: case EXOP_FN_dofq: case EXOP_FN_dofm:
    case EXOP_FN_dofw: case EXOP_FN_hofd: case EXOP_FN_qofd: case EXOP_FN_mofd:
    case EXOP_FN_wofd: case EXOP_FN_halfyear: case EXOP_FN_quarter: case EXOP_FN_week:
    case EXOP_FN_doy: case EXOP_FN_Cofc: case EXOP_FN_cofC: case EXOP_FN_hours:
    case EXOP_FN_minutes: case EXOP_FN_seconds: case EXOP_FN_hh: case EXOP_FN_mm:
    case EXOP_FN_ss: case EXOP_FN_hhC: case EXOP_FN_mmC: case EXOP_FN_ssC: case EXOP_FN_dofc:
    case EXOP_FN_dofC: case EXOP_FN_cofd: case EXOP_FN_Cofd: case EXOP_FN_msofhours:
    case EXOP_FN_msofminutes: case EXOP_FN_msofseconds:
        return 1;
    default:
        return 0;
    }
}

// Text-argument calls: the count of strings and numbers they take.
struct TextCall {
    int op;
    int nstr;
    int nnum;
};

constexpr TextCall kTextCalls[] = {
    {EXOP_DATE2_OLD, 2, 0},     {EXOP_DATE3_OLD, 2, 1},    {EXOP_DATE_2, 2, 0},
    {EXOP_DATE_3, 2, 1},        {EXOP_CLOCK_2, 2, 0},      {EXOP_CLOCK_3, 2, 1},
    {EXOP_CLOCKC_2, 2, 0},      {EXOP_CLOCKC_3, 2, 1},     {EXOP_YEARLY_2, 2, 0},
    {EXOP_YEARLY_3, 2, 1},      {EXOP_HALFYEARLY_2, 2, 0}, {EXOP_HALFYEARLY_3, 2, 1},
    {EXOP_QUARTERLY_2, 2, 0},   {EXOP_QUARTERLY_3, 2, 1},  {EXOP_MONTHLY_2, 2, 0},
    {EXOP_MONTHLY_3, 2, 1},     {EXOP_WEEKLY_2, 2, 0},     {EXOP_WEEKLY_3, 2, 1},
    {EXOP_BOFD, 1, 1},          {EXOP_DOFB, 1, 1},
};

const TextCall *text_call(int op) {
    for (const TextCall &c : kTextCalls)
        if (c.op == op) return &c;
    return nullptr;
}

std::string text_of(const StrValue *v) {
    const char *d = reinterpret_cast<const char *>(strval_data(v));
    int32_t n = strval_len(v);
    if (d == nullptr || n <= 0) return std::string();
    size_t len = strnlen(d, static_cast<size_t>(std::min<int32_t>(n, kDateArgMax)));
    return std::string(d, len);
}

double text_call_value(int op, const std::string *s, double y) {
    const char *a = s[0].c_str();
    const char *b = s[1].c_str();
    switch (op) {
    case EXOP_DATE2_OLD: case EXOP_DATE3_OLD: return date_from_string(a, b, y);
    case EXOP_DATE_2: case EXOP_DATE_3: return datetime_from_string(a, b, y, 'd');
    case EXOP_CLOCK_2: case EXOP_CLOCK_3: return datetime_from_string(a, b, y, 'c');
    case EXOP_CLOCKC_2: case EXOP_CLOCKC_3: return datetime_from_string(a, b, y, 'C');
    case EXOP_YEARLY_2: case EXOP_YEARLY_3: return period_from_string('y', a, b, y);
    case EXOP_HALFYEARLY_2: case EXOP_HALFYEARLY_3: return period_from_string('h', a, b, y);
    case EXOP_QUARTERLY_2: case EXOP_QUARTERLY_3: return period_from_string('q', a, b, y);
    case EXOP_MONTHLY_2: case EXOP_MONTHLY_3: return period_from_string('m', a, b, y);
    case EXOP_WEEKLY_2: case EXOP_WEEKLY_3: return period_from_string('w', a, b, y);
    default: return system_missing;
    }
}

}  // namespace

bool date_fn_has(int op) { return numeric_arity(op) > 0 || text_call(op) != nullptr; }

void date_fn_step(ExprFrame &f, int op, int &) {
    if (int k = numeric_arity(op)) {
        double a[6];
        if (pop_args(f, k, a)) f.push(numeric_call(op, a));
        return;
    }
    const TextCall *c = text_call(op);
    if (c == nullptr || !f.need_str(c->nstr) || !f.need(c->nnum)) {
        f.fail(ExprStatus::bad_code);
        return;
    }
    std::string s[2];
    for (int i = 0; i < c->nstr; ++i) {
        StrValue *v = f.pop_str();
        s[i] = text_of(v);
        strtemp_free(v);
    }
    double num = system_missing;
    if (c->nnum) num = f.num[--f.nn];
    double r;
    if (op == EXOP_BOFD) {
        r = bcal_bofd_value(s[0].c_str(), num);
    } else if (op == EXOP_DOFB) {
        r = bcal_dofb_value(s[0].c_str(), num);
    } else {
        r = text_call_value(op, s, num);
    }
    f.push(r);
}
