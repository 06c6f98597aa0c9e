// Finding business calendars by name or by a %tb display format, loading
// the file <name>.kvbcal from the ado-path on first use; bofd() and dofb()
// of expressions; the %tb display path; and the _bcalendar command.
//
// A calendar name has 1 to BCAL_NAME_CHARS_MAX characters and is a valid
// name. A text that begins with "%" names the calendar after "%tb" up to ":".
//
// Promises: a file that fails to load quietly leaves an empty, invalid
// calendar under its name, so it is not read again for every observation
// (until the dataset is cleared or _bcalendar loads it again).
// Needs: bcal_object.h, bcal_file.h, adopath_find_file, name_check, r().
#pragma once

struct BusinessCalendar;

constexpr int BCAL_NAME_CHARS_MAX = 10;
constexpr int BCAL_NAME_BUF = 48;

// dst (BCAL_NAME_BUF bytes) holding the name, or NULL when there is none.
char *bcal_name_from(char *dst, const char *name_or_fmt);
// The calendar, or NULL (an empty calendar left by a failed load counts).
const BusinessCalendar *bcal_find(const char *name_or_fmt);
// The offset where a %tb format's layout begins, or 0 when fmt is not a %tb
// format with a valid name other than "null".
int tfmt_bcal_codes_offset(const char *fmt);

double bcal_bofd_value(const char *name_or_fmt, double d);
double bcal_dofb_value(const char *name_or_fmt, double b);
double bcal_dofb_cal(const BusinessCalendar *cal, double b);

int bcalendar_cmd(int mode);
