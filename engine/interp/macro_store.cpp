#include "engine/interp/macro_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/output/number_format.h"
#include "engine/system/date_text.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"

int local_macro_level = MACRO_KIND_LOCAL_BASE;

namespace {

int macro_kind(const char *key)
{
    return key[0] == '_' ? local_macro_level : MACRO_KIND_GLOBAL;
}

int32_t text_size(const char *text)
{
    return static_cast<int32_t>(std::strlen(text)) + 1;
}

// Stores text (non-empty, outside old's block) under key in kind; old is the
// entry's lookup. *stored (may be null) gets the stored text.
int store_found(char *old, const char *key, int kind, const char *text,
                const char **stored = nullptr, int32_t text_len = -1)
{
    int32_t len = text_len >= 0 ? text_len + 1 : text_size(text);
    void *p = pool_replace_found(old, key, kind, len, -1, -1, len);
    if (!p)
        return 950;
    std::memcpy(p, text, static_cast<size_t>(len));
    PoolObject *e = pool_entry(p);
    e->user = len;
    e->used = len;
    if (stored)
        *stored = static_cast<const char *>(p);
    return 0;
}

// store_found for text that may live in old's own block, which the
// replacement may free: such a text is copied first.
int store_over(char *old, const char *key, int kind, const char *text, const char **stored,
               int32_t text_len)
{
    if (old && text >= old && text < old + pool_entry(old)->capacity) {
        const std::string keep = text;
        return store_found(old, key, kind, keep.c_str(), stored);
    }
    return store_found(old, key, kind, text, stored, text_len);
}

// Stores text (non-empty) under key in kind, reusing the entry when it fits.
int store_in_kind(const char *key, int kind, const char *text, const char **stored = nullptr,
                  PoolMemo *memo = nullptr, int32_t text_len = -1)
{
    char *old = static_cast<char *>(memo ? pool_lookup_memo(key, kind, nullptr, memo)
                                         : pool_lookup(key, kind, nullptr));
    return store_over(old, key, kind, text, stored, text_len);
}

void drop_in_kind(const char *key, int kind)
{
    pool_free(pool_find(key, kind));
}

}  // namespace

int macro_set(const char *key, const char *text)
{
    if (!text || !*text) {
        macro_drop(key);
        return 0;
    }
    return store_in_kind(key, macro_kind(key), text);
}

int macro_set_stored_memo(const char *key, const char *text, const char **stored,
                          PoolMemo *memo, int32_t text_len)
{
    *stored = nullptr;
    if (!text || !*text) {
        macro_drop(key);
        return 0;
    }
    return store_in_kind(key, macro_kind(key), text, stored, memo, text_len);
}

int macro_set_found(const char *key, const char *found, const char *text, int32_t text_len)
{
    if (!text || !*text) {
        macro_drop(key);
        return 0;
    }
    return store_over(const_cast<char *>(found), key, macro_kind(key), text, nullptr, text_len);
}

int macro_put(const char *key, const char *text)
{
    if (!text || !*text)
        return 0;
    int32_t len = text_size(text);
    return pool_create_from(key, macro_kind(key), len, text, len) ? 0 : 950;
}

int macro_set_empty(const char *key)
{
    int kind = macro_kind(key);
    void *p = pool_replace(key, kind, 1, -1, -1, 1);
    if (!p)
        return 950;
    static_cast<char *>(p)[0] = '\0';
    pool_entry(p)->user = 1;
    pool_entry(p)->used = 1;
    return 0;
}

int macro_set_caller(const char *key, const char *text)
{
    if (local_macro_level <= MACRO_KIND_LOCAL_BASE)
        return error(198);
    int kind = local_macro_level - 1;
    if (!text || !*text) {
        drop_in_kind(key, kind);
        return 0;
    }
    return store_in_kind(key, kind, text);
}

int macro_set_quoted(const char *key, const char *text)
{
    macro_drop(key);
    size_t len = std::strlen(text);
    size_t limit = line_max > 5 ? static_cast<size_t>(line_max - 5) : 0;
    std::string quoted = "`\"";
    quoted.append(text, std::min(len, limit));
    quoted += "\"'";
    return store_in_kind(key, macro_kind(key), quoted.c_str());
}

void macro_drop(const char *key)
{
    drop_in_kind(key, macro_kind(key));
}

const char *macro_get(const char *key, int *len_out)
{
    int32_t user = 0;
    const char *v = static_cast<const char *>(pool_lookup(key, macro_kind(key), &user));
    if (len_out)
        *len_out = v ? user : 0;
    return v;
}

const char *macro_value(const char *key)
{
    return macro_get(key, nullptr);
}

const char *macro_value_memo(const char *key, PoolMemo *memo)
{
    return static_cast<const char *>(pool_lookup_memo(key, macro_kind(key), nullptr, memo));
}

char *macro_get_n(const char *key, char *dest, size_t size)
{
    if (size == 0)
        return dest;
    const char *v = macro_value(key);
    size_t n = v ? std::strlen(v) : 0;
    n = std::min(n, size - 1);
    if (n)
        std::memcpy(dest, v, n);
    dest[n] = '\0';
    return dest;
}

char *macro_get_copy(const char *key, char *dest)
{
    return macro_get_n(key, dest, static_cast<size_t>(std::max(line_max, 1)));
}

