#include "engine/interp/text_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/expr/function_tables.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

// --- Bounded copies -------------------------------------------------------

char *str_copy_bounded(char *dst, const char *src, int size)
{
    if (dst == nullptr || size < 1)
        return dst;
    const size_t n = strnlen(src, static_cast<size_t>(size - 1));
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char *str_copy_prefix(char *dst, const char *src, int pos)
{
    // The source is only read: cutting it in place, as a NUL at pos-1 would,
    // gives the same copy without writing to it.
    const size_t want = pos > 1 ? static_cast<size_t>(pos - 1) : 0;
    const size_t n = strnlen(src, want);
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char *token_span_text(char *dst, int size, const char *start, const char *end,
                      const char *prefix, bool with_prefix)
{
    if (size < 1)
        return dst;
    std::string text;
    if (with_prefix && prefix) {
        text = prefix;
        text += ' ';
    }
    if (start && end && end > start) {
        while (start < end && *start == ' ')
            ++start;
        text.append(start, static_cast<size_t>(end - start));
    }
    return str_copy_bounded(dst, text.c_str(), size);
}

char *token_span_text(char *dst, int size, const Tokenizer *t, const char *prefix,
                      bool with_prefix)
{
    return token_span_text(dst, size, t->lc_ptr, t->c_ptr, prefix, with_prefix);
}

// --- Right-justified integer texts -----------------------------------------

namespace {

int clamp_width(int width)
{
    return std::clamp(width, 0, INT_TEXT_WIDTH_MAX);
}

// Pads text on the left with blanks to width; dst holds the result.
char *pad_left(char *dst, const char *text, int width)
{
    const int len = static_cast<int>(std::strlen(text));
    const int pad = width > len ? width - len : 0;
    std::memset(dst, ' ', static_cast<size_t>(pad));
    std::memcpy(dst + pad, text, static_cast<size_t>(len) + 1);
    return dst;
}

}  // namespace

char *int_text_right(char *dst, int width, int n)
{
    char digits[INT_TEXT_DIGITS_MAX + 1];
    std::snprintf(digits, sizeof digits, "%d", n);
    return pad_left(dst, digits, clamp_width(width));
}

char *int_text_right_b(char *dst, int width, int n) { return int_text_right(dst, width, n); }
char *int_text_right_c(char *dst, int width, int n) { return int_text_right(dst, width, n); }

char *int_text_commas(char *dst, int width, int n)
{
    char grouped[COUNT_TEXT_SIZE];
    const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    format_count_commas(grouped, 0, magnitude);
    char text[COUNT_TEXT_SIZE + 1];
    std::snprintf(text, sizeof text, "%s%s", n < 0 ? "-" : "", grouped);
    return pad_left(dst, text, std::clamp(width, 0, INT_TEXT_COMMAS_WIDTH_MAX));
}

char *int_text_right_grouped(char *dst, int width, int n) { return int_text_commas(dst, width, n); }

// --- Display-format helpers ------------------------------------------------

int fmt_display_width(const char *fmt)
{
    FmtSpec spec;
    if (fmt == nullptr || fmt_parse(fmt, FMT_MODE_ANY, &spec) != 0)
        return 9;
    return spec.width;
}

char *fmt_blank_width(const char *fmt)
{
    const int w = std::clamp(fmt_display_width(fmt), 0, MSGBUF_SIZE - 1);
    std::memset(msgbuf, ' ', static_cast<size_t>(w));
    msgbuf[w] = '\0';
    return msgbuf;
}

char *fmt_blank_text(const char *fmt) { return fmt_blank_width(fmt); }

char *fmt_as_string_format(const char *fmt, char *dst, int mode)
{
    FmtSpec spec;
    if (fmt == nullptr || fmt_parse(fmt, FMT_MODE_ANY, &spec) != 0) {
        std::snprintf(dst, FMT_SLOT_SIZE, "%%9s");
        return dst;
    }
    int w = spec.width;
    if (mode == -1)
        w = -w;
    else if (mode == 0 && spec.just < 0)
        w = -w;
    std::snprintf(dst, FMT_SLOT_SIZE, "%%%ds", w);
    return dst;
}

namespace {

// The shared work of fmt_with_width and fmt_with_width_t. Returns 0, or 120
// when fmt itself is no format (dst is then fmt). fit: shorten a date vfmt
// that is wider than fmt.
int with_width(const char *fmt, const char *vfmt, char *dst, bool fit)
{
    FmtSpec f, v;
    const bool fok = fmt != nullptr && fmt_parse(fmt, FMT_MODE_ANY, &f) == 0;
    const bool vok = vfmt != nullptr && fmt_parse(vfmt, FMT_MODE_ANY, &v) == 0;
    if (fok && vok) {
        if (v.letter == 't') {
            if (fit && v.width > f.width) {
                // A date format shortened to the width is not available yet;
                // the caller's own format is the one that fits.
                str_copy_bounded(dst, fmt, FMT_SLOT_SIZE);
                return 0;
            }
            str_copy_bounded(dst, vfmt, FMT_SLOT_SIZE);
            return 0;
        }
        if ((v.letter == 'f' || v.letter == 'g') && v.decimals < v.width) {
            std::snprintf(dst, FMT_SLOT_SIZE, "%%%d.%d%c%s", f.width, v.decimals,
                          v.letter, v.comma == 'c' ? "c" : "");
            return 0;
        }
    }
    if (dst != fmt)
        str_copy_bounded(dst, fmt ? fmt : "", FMT_SLOT_SIZE);
    return fok ? 0 : 120;
}

}  // namespace

char *fmt_with_width(const char *fmt, const char *vfmt, char *dst)
{
    with_width(fmt, vfmt, dst, false);
    return dst;
}

int fmt_with_width_t(const char *fmt, const char *vfmt, char *dst)
{
    return with_width(fmt, vfmt, dst, true);
}

int out_value_width(const char *fmt, double x, const ValueLabel *vl, int width)
{
    std::string text;
    char label[FMT_RESULT_MAX + 1];
    if (vl != nullptr && vlab_value_text(vl, x, label, -1, sizeof label) == 1)
        text = label;
    else
        text = format_number(fmt, x);
    int cols = utf8_display_width(text.c_str(), -1);
    if (cols < 0)
        cols = static_cast<int>(text.size());
    int pad = width > cols ? width - cols : 0;
    pad = std::min(pad, MSGBUF_SIZE - 1);
    std::memset(msgbuf, ' ', static_cast<size_t>(pad));
    str_copy_bounded(msgbuf + pad, text.c_str(), MSGBUF_SIZE - pad);
    return out_msgbuf();
}

// --- Descriptor reads and writes -------------------------------------------

namespace {

// Calls op (read or write) on pieces of at most chunk bytes until len bytes
// are done, op reports 0 (end of file), or op fails (-1 is returned).
template <typename Op>
int chunked(int len, int chunk, Op op)
{
    if (len <= 0)
        return 0;
    int done = 0;
    while (done < len) {
        const int piece = std::min(chunk, len - done);
        const ssize_t r = op(done, piece);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += static_cast<int>(r);
    }
    return done;
}

}  // namespace

int fd_write_all(int fd, const void *buf, int len)
{
    const char *p = static_cast<const char *>(buf);
    return chunked(len, FD_CHUNK, [&](int off, int n) { return ::write(fd, p + off, n); });
}

int fd_write_chunked(int fd, const void *buf, int len) { return fd_write_all(fd, buf, len); }

int fd_read_all(int fd, void *buf, int len)
{
    char *p = static_cast<char *>(buf);
    return chunked(len, FD_CHUNK, [&](int off, int n) { return ::read(fd, p + off, n); });
}

int fd_read_chunked(int fd, void *buf, int len) { return fd_read_all(fd, buf, len); }

int fd_read_big(int fd, void *buf, int len)
{
    if (len <= 0)
        return 0;
    char *p = static_cast<char *>(buf);
    if (len <= FD_BIG_ONE_CALL) {
        ssize_t r;
        do
            r = ::read(fd, p, static_cast<size_t>(len));
        while (r < 0 && errno == EINTR);
        return static_cast<int>(r);
    }
    return chunked(len, FD_BIG_CHUNK, [&](int off, int n) { return ::read(fd, p + off, n); });
}

// --- StrList -----------------------------------------------------------------

namespace {

// Pool name of a list: the name its header block was made under.
const char *list_name(const StrList *list) { return pool_entry(list)->name; }

}  // namespace

StrList *str_list_new(const char *pool_name)
{
    auto *list = static_cast<StrList *>(
        pool_create(pool_name, POOL_STRING_LIST, 0, static_cast<int32_t>(sizeof(StrList))));
    if (list == nullptr)
        return nullptr;
    auto *slots = static_cast<char **>(pool_create(
        pool_name, POOL_STRING_LIST, 0, static_cast<int32_t>(STR_LIST_GROW * sizeof(char *))));
    if (slots == nullptr) {
        pool_free(list);
        return nullptr;
    }
    list->capacity = STR_LIST_GROW;
    list->count = 0;
    list->slots = slots;
    return list;
}

int str_list_add(StrList *list, const char *text)
{
    if (list == nullptr)
        return 950;
    if (text == nullptr)
        return 0;
    const char *name = list_name(list);
    if (list->count >= list->capacity) {
        const int cap = list->capacity + STR_LIST_GROW;
        auto *slots = static_cast<char **>(pool_create(
            name, POOL_STRING_LIST, 0, static_cast<int32_t>(cap * sizeof(char *))));
        if (slots == nullptr)
            return 950;
        std::memcpy(slots, list->slots, static_cast<size_t>(list->count) * sizeof(char *));
        pool_free(list->slots);
        list->slots = slots;
        list->capacity = cap;
    }
    const size_t len = std::strlen(text);
    if (len >= static_cast<size_t>(INT32_MAX))
        return 950;
    auto *copy = static_cast<char *>(
        pool_create_from(name, POOL_STRING_LIST, 0, text, static_cast<int32_t>(len + 1)));
    if (copy == nullptr)
        return 950;
    list->slots[list->count++] = copy;
    return 0;
}

const char *str_list_get(const StrList *list, int i)
{
    if (list == nullptr || i < 0 || i >= list->count)
        return nullptr;
    return list->slots[i];
}

int str_list_count(const StrList *list) { return list ? list->count : 0; }

void str_list_free(StrList *list)
{
    if (list == nullptr)
        return;
    for (int i = 0; i < list->count; ++i)
        pool_free(list->slots[i]);
    pool_free(list->slots);
    pool_free(list);
}

void str_list_free_all() { pool_free_type(POOL_STRING_LIST); }

// --- StrlVarInfo ---------------------------------------------------------------

namespace {

// Room for room entries and the arrays asked for; NULL when memory is short.
StrlVarInfo *varinfo_alloc(int room, bool with_handles, bool with_stores)
{
    const size_t n = static_cast<size_t>(std::max(room, 0));
    auto *info = static_cast<StrlVarInfo *>(mem_alloc(sizeof(StrlVarInfo)));
    if (info == nullptr)
        return nullptr;
    *info = StrlVarInfo{0, nullptr, nullptr, nullptr};
    info->vars = static_cast<int16_t *>(mem_alloc(n * sizeof(int16_t)));
    if (with_handles)
        info->handles = static_cast<uint32_t *>(mem_alloc(n * sizeof(uint32_t)));
    if (with_stores)
        info->stores = static_cast<void **>(mem_alloc(n * sizeof(void *)));
    if (info->vars == nullptr || (with_handles && info->handles == nullptr) ||
        (with_stores && info->stores == nullptr)) {
        strl_varinfo_free(info);
        return nullptr;
    }
    return info;
}

// The values of every strL variable live in the dataset store; there are no
// per-variable handles, so a handle is 0.
void varinfo_push(StrlVarInfo *info, int var)
{
    const int i = info->count++;
    info->vars[i] = static_cast<int16_t>(var);
    if (info->handles)
        info->handles[i] = 0;
    if (info->stores)
        info->stores[i] = dsa_current;
}

}  // namespace

StrlVarInfo *strl_varinfo_new(bool with_handles, bool with_stores)
{
    const DsaStore *ds = dsa_current;
    const int listed = cmd_parse.vl_vr ? cmd_parse.nvars : 0;
    const int strls = ds ? static_cast<int>(ds->K_strL) : 0;
    const int room = std::min(listed, strls);
    StrlVarInfo *info = varinfo_alloc(room, with_handles, with_stores);
    if (info == nullptr || ds == nullptr)
        return info;
    for (int i = 0; i < listed && info->count < room; ++i) {
        const int v = cmd_parse.vl_vr[i];
        if (v >= 1 && static_cast<uint32_t>(v) <= ds->K && ds->typ[v - 1] == ST_STRL)
            varinfo_push(info, v);
    }
    return info;
}

StrlVarInfo *strl_varinfo_range(StorageType code, int first, int last, bool with_handles,
                                bool with_stores)
{
    const DsaStore *ds = dsa_current;
    const int k = ds ? static_cast<int>(ds->K) : 0;
    first = std::max(first, 1);
    last = std::min(last, k);
    int room = 0;
    if (code == ST_STRL) {
        room = ds ? static_cast<int>(ds->K_strL) : 0;
    } else {
        for (int v = first; v <= last; ++v)
            if (ds->typ[v - 1] == ST_STRL_LOADING)
                ++room;
    }
    StrlVarInfo *info = varinfo_alloc(room, with_handles, with_stores);
    if (info == nullptr)
        return nullptr;
    for (int v = first; v <= last && info->count < room; ++v)
        if (ds->typ[v - 1] == code)
            varinfo_push(info, v);
    return info;
}

void strl_varinfo_free(StrlVarInfo *info)
{
    if (info == nullptr)
        return;
    std::free(info->vars);
    std::free(info->handles);
    std::free(info->stores);
    std::free(info);
}

// --- --more-- switch -----------------------------------------------------------

uint8_t more_off_flag = 0;

void more_set(int off)
{
    more_off_flag = static_cast<uint8_t>(off);
    more_setting = off == 1 ? 0 : 1;
    // Paging is a setting of the Results window's stream, not of a stream
    // that output is redirected to for a while.
    if (main_results_stream)
        main_results_stream->more_on = off == 1 ? 0 : 1;
}

void more_set_off(int off)
{
    if (off == more_off_flag)
        return;
    more_set(off);
}

int more_get() { return main_results_stream ? main_results_stream->more_on : 0; }

// --- Login name, output entry points, function names -------------------------

char *user_name(char *dst)
{
    dst[0] = '\0';
    const char *name = nullptr;
    char buf[256];
    struct passwd pw;
    struct passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr)
        name = found->pw_name;
    char login[256];
    if (name == nullptr && getlogin_r(login, sizeof login) == 0)
        name = login;
    if (name != nullptr)
        str_copy_bounded(dst, name, USER_NAME_MAX + 1);
    return dst;
}

int enc_out_tagl(const char *tagl) { return out_tagl(tagl); }
int enc_out_text(const char *text) { return out_text(text); }

void enc_out_error_class()
{
    out_class = OUT_ERROR;
    out_apply_class();
}

int fn_is_function(const char *name)
{
    for (const ExprFuncSpec *r = expr_function_tables.scalar; r && r->code != 0; ++r)
        if (std::strcmp(r->name, name) == 0)
            return 1;
    return 0;
}

int fn_is_multiarg_function(const char *name)
{
    for (const ExprVarargSpec *r = expr_function_tables.multiarg; r && r->code != 0; ++r)
        if (std::strcmp(r->name, name) == 0)
            return 1;
    return 0;
}

int fn_is_matrix_function(const char *name)
{
    for (const ExprMatrixArgSpec *r = expr_function_tables.matrix; r && r->code != 0; ++r)
        if (std::strcmp(r->name, name) == 0)
            return 1;
    return 0;
}
