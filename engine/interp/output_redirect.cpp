#include "engine/interp/output_redirect.h"

#include <cmath>
#include <cstring>

#include "engine/data/pool.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_state.h"
#include "engine/syntax/parse_record.h"

RedirectViewSink redirect_view_sink = nullptr;

namespace {

// Pool kind of temporary matrices.
constexpr PoolObjectType POOL_KIND_TEMP_MATRIX = 19;
// Values below this are negligible.
constexpr double TINY = 1e-15;
// Bytes of the using name kept across a redirection.
constexpr size_t SAVED_USING_BYTES = 5287;

struct RedirectSave {
    OutputStream *stream;
    uint8_t quiet;
    uint8_t cls;
    char using_name[SAVED_USING_BYTES];
    int break_on;
    int pending_break;
};

RedirectSave save_area;
RedirectSave *active = nullptr;

int stream_sink(void *user, RenderedLine *line, int code)
{
    if (line != nullptr && (code == OSTREAM_LINE || code == OSTREAM_PARTIAL))
        redirect_line_sink(user, rline_text(line), rline_text_len(line));
    return 0;
}

}  // namespace

int redirect_output_begin(void *view, int width)
{
    if (active != nullptr)
        return 1;
    RedirectSave &s = save_area;
    s.stream = results_stream;
    s.quiet = out_quiet_level;
    s.cls = out_class;
    std::memcpy(s.using_name, cmd_parse.using_name, SAVED_USING_BYTES);
    s.break_on = break_enabled != 0;
    s.pending_break = out_break;
    OutputStream *stream = ostream_new(0);
    if (stream == nullptr)
        return 1;
    ostream_set_sink(stream, stream_sink, view);
    if (main_results_stream != nullptr)
        stream->ul_links = main_results_stream->ul_links;
    results_stream = stream;
    ostream_set_width(stream, width);
    out_class = OUT_TEXT;
    out_quiet_level = QUIET_NONE;
    set_break_enabled(0);
    break_stash = 0;
    out_break = 0;
    out_tagl("{txt}");
    active = &save_area;
    return 0;
}

void redirect_output_end()
{
    if (active == nullptr)
        return;
    ostream_close(results_stream);
    results_stream = active->stream;
    active = nullptr;
    std::memcpy(cmd_parse.using_name, save_area.using_name, SAVED_USING_BYTES);
    out_quiet_level = save_area.quiet;
    out_class = save_area.cls;
    break_stash = 0;
    out_break = 0;
    set_break_enabled(save_area.break_on);
    out_break = save_area.pending_break;
}

void redirect_line_sink(void *view, const char *text, int length)
{
    if (redirect_view_sink != nullptr)
        redirect_view_sink(view, text, length);
}

bool out_is_main_stream()
{
    return results_stream == main_results_stream;
}

int nomem_rc()
{
    pool_free_type(POOL_KIND_TEMP_MATRIX);
    return out_break != 0 ? 1 : 950;
}

void zero_if_tiny(double *x, const double *ref)
{
    if (std::fabs(*x) < TINY && *ref > TINY)
        *x = 0;
}

int mul_div_round(int a, int b, int c)
{
    const int t = (2 * a * b) / c;
    return (t + 1) / 2;
}
