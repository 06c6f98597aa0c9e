#include "engine/data/display_cmd.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/strl.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/str_value.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/line_input.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"
#include "engine/system/utf8.h"

#include "engine/interp/dispatch.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/interp/tokenizer.h"

#include "console/frontend.h"

namespace {

constexpr const char DEFAULT_FORMAT[] = "%10.0g";
// Version thresholds (times 100): tagl output, and the old quiet rule.
constexpr int VERSION_TAGL = 700;
constexpr int VERSION_QUIET_RESET = 220;
// Repeat counts and columns are kept in 64 bits and saturate here, so that
// nested _dup's cannot overflow.
constexpr int64_t DISPLAY_COUNT_MAX = INT32_MAX;

enum DisplayMode { MODE_PLAIN = 0, MODE_TAGL_CLASS = 1, MODE_TAGL = 2 };
enum PendingKind { KIND_NUMERIC = 1, KIND_STRING = 2 };

template <class F>
struct ScopeExit {
    F fn;
    ~ScopeExit() { fn(); }
};
template <class F>
ScopeExit<F> on_scope_exit(F fn)
{
    return ScopeExit<F>{fn};
}

struct DisplayState {
    char *buffer;         // null: the results stream
    size_t len;           // bytes in buffer
    int mode;
    bool style_set;
    char fmt[FMT_SLOT_SIZE];
    int fmt_kind;
    bool fmt_given;       // fmt came from a %fmt item, not the default
    int64_t count;
    int64_t column;
    bool line_end;
};

int64_t saturate(int64_t v)
{
    return v > DISPLAY_COUNT_MAX ? DISPLAY_COUNT_MAX : v;
}

void reset_pending(DisplayState *d)
{
    str_copy_bounded(d->fmt, DEFAULT_FORMAT, sizeof d->fmt);
    d->fmt_kind = KIND_NUMERIC;
    d->fmt_given = false;
    d->count = 1;
}

// One piece of text to the target in the current mode.
void write_piece(DisplayState *d, const char *text, size_t n)
{
    if (d->buffer) {
        if (d->len + n < static_cast<size_t>(line_max)) {
            std::memcpy(d->buffer + d->len, text, n);
            d->len += n;
            d->buffer[d->len] = '\0';
        }
        return;
    }
    std::string piece(text, n);
    switch (d->mode) {
    case MODE_PLAIN:
        out_text(piece.c_str());
        break;
    case MODE_TAGL_CLASS:
        out_apply_class();
        out_tagl(piece.c_str());
        break;
    default:
        out_tagl(piece.c_str());
        break;
    }
}

void write_blanks(DisplayState *d, int64_t n)
{
    if (n <= 0)
        return;
    if (d->buffer) {
        while (n-- > 0 && d->len < static_cast<size_t>(line_max) - 1) {
            d->buffer[d->len++] = ' ';
            d->buffer[d->len] = '\0';
        }
        return;
    }
    if (d->mode == MODE_TAGL_CLASS)
        out_apply_class();
    while (n > 0 && !out_break) {
        const int chunk = n > INT_MAX ? INT_MAX : static_cast<int>(n);
        out_spaces(chunk);
        n -= chunk;
    }
}

// Blanks before and after a text of the given width under the pending
// format; only a string format pads, and only when it is wider.
void string_padding(const DisplayState *d, int64_t width, int64_t *before,
                     int64_t *after, int64_t *new_width)
{
    *before = *after = 0;
    *new_width = width;
    FmtSpec spec;
    if (d->fmt_kind != KIND_STRING || fmt_parse(d->fmt, FMT_MODE_STRING, &spec) != 0)
        return;
    if (spec.width <= width)
        return;
    const int64_t pad = spec.width - width;
    if (spec.just < 0) {
        *after = pad;
    } else if (spec.just == 0) {
        *before = pad / 2;
        *after = pad - pad / 2;
    } else {
        *before = pad;
    }
    *new_width = spec.width;
}

// A quoted literal at the last token's start, read from the raw line so that
// literals longer than a token are whole. Leaves the tokenizer after it.
void display_literal(DisplayState *d)
{
    char *p = tok_last_start(&cmd_tok);
    if (p == nullptr)
        p = cmd_tok.c_ptr;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char *start;
    const char *end;
    const char *after;
    if (p[0] == '`' && p[1] == '"') {
        int depth = 0;
        after = skip_compound_quoted(p, &depth);
        start = p + 2;
        end = depth == 0 ? after - 2 : after;
    } else {
        bool unterminated = false;
        after = skip_dquoted(p, &unterminated);
        start = p + 1;
        end = unterminated ? after : after - 1;
    }
    if (end < start)
        end = start;
    const size_t n = static_cast<size_t>(end - start);
    const int64_t width = utf8_display_width(start, static_cast<int>(n));
    int64_t before, pad_after, shown;
    string_padding(d, width, &before, &pad_after, &shown);

    std::string piece(static_cast<size_t>(before), ' ');
    piece.append(start, n);
    piece.append(static_cast<size_t>(pad_after), ' ');
    for (int64_t i = 0; i < d->count && !out_break; ++i) {
        write_piece(d, piece.data(), piece.size());
        d->column = saturate(d->column + shown);
    }
    tok_init(&cmd_tok, const_cast<char *>(after));
    reset_pending(d);
}

// A string value, count times, padded by the pending string format.
// 1 when a Break or failure of the stream ends the command.
int display_string_value(DisplayState *d, StrValue *value)
{
    StrValue *shown_value = value;
    StrValue *copy = nullptr;
    if (strval_kind(value) == STRVAL_KIND_BINARY) {
        str_display_copy(&copy, value, INT32_MAX, 0, 1);
        shown_value = copy;
    }
    auto release = on_scope_exit([&] {
        if (copy)
            strtemp_free(copy);
    });
    const char *text = reinterpret_cast<const char *>(strval_data(shown_value));
    int32_t n = strval_len(shown_value);
    if (text == nullptr || n < 0)
        n = 0;
    const int64_t width = utf8_display_width(text ? text : "", n);
    int64_t before, pad_after, shown;
    string_padding(d, width, &before, &pad_after, &shown);

    for (int64_t i = 0; i < d->count; ++i) {
        if (d->buffer) {
            write_blanks(d, before);
            write_piece(d, text ? text : "", static_cast<size_t>(n));
            write_blanks(d, pad_after);
        } else {
            write_blanks(d, before);
            if (d->mode == MODE_TAGL_CLASS)
                out_apply_class();
            if (out_strvalue(shown_value, d->mode != MODE_PLAIN) != 0)
                return 1;
            write_blanks(d, pad_after);
            if (out_break)
                return 1;
        }
        d->column = saturate(d->column + shown);
    }
    return 0;
}

// An expression from start (the item's first character, a leading "="
// already skipped). 0 or the code of the failure, reported.
int display_expression(DisplayState *d, char *start)
{
    tok_init(&cmd_tok, start);
    ExprProgram prog;
    expr_prog_clear(&prog);
    int rc = expr_compile(&cmd_tok, &prog, EXPR_NUM_OR_STR, false, false, nullptr, 0);
    if (rc != 0)
        return rc;
    auto destroy = on_scope_exit([&] { expr_prog_destroy(&prog); });

    if (prog.result_type == EXPR_RESULT_STRING) {
        StrValue *v = nullptr;
        const int erc = expr_eval_value(&prog, 1, &v);
        if (erc != 0) {
            if (v)
                strtemp_free(v);
            if (erc == EXPR_RC_BAD_CODE)
                return expr_report_failure(erc);
            return strl_storage_error(erc);
        }
        const int stop = display_string_value(d, v);
        strtemp_free(v);
        reset_pending(d);
        return stop ? -1 : 0;
    }

    // Evaluation failures show "."; a program the evaluator cannot run is
    // an error, never a silent ".".
    double x = 0;
    if (expr_eval_double_fast(&cmd_parse, &prog, 1, &x) == EXPR_RC_BAD_CODE)
        return expr_report_failure(EXPR_RC_BAD_CODE);
    const bool numeric_fmt = d->fmt_kind == KIND_NUMERIC;
    char text[FMT_RESULT_MAX + 1];
    format_number_to(text, numeric_fmt ? d->fmt : DEFAULT_FORMAT, x);
    const char *shown = text;
    if (!(numeric_fmt && d->fmt_given))
        shown = trim_blanks(text);
    const size_t n = std::strlen(shown);
    for (int64_t i = 0; i < d->count && !out_break; ++i) {
        write_piece(d, shown, n);
        d->column = saturate(d->column + static_cast<int64_t>(n));
    }
    reset_pending(d);
    return 0;
}

// "in"/"as" word. 0 or 198 (reported).
int set_style(DisplayState *d)
{
    struct StyleWord {
        const char *word;
        int min;
        int cls;
    };
    static constexpr StyleWord words[] = {
        {"yellow", 1, OUT_RESULT}, {"result", 3, OUT_RESULT},
        {"green", 1, OUT_TEXT},    {"text", 4, OUT_TEXT},
        {"txt", 3, OUT_TEXT},      {"blue", 1, OUT_TEXT},
        {"red", 1, OUT_ERROR},     {"error", 3, OUT_ERROR},
        {"white", 1, OUT_INPUT},   {"command", 3, OUT_INPUT},
        {"input", 3, OUT_INPUT},
    };
    const char *w = tok_get(&cmd_tok, tok_delims);
    if (*w == '\0')
        return error(198);
    for (const StyleWord &s : words) {
        if (abbrev_match(w, s.word, s.min)) {
            out_class = static_cast<uint8_t>(s.cls);
            d->style_set = true;
            if (d->mode != MODE_PLAIN)
                d->mode = MODE_TAGL_CLASS;
            return 0;
        }
    }
    if (abbrev_match(w, "tagl", 1)) {
        d->mode = d->style_set ? MODE_TAGL_CLASS : MODE_TAGL;
        return 0;
    }
    return error(198);
}

// "_char(#)": codes 1..127 as the byte, 128..255 as the Latin-1 character
// in UTF-8.
int display_char(DisplayState *d)
{
    int code = 0;
    if (display_int_arg(&cmd_tok, &code, 0) != 0 || code < 1 || code > 255)
        return error(198);
    char bytes[3];
    size_t n;
    if (code < 128) {
        bytes[0] = static_cast<char>(code);
        n = 1;
    } else {
        bytes[0] = static_cast<char>(0xC0 | (code >> 6));
        bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
        n = 2;
    }
    for (int64_t i = 0; i < d->count && !out_break; ++i)
        write_piece(d, bytes, n);
    d->column = saturate(d->column + d->count);
    d->count = 1;
    return 0;
}

int display_column(DisplayState *d)
{
    int col = 0;
    if (display_int_arg(&cmd_tok, &col, INT_MIN) != 0 || col < DISPLAY_COLUMN_MIN)
        return error(198);
    if (col < 1)
        col = 0;
    if (d->mode != MODE_PLAIN) {
        char directive[32];
        std::snprintf(directive, sizeof directive, "{col %d}", col);
        write_piece(d, directive, std::strlen(directive));
    } else if (d->column < col) {
        write_blanks(d, col - d->column);
        d->column = col;
    }
    return 0;
}

int display_newline(DisplayState *d)
{
    int k = 1;
    if (display_int_arg(&cmd_tok, &k, 1) != 0 || k < 0)
        return error(198);
    const int64_t n = saturate(d->count * k);
    for (int64_t i = 0; i < n; ++i) {
        pump_gui_events();
        out_newline();
        if (out_break)
            return out_break;
    }
    d->column = 1;
    d->count = 1;
    return 0;
}

// "_request(name)" / "_request2(name)": a keyboard line into a macro.
// 0 to go on, -1 when the line ends after ")", else a reported code.
int display_request(DisplayState *d, bool untrimmed)
{
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "(") != 0)
        return error(198);
    char name[TOK_BUF_SIZE];
    str_copy_bounded(name, tok_get(&cmd_tok, tok_delims), sizeof name);
    if (int rc = name_check(name, true))
        return rc;

    const int size = conslen < line_buf_size ? conslen : line_buf_size;
    char *saved_line = static_cast<char *>(scratch_alloc(static_cast<size_t>(size)));
    if (saved_line == nullptr)
        return 9710;
    std::memcpy(saved_line, line_buf, static_cast<size_t>(size));
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);

    int rc = 0;
    {
        auto restore = on_scope_exit([&] {
            std::memcpy(line_buf, saved_line, static_cast<size_t>(size));
            tok_restore_pos(&cmd_tok, &pos);
            scratch_release(saved_line);
        });
        const char *value = "";
        if (!untrimmed && plain_output) {
            error(8002);
        } else {
            out_flush();
            line_buf[0] = '\0';
            if (input_line_read(size, untrimmed, true, 0) < 0)
                line_buf[0] = '\0';
            char *p = line_buf;
            if (!untrimmed)
                p = trim_blanks(p);
            value = p;
        }
        rc = macro_set(name, value);
    }
    if (rc != 0)
        return error(rc);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0)
        return error(198);
    if (tok_peek_nonblank(&cmd_tok)[0] == '\0')
        return -1;
    d->column = 1;
    return 0;
}

