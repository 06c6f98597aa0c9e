#include "console/console_sink.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/renditions.h"
#include "console/terminal.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_state.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"

namespace {

int pending_column = 0;
constexpr char kMore[] = "--more--";
constexpr size_t kMoreLen = sizeof kMore - 1;
// The prompt shows in the plain link rendition.
constexpr unsigned ATTR_MORE_PROMPT = 6;
// Plain input class.
constexpr unsigned ATTR_INPUT = 5;

}  // namespace

int term_more_prompt() {
    if (plain_output || (main_results_stream && !main_results_stream->more_on)) return ' ';
    const std::string r = conren_switch(ATTR_MORE_PROMPT);
    term_write(r.data(), r.size());
    term_write_flush(kMore, kMoreLen);
    term_raw_begin();
    int key = term_read_key();
    while (key == -2) key = term_read_key();  // a resize while waiting
    term_raw_end();
    if (key < 0) key = 'q';  // end of input: stop the output
    if (key == TKEY_ENTER) key = 10;
    for (size_t i = 0; i < kMoreLen; ++i) term_put_byte(8);
    term_write_flush("        ", kMoreLen);
    for (size_t i = 0; i < kMoreLen; ++i) term_put_byte(8);
    return key > 255 ? ' ' : key;
}

void term_prompt() {
    const std::string r = conren_switch(ATTR_INPUT);
    term_write(r.data(), r.size());
    term_write_flush(". ", 2);
}

int console_sink(void *, RenderedLine *line, int code) {
    switch (code) {
    case OSTREAM_LINE:
    case OSTREAM_PARTIAL: {
        if (!line) return 0;
        char buf[TAGL_LINE_TEXT_MAX + 2];
        const int n = std::clamp(rline_text_len(line), 0, TAGL_LINE_TEXT_MAX);
        std::memcpy(buf, rline_text(line), static_cast<size_t>(n));
        buf[n] = '\0';
        if (line_has_drawing(rline_runs(line))) line_drawing_to_ascii(rline_runs(line), buf);
        const int from = (pending_column > 0 && pending_column <= n) ? pending_column : 0;
        const uint8_t *runs = rline_runs(line);
        for (int pos = from; pos < n;) {
            uint16_t attr = 0;
            int end = line_run_next(runs, pos, &attr);
            if (end <= pos || end > n) end = n;
            const std::string r = conren_switch(attr);
            term_write(r.data(), r.size());
            term_write(buf + pos, static_cast<size_t>(end - pos));
            pos = end;
        }
        if (code == OSTREAM_LINE) {
            term_write("\n", 1);
            pending_column = 0;
        } else {
            pending_column = n;
        }
        return 0;
    }
    case OSTREAM_FLUSHED:
        term_flush();
        return 0;
    case OSTREAM_MORE:
        term_flush();
        return term_more_prompt();
    case OSTREAM_INPUT_END:
        term_write_flush("\n", 1);
        pending_column = 0;
        return 0;
    default:
        return 0;
    }
}