void copy_bytes_to(const char *source, size_t count, char *dest)
{
    if (count)
        std::memmove(dest, source, count);
}

int macro_incr(const char *key, int sign, char *out, int when)
{
    if (out)
        out[0] = '\0';
    const char *v = macro_value(key);
    if (!v)
        return err_macro_not_found(key);

    // Only the first 39 characters count.
    char num[40];
    size_t n = std::min(std::strlen(v), sizeof num - 1);
    std::memcpy(num, v, n);
    num[n] = '\0';
    char *text = trim_blanks(num);
    double x = 0;
    if (text_to_double(text, &x, false) != 0)
        return error(109);
    if (out && when == -1)
        std::snprintf(out, MACRO_INCR_OUT_SIZE, "%s", text);

    x = sign == '+' ? x + 1 : x - 1;
    char fmt[FMT_RESULT_MAX + 1];
    uint8_t saved_dp = dp_comma;
    dp_comma = 0;
    format_number_to(fmt, "%18.0g", x);
    dp_comma = saved_dp;
    const char *newtext = skip_blanks(fmt);
    if (out && when == 1)
        std::snprintf(out, MACRO_INCR_OUT_SIZE, "%s", newtext);

    int kind = macro_kind(key);
    char *entry = static_cast<char *>(pool_find(key, kind));
    if (entry && std::strlen(entry) == std::strlen(newtext)) {
        std::memcpy(entry, newtext, std::strlen(newtext));
        return 0;
    }
    pool_free(entry);
    int32_t len = text_size(newtext);
    return pool_create_from(key, kind, len, newtext, len) ? 0 : 950;
}

const void *macro_next(const void *prev, char *name_out)
{
    char name[POOL_NAME_SIZE];
    char *dst = name_out ? name_out : name;
    if (!prev) {
        if (void *p = pool_next(nullptr, dst, MACRO_KIND_GLOBAL, nullptr))
            return p;
        return pool_next(nullptr, dst, local_macro_level, nullptr);
    }
    PoolObjectType kind = pool_entry(prev)->kind;
    if (void *p = pool_next(prev, dst, kind, nullptr))
        return p;
    if (kind == MACRO_KIND_GLOBAL)
        return pool_next(nullptr, dst, local_macro_level, nullptr);
    return nullptr;
}

char *date_time_text(char *buffer, int time_flag)
{
    TimeStamp now;
    timestamp_take(&now, true);
    if (time_flag)
        std::snprintf(buffer, DATE_TIME_TEXT_SIZE, "%02d:%02d:%02d", now.hour, now.minute,
                      now.second);
    else
        date_text_dmy(buffer, now.month, now.day, now.year);
    return buffer;
}

// ---------------------------------------------------------------------------
// Scratch stack

namespace {
char *scr_base = nullptr;
char *scr_top = nullptr;
char *scr_end = nullptr;

// Below this the arena is never sized, whatever the line limits.
constexpr size_t SCRATCH_MIN_BYTES = 271200;
constexpr size_t SCRATCH_LINE_FLOOR = 18632;

bool scratch_ready()
{
    return scr_base || scratch_init(nullptr) == 0;
}

void *scratch_refuse()
{
    out_class = OUT_ERROR;
    out_text("unexpectedly out of memory\n");
    return nullptr;
}
}  // namespace

int scratch_init(size_t *size_out)
{
    size_t L = std::max<size_t>(static_cast<size_t>(std::max(line_max, 0)), SCRATCH_LINE_FLOOR);
    size_t A = static_cast<size_t>(std::max(line_len_max, 0));
    size_t size = std::max({4 * std::max(L, A), L + 2 * A, SCRATCH_MIN_BYTES});
    if (size_out)
        *size_out = size;
    scratch_free_all();
    char *block = static_cast<char *>(mem_alloc_tagged(size, "achar"));
    if (!block)
        return 1;
    scr_base = scr_top = block;
    scr_end = block + size;
    return 0;
}

void *scratch_alloc(size_t n)
{
    if (!scratch_ready())
        return scratch_refuse();
    if (n > static_cast<size_t>(scr_end - scr_top))
        return scratch_refuse();
    void *block = scr_top;
    scr_top += n;
    return block;
}

void *scratch_alloc_aligned(size_t n)
{
    if (!scratch_ready())
        return scratch_refuse();
    uintptr_t top = reinterpret_cast<uintptr_t>(scr_top);
    size_t pad = (8 - top % 8) % 8;
    if (pad > static_cast<size_t>(scr_end - scr_top) ||
        n > static_cast<size_t>(scr_end - scr_top) - pad)
        return scratch_refuse();
    char *block = scr_top + pad;
    scr_top = block + n;
    return block;
}

char *scratch_line_alloc()
{
    return static_cast<char *>(scratch_alloc(static_cast<size_t>(std::max(line_max, 1))));
}

void *scratch_release(void *block)
{
    char *b = static_cast<char *>(block);
    // A block that is not below the top of this arena was never handed out
    // by it; moving top there would corrupt the stack.
    if (b && b >= scr_base && b <= scr_top)
        scr_top = b;
    return block;
}

void scratch_free_all()
{
    std::free(scr_base);
    scr_base = scr_top = scr_end = nullptr;
}

size_t scratch_in_use()
{
    return static_cast<size_t>(scr_top - scr_base);
}