// A directive word that the buffer form does not take falls through to the
// expression rule.
bool is(const char *t, const char *word, int min, bool stream_only, const DisplayState *d)
{
    if (stream_only && d->buffer)
        return false;
    return abbrev_match(t, word, min) != 0;
}

// One item starting with token t. 0 to go on, -1 to stop with out_break
// (no line end), else a return code already reported.
int display_item(DisplayState *d, const char *t, char *item_start)
{
    int k = 0;
    if (t[0] == '"') {
        display_literal(d);
        return 0;
    }
    if (!d->buffer && (std::strcmp(t, "in") == 0 || std::strcmp(t, "as") == 0))
        return set_style(d);
    if (is(t, "_continue", 1, true, d)) {
        d->line_end = false;
        return 0;
    }
    if (is(t, "_page", 2, true, d)) {
        out_text_nomore("");
        return 0;
    }
    if (is(t, "_skip", 2, false, d)) {
        if (display_int_arg(&cmd_tok, &k, 1) != 0)
            return error(198);
        const int64_t n = saturate(d->count * (k > 0 ? k : 0));
        write_blanks(d, n);
        d->column = saturate(d->column + n);
        d->count = 1;
        return 0;
    }
    if (is(t, "_char", 5, false, d))
        return display_char(d);
    if (is(t, "_column", 4, false, d))
        return display_column(d);
    if (is(t, "_dup", 2, false, d)) {
        if (display_int_arg(&cmd_tok, &k, -1) != 0 || k < 0)
            return error(198);
        d->count = saturate(d->count * k);
        return 0;
    }
    if (is(t, "_newline", 2, true, d))
        return display_newline(d);
    if (is(t, "_quote", 6, true, d)) {
        for (int64_t i = 0; i < d->count && !out_break; ++i)
            write_piece(d, "\"", 1);
        d->count = 1;
        return 0;
    }
    if (is(t, "_request", 2, true, d))
        return display_request(d, false);
    if (is(t, "_request2", 9, true, d))
        return display_request(d, true);
    if (t[0] == '%') {
        char fmt[FMT_SLOT_SIZE];
        const int kind = fmt_read_rest(&cmd_tok, fmt, FMT_MODE_BOTH);
        if (kind < 0)
            return error(120);
        str_copy_bounded(d->fmt, fmt, sizeof d->fmt);
        d->fmt_kind = kind;
        d->fmt_given = true;
        return 0;
    }
    if (std::strcmp(t, ",") == 0) {
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), ",") != 0) {
            tok_unget(&cmd_tok);
            write_blanks(d, 1);
        }
        return 0;
    }
    if (std::strcmp(t, "_asis") == 0) {
        d->mode = MODE_PLAIN;
        return 0;
    }
    if (std::strcmp(t, "=") == 0)
        item_start = cmd_tok.c_ptr;
    return display_expression(d, item_start);
}

