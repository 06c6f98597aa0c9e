#include "engine/system/date_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DateText, DayMonthYear) {
    struct Row { int m, d, y, rc; const char *text; };
    const Row rows[] = {
        {1, 5, 2015, 0, " 5 Jan 2015"}, {12, 31, -999, 0, "31 Dec -999"},
        {13, 5, 2015, 1, " invld date"}, {1, 0, 2015, 1, " invld date"},
        {1, 32, 2015, 1, " invld date"}, {1, 1, 10000, 1, " invld date"},
        {1, 1, -1000, 1, " invld date"},
    };
    for (const Row &r : rows) {
        char out[DATE_TEXT_SIZE];
        EXPECT_EQ(date_text_dmy(out, r.m, r.d, r.y), r.rc) << r.m << "/" << r.d << "/" << r.y;
        EXPECT_STREQ(out, r.text);
    }
}

}  // namespace
