// Test support: points the output primitives at a stream of its own and
// keeps what reaches it, both as rendered lines (what the user sees) and as
// the stream's tagl log (the markup, with its style directives).
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"

namespace output_capture {

class Capture {
public:
    Capture() {
        saved_stream_ = results_stream;
        saved_state_ = out_state_save();
        saved_break_ = out_break;
        stream_ = ostream_new(0);
        ostream_set_line_callback(stream_, &Capture::on_line, this);
        log_ = std::tmpfile();
        if (log_ != nullptr) ostream_tagl_log(stream_, fileno(log_), OSTREAM_LOG_ATTACH);
        results_stream = stream_;
        out_class = OUT_RESULT;
        out_quiet_level = QUIET_NONE;
        out_break = 0;
        out_suppressed_count = 0;
        error_reset_flag = 1;
    }
    ~Capture() {
        results_stream = saved_stream_;
        out_state_restore(saved_state_);
        out_break = saved_break_;
        if (log_ != nullptr) ostream_tagl_log(stream_, fileno(log_), OSTREAM_LOG_DETACH_NOWRITE);
        ostream_close(stream_);
        if (log_ != nullptr) std::fclose(log_);
    }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    // The rendered lines so far, joined by "\n" (a pending line included).
    std::string text() {
        ostream_flush(stream_);
        std::string all;
        for (size_t i = 0; i < lines_.size(); i++) {
            if (i > 0) all += '\n';
            all += lines_[i];
        }
        return all;
    }
    const std::vector<std::string> &lines() {
        ostream_flush(stream_);
        return lines_;
    }
    // The markup that reached the stream's tagl log.
    std::string markup() {
        ostream_flush(stream_);
        std::string all;
        if (log_ == nullptr) return all;
        std::fflush(log_);
        std::rewind(log_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, log_)) > 0) all.append(buf, n);
        std::fseek(log_, 0, SEEK_END);
        return all;
    }
    void clear() {
        text();
        lines_.clear();
        if (log_ != nullptr) {
            std::fflush(log_);
            if (ftruncate(fileno(log_), 0) == 0) std::rewind(log_);
        }
    }

private:
    static int on_line(void *user, RenderedLine *line, int code) {
        auto *self = static_cast<Capture *>(user);
        if (line != nullptr && (code == OSTREAM_LINE || code == OSTREAM_PARTIAL)) {
            std::string t(rline_text(line), static_cast<size_t>(rline_text_len(line)));
            while (!t.empty() && t.back() == ' ') t.pop_back();
            // A flushed partial line comes again, whole, when it ends.
            if (self->partial_) {
                self->lines_.back() = t;
            } else {
                self->lines_.push_back(t);
            }
            self->partial_ = code == OSTREAM_PARTIAL;
        }
        return 0;
    }

    OutputStream *stream_ = nullptr;
    OutputStream *saved_stream_ = nullptr;
    OutputState saved_state_{};
    int saved_break_ = 0;
    std::FILE *log_ = nullptr;
    std::vector<std::string> lines_;
    bool partial_ = false;
};

}  // namespace output_capture