int display_entry()
{
    if (by_state != 0)
        return error(190);
    cmd_parse.in_first = obs_range_first = 1;
    cmd_parse.in_last = obs_range_last = cur_N;
    const uint8_t saved_quiet = out_quiet_level;
    const bool old_quiet = version_in_force < VERSION_QUIET_RESET;
    if (old_quiet)
        out_quiet_level = 0;
    auto restore = on_scope_exit([&] {
        if (old_quiet)
            out_quiet_level = saved_quiet;
    });
    return display_items(nullptr);
}

}  // namespace

int display_int_arg(Tokenizer *tok, int *out, int dflt)
{
    *out = dflt;
    if (std::strcmp(tok_get(tok, tok_delims), "(") != 0) {
        tok_unget(tok);
        return 0;
    }
    const char *t = tok_get(tok, tok_delims_nopm);
    const char *p = t;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '\0')
        return 198;
    for (const char *q = p; *q; ++q)
        if (*q < '0' || *q > '9')
            return 198;
    // Digits only, so a long run is simply too large.
    if (std::strlen(p) > 6)
        return 198;
    int v = std::atoi(p);
    if (*t == '-')
        v = -v;
    if (v > DISPLAY_ARG_MAX)
        return 198;
    if (std::strcmp(tok_get(tok, tok_delims), ")") != 0)
        return 198;
    *out = v;
    return 0;
}

