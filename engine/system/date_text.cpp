#include "engine/system/date_text.h"

#include <cstdio>

int date_text_dmy(char *out, int month, int day, int year) {
    static constexpr const char *MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < -999 || year > 9999) {
        std::snprintf(out, DATE_TEXT_SIZE, " invld date");
        return 1;
    }
    std::snprintf(out, DATE_TEXT_SIZE, "%2d %s%5d", day, MONTHS[month - 1], year);
    return 0;
}
