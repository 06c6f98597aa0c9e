#include "engine/expr/bcal_lookup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/expr/bcal_file.h"
#include "engine/expr/bcal_object.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/utf8.h"

namespace {

constexpr int kTokenTooLong = 209;
constexpr double kValueLow = -679350;   // both ends excluded
constexpr double kValueHigh = 2936549;

// The name part of a name or %tb format: [b, b + len).
bool name_part(const char *s, const char **b, size_t *len) {
    if (s == nullptr) return false;
    if (s[0] == '%') {
        if (std::strncmp(s, "%tb", 3) != 0) return false;
        s += 3;
        const char *colon = std::strchr(s, ':');
        *len = colon ? static_cast<size_t>(colon - s) : std::strlen(s);
    } else {
        *len = std::strlen(s);
    }
    *b = s;
    return true;
}

double convert(const char *name_or_fmt, double v, bool to_business) {
    if (!(v > kValueLow && v < kValueHigh)) return system_missing;
    const BusinessCalendar *cal = bcal_find(name_or_fmt);
    if (cal == nullptr) return system_missing;
    int32_t x = static_cast<int32_t>(std::trunc(v));
    int32_t r = to_business ? bcal_bofd(cal, x) : bcal_dofb(cal, x);
    return r == BCAL_NO_DATE ? system_missing : r;
}

int paragraph_error(const std::string &body, int rc) {
    out_class = OUT_ERROR;
    out_tagl(("{p 0 4 2}\n" + body + "{p_end}\n").c_str());
    return rc;
}

void post_results(const BusinessCalendar *cal) {
    rresult_set_macro("name", cal->name, static_cast<int>(std::strlen(cal->name)));
    rresult_set_macro("purpose", cal->purpose, static_cast<int>(std::strlen(cal->purpose)));
    rresult_set_scalar("min_date_td", cal->min_cdate, 0);
    rresult_set_scalar("max_date_td", cal->max_cdate, 0);
    rresult_set_scalar("ctr_date_td", cal->ctr_cdate, 0);
    rresult_set_scalar("min_date_tb", static_cast<double>(cal->min_bdate_raw) - cal->ctr_offset, 0);
    rresult_set_scalar("max_date_tb", static_cast<double>(cal->max_bdate_raw) - cal->ctr_offset, 0);
    rresult_set_scalar("n_omitted_dow", cal->dow_count, 0);
    // The two bound markers are not omitted dates of the user's.
    rresult_set_scalar("n_omitted_oth", cal->omit_count >= 2 ? cal->omit_count - 2 : 0, 0);
}

}  // namespace

char *bcal_name_from(char *dst, const char *name_or_fmt) {
    const char *b;
    size_t len;
    if (!name_part(name_or_fmt, &b, &len) || len == 0 || len >= BCAL_NAME_BUF) return nullptr;
    int chars = utf8_char_count(b, static_cast<int>(len));
    if (chars < 1 || chars > BCAL_NAME_CHARS_MAX) return nullptr;
    std::memcpy(dst, b, len);
    dst[len] = 0;
    if (name_check(dst, false) != 0) return nullptr;
    return dst;
}

const BusinessCalendar *bcal_find(const char *name_or_fmt) {
    char name[BCAL_NAME_BUF];
    if (bcal_name_from(name, name_or_fmt) == nullptr) return nullptr;
    if (const BusinessCalendar *cal = bcal_lookup(name)) return cal;
    char path[PATH_SERVICE_BUF];
    if (adopath_find_file(name, "kvbcal", 1, path) == 0) return nullptr;
    if (bcal_load_file(path, name, false, false) != 0 && bcal_lookup(name) == nullptr)
        bcal_store_empty(name);
    return bcal_lookup(name);
}

int tfmt_bcal_codes_offset(const char *fmt) {
    char name[BCAL_NAME_BUF];
    if (fmt == nullptr || std::strncmp(fmt, "%tb", 3) != 0) return 0;
    if (bcal_name_from(name, fmt) == nullptr || std::strcmp(name, "null") == 0) return 0;
    const char *colon = std::strchr(fmt + 3, ':');
    return colon ? static_cast<int>(colon - fmt) + 1 : static_cast<int>(std::strlen(fmt));
}

double bcal_bofd_value(const char *name_or_fmt, double d) { return convert(name_or_fmt, d, true); }
double bcal_dofb_value(const char *name_or_fmt, double b) { return convert(name_or_fmt, b, false); }

double bcal_dofb_cal(const BusinessCalendar *cal, double b) {
    if (cal == nullptr || !(b > kValueLow && b < kValueHigh)) return system_missing;
    int32_t r = bcal_dofb(cal, static_cast<int32_t>(std::trunc(b)));
    return r == BCAL_NO_DATE ? system_missing : r;
}

int bcalendar_cmd(int) {
    std::string sub = tok_get(&cmd_tok, tok_delims);
    if (sub != "load") return error(198);
    rresult_clear();
    std::string token = tok_get(&cmd_tok, " ");
    if (token.empty()) {
        out_class = OUT_ERROR;
        out_text("nothing found where calendar name or %fmt expected");
        out_newline();
        return 198;
    }
    if (token.size() >= static_cast<size_t>(kTokenTooLong))
        return paragraph_error("\"" + token + "\"\nis too long to be a calendar name of %fmt\n", 198);
    bool debug = false;
    std::string extra = tok_get(&cmd_tok, tok_delims);
    if (!extra.empty() && extra[0] == '1') {
        debug = true;
        extra = tok_get(&cmd_tok, tok_delims);
    }
    if (!extra.empty()) return paragraph_error("\"" + extra + "\"\nfound where nothing expected\n", 198);
    char name[BCAL_NAME_BUF];
    if (bcal_name_from(name, token.c_str()) == nullptr)
        return paragraph_error("{bf}" + token + "{rm}\nis an invalid calendar name or %fmt\n", 198);
    char path[PATH_SERVICE_BUF];
    if (adopath_find_file(name, "kvbcal", 1, path) == 0)
        return paragraph_error("file {bf}\n" + std::string(name) + ".kvbcal{rm}\nnot found\n", 601);
    out_class = OUT_TEXT;
    out_tagl(("{p 0 4 2}\nloading {bf}" + std::string(path) + "{rm} ...\n{p_end}\n").c_str());
    out_newline();
    if (int rc = bcal_load_file(path, name, true, debug)) return rc;
    if (const BusinessCalendar *cal = bcal_lookup(name)) post_results(cal);
    return 0;
}
