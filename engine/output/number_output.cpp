#include "engine/output/number_output.h"

#include <cstdio>

#include "engine/interp/output_prims.h"
#include "engine/output/int_text.h"
#include "engine/output/number_format.h"
#include "engine/output/value_label_format.h"

int out_number(const char *fmt, double x) {
    format_number(fmt, x);
    return out_msgbuf();
}

int out_result_number(const char *fmt, double x) {
    char buf[FMT_RESULT_MAX + 1];
    out_class = OUT_RESULT;
    return out_text(format_number_to(buf, fmt, x));
}

int out_value_labeled(const char *fmt, double x, const ValueLabel *vlabel) {
    format_value_labeled(fmt, x, vlabel);
    return out_msgbuf();
}

int out_int(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return out_text(buf);
}

int out_int_right(int n) {
    char buf[16];
    return out_text(int_text_right(buf, 0, n));
}

int out_uint(unsigned n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", n);
    return out_text(buf);
}

int out_hex(unsigned n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", n);
    return out_text(buf);
}
