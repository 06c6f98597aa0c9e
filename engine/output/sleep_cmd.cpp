#include "engine/output/sleep_cmd.h"

#include <cstdint>
#include <string>
#include <sys/time.h>
#include <unistd.h>

#include "console/frontend.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"

namespace {

constexpr int64_t USEC_PER_SEC = 1000000;
// A wait is counted in 64-bit microseconds (the 32-bit count would wrap
// after about 35 minutes); longer requests than this are cut to it, which is
// beyond any real wait.
constexpr double SLEEP_USEC_MAX = 9.0e18;
constexpr useconds_t POLL_USEC = 1000;

int64_t now_usec(bool *ok)
{
    struct timeval tv;
    *ok = gettimeofday(&tv, nullptr) == 0;
    return static_cast<int64_t>(tv.tv_sec) * USEC_PER_SEC + tv.tv_usec;
}

}  // namespace

int sleep_cmd(int)
{
    // A sign belongs to the number.
    std::string word = tok_get(&cmd_tok, tok_delims_nopm);
    double ms = 0;
    // Nothing at all would read " not found".
    if (word.empty())
        return error(198);
    if (text_to_double(word.c_str(), &ms, false) != 0)
        return name_error(5, word.c_str());
    std::string extra = tok_get(&cmd_tok, tok_delims_nopm);
    if (!extra.empty())
        return err_not_allowed(extra.c_str());
    if (ms < 0)
        return error(198);

    double usec = ms * 1000.0;
    if (usec > SLEEP_USEC_MAX)
        usec = SLEEP_USEC_MAX;
    bool ok = true;
    const int64_t end = now_usec(&ok) + static_cast<int64_t>(usec);
    while (ok) {
        if (now_usec(&ok) >= end || !ok)
            break;
        if (out_break)
            return out_break;
        usleep(POLL_USEC);
        drain_gui_events();
    }
    return out_break;
}

int out_plural_s(int n)
{
    if (n != 1)
        out_char('s');
    return out_space();
}