int fmt_read_rest(Tokenizer *tok, char *out, int mode)
{
    // The format runs from right after the "%" to the next blank; a blank
    // right after the "%" leaves it empty.
    char *rest = tok->c_ptr;
    char *stop = rest;
    while (*stop != '\0' && *stop != ' ')
        ++stop;
    tok_init(tok, stop);
    const size_t n = static_cast<size_t>(stop - rest);
    // A format has at most FMT_TEXT_MAX characters; a longer text is not
    // cut into one that might pass.
    if (n + 1 > static_cast<size_t>(FMT_TEXT_MAX)) {
        out[0] = '\0';
        return -1;
    }
    char fmt[FMT_SLOT_SIZE];
    fmt[0] = '%';
    std::memcpy(fmt + 1, rest, n);
    fmt[n + 1] = '\0';
    FmtSpec spec;
    if (fmt_parse(fmt, mode, &spec) != 0) {
        out[0] = '\0';
        return -1;
    }
    str_copy_bounded(out, fmt, FMT_SLOT_SIZE);
    return spec.fclass == 's' ? 2 : 1;
}

ReturnCode display_items(char *buffer)
{
    DisplayState d{};
    d.buffer = buffer;
    if (version_in_force < VERSION_TAGL) {
        d.mode = MODE_PLAIN;
    } else {
        d.mode = MODE_TAGL;
        if (!buffer)
            out_apply_class();
    }
    if (buffer)
        buffer[0] = '\0';
    out_class = OUT_RESULT;
    reset_pending(&d);
    d.column = 1;
    d.line_end = true;

    for (;;) {
        // An expression is compiled from where its first token began.
        char *item_start = cmd_tok.c_ptr;
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (*t == '\0')
            break;
        const int rc = display_item(&d, t, item_start);
        if (rc < 0)
            return out_break;
        if (rc != 0)
            return rc;
        if (out_break && !buffer)
            return out_break;
    }
    if (!buffer) {
        if (d.line_end)
            out_newline();
        out_flush();
        pump_gui_events();
    }
    return out_break;
}

ReturnCode display_cmd(int)
{
    return display_entry();
}

ReturnCode di_g_cmd(int)
{
    if (!di_g)
        return 0;
    return display_entry();
}

ReturnCode display_text_fn(char *out)
{
    cmd_parse.in_first = obs_range_first = 1;
    cmd_parse.in_last = obs_range_last = cur_N;
    return display_items(out);
}
