#include "engine/data/file_directives.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/byte_reverse.h"
#include "engine/data/display_cmd.h"
#include "engine/data/file_handles.h"
#include "engine/data/strl.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/num_convert.h"
#include "engine/expr/str_value.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/scalars.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr char DEFAULT_FORMAT[] = "%10.0g";
constexpr int VERSION_WHOLE_STRINGS = 1300;
constexpr size_t OLD_STRING_MAX = 245;
constexpr int MACRO_NAME_TAKE = 130;
constexpr int NO_ARG = INT_MIN;

int write_bytes(FileHandle *h, const void *p, size_t n) { return fh_write(h, p, static_cast<int>(n)) ? error(691) : 0; }

int write_repeated(FileHandle *h, const std::string &piece, long long times) {
    for (long long i = 0; i < times; ++i)
        if (int rc = write_bytes(h, piece.data(), piece.size())) return rc;
    return 0;
}

int write_fill(FileHandle *h, char c, long long n) {
    const std::string block(FH_BUF_SIZE, c);
    while (n > 0) {
        const long long take = n < FH_BUF_SIZE ? n : FH_BUF_SIZE;
        if (int rc = write_bytes(h, block.data(), static_cast<size_t>(take))) return rc;
        n -= take;
    }
    return 0;
}

// A quoted literal starting at the raw text p; the tokenizer is moved past.
bool take_literal(std::string *out) {
    char *p = tok_last_start(&cmd_tok);
    if (!p) p = cmd_tok.c_ptr;
    while (*p == ' ' || *p == '\t') ++p;
    const char *start, *end, *after;
    if (p[0] == '`' && p[1] == '"') {
        int depth = 0;
        after = skip_compound_quoted(p, &depth);
        if (depth != 0) return false;
        start = p + 2;
        end = after - 2;
    } else {
        bool unterminated = false;
        after = skip_dquoted(p, &unterminated);
        if (unterminated) return false;
        start = p + 1;
        end = after - 1;
    }
    out->assign(start, static_cast<size_t>(end - start));
    tok_init(&cmd_tok, const_cast<char *>(after));
    return true;
}

// An expression from start; its value as number or string.
struct Value {
    bool is_string = false;
    double x = 0;
    std::string s;
};

int eval_expression(char *start, Value *v) {
    tok_init(&cmd_tok, start);
    ExprProgram prog;
    expr_prog_clear(&prog);
    if (int rc = expr_compile(&cmd_tok, &prog, EXPR_NUM_OR_STR, false, false, nullptr, 0)) return rc;
    auto destroy = on_scope_exit([&] { expr_prog_destroy(&prog); });
    if (prog.result_type == EXPR_RESULT_STRING) {
        v->is_string = true;
        if (version_in_force >= VERSION_WHOLE_STRINGS) {
            StrValue *sv = nullptr;
            const int erc = expr_eval_value(&prog, 1, &sv);
            if (erc) {
                if (sv) strtemp_free(sv);
                return erc == EXPR_RC_BAD_CODE ? expr_report_failure(erc) : strl_storage_error(erc);
            }
            const unsigned char *d = strval_data(sv);
            const int32_t n = strval_len(sv);
            v->s.assign(d ? reinterpret_cast<const char *>(d) : "", d && n > 0 ? static_cast<size_t>(n) : 0);
            strtemp_free(sv);
        } else {
            std::vector<char> buf(EXPR_STRING_BUF);
            v->s = expr_eval_string(&prog, 1, buf.data());
            if (v->s.size() > OLD_STRING_MAX) v->s.resize(OLD_STRING_MAX);
        }
        return 0;
    }
    if (expr_eval_double_fast(&cmd_parse, &prog, 1, &v->x) == EXPR_RC_BAD_CODE)
        return expr_report_failure(EXPR_RC_BAD_CODE);
    return 0;
}

struct BinaryFormat {
    int size = 0;
    char kind = ' ';
    bool is_signed = false;
    bool with_missing_codes = false;
};

int invalid_format(const char *word) {
    return err_line((std::string(word) + ":  invalid binary format").c_str(), 198);
}

// %#s, %4z, %8z, %#b[su]; false for anything else.
bool parse_format(const char *w, BinaryFormat *f) {
    if (*w != '%') return false;
    const char *p = w + 1;
    long n = 0;
    if (!(*p >= '0' && *p <= '9')) return false;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        if (n > INT_MAX / 10) return false;
    }
    const char k = *p++;
    if (k == 's') {
        if (*p || n < 1 || n > line_max - 1) return false;
        f->size = static_cast<int>(n);
        f->kind = 's';
        return true;
    }
    if (k == 'z') {
        if (*p || (n != 4 && n != 8)) return false;
        f->size = static_cast<int>(n);
        f->kind = 'z';
        return true;
    }
    if (k == 'b') {
        if (n != 1 && n != 2 && n != 4) return false;
        f->size = static_cast<int>(n);
        f->kind = ' ';
        if (*p == '\0') {
            f->is_signed = true;
            f->with_missing_codes = true;
            return true;
        }
        if ((*p == 's' || *p == 'u') && p[1] == '\0') {
            f->is_signed = *p == 's';
            return true;
        }
    }
    return false;
}

void put_ordered(const FileHandle *h, unsigned char *b, int n) {
    if (h->byteorder != FH_LOHI) byte_reverse(b, n);
}

// The bytes of x in the format, least significant first.
void encode(const BinaryFormat &f, double x, unsigned char *b) {
    if (f.kind == 'z') {
        if (f.size == 8) {
            std::memcpy(b, &x, 8);
        } else {
            float v;
            double_to_float_code(x, &v);
            std::memcpy(b, &v, 4);
        }
        return;
    }
    uint32_t u;
    if (f.with_missing_codes) {
        if (f.size == 1) u = static_cast<uint8_t>(double_to_byte_code(x));
        else if (f.size == 2) u = static_cast<uint16_t>(double_to_int_code(x));
        else u = static_cast<uint32_t>(double_to_long_code(x));
    } else if (f.is_signed) {
        const double lim = f.size == 1 ? 127 : f.size == 2 ? 32767 : 2147483647.0;
        double v = num_is_missing_or_nan(x) ? lim : x;
        v = v > lim ? lim : v < -lim ? -lim : std::trunc(v);
        u = static_cast<uint32_t>(static_cast<int32_t>(v));
    } else {
        const double lim = f.size == 1 ? 255 : f.size == 2 ? 65535 : 4294967295.0;
        double v = num_is_missing_or_nan(x) ? lim : x;
        v = v < 0 ? 0 : v > lim ? lim : std::trunc(v);
        u = static_cast<uint32_t>(v);
    }
    for (int i = 0; i < f.size; ++i) b[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

double decode(const BinaryFormat &f, const unsigned char *b) {
    if (f.kind == 'z') {
        if (f.size == 8) {
            double x;
            std::memcpy(&x, b, 8);
            return x;
        }
        float v;
        std::memcpy(&v, b, 4);
        return float_code_to_double(&v);
    }
    uint32_t u = 0;
    for (int i = 0; i < f.size; ++i) u |= static_cast<uint32_t>(b[i]) << (8 * i);
    if (f.with_missing_codes) {
        if (f.size == 1) return byte_code_to_double(static_cast<int8_t>(u));
        if (f.size == 2) return int_code_to_double(static_cast<int16_t>(u));
        return long_code_to_double(static_cast<int32_t>(u));
    }
    if (f.is_signed) {
        if (f.size == 1) return static_cast<int8_t>(u);
        if (f.size == 2) return static_cast<int16_t>(u);
        return static_cast<int32_t>(u);
    }
    return static_cast<double>(u);
}

// A directive word read whole, parentheses included: "_n(2)" gives the
// name "_n" and the argument 2; *arg is dflt without a parenthesis. 0, or
// 198 for an argument that is not an integer closed by ")".
int split_word(const std::string &word, std::string *name, int *arg, int dflt) {
    const size_t open = word.find('(');
    *arg = dflt;
    if (open == std::string::npos) {
        *name = word;
        return 0;
    }
    *name = word.substr(0, open);
    if (word.back() != ')') return 198;
    const std::string inner = word.substr(open + 1, word.size() - open - 2);
    return text_to_int_strict(inner.c_str(), arg) == 0 ? 0 : 198;
}

}  // namespace

int file_write_text(FileHandle *h) {
    long long d = 1;
    char fmt[FMT_SLOT_SIZE];
    str_copy_bounded(fmt, DEFAULT_FORMAT, sizeof fmt);
    int fmt_kind = 1;
    bool fmt_given = false;
    for (;;) {
        if (out_break) return out_break;
        char *item_start = tok_peek_nonblank(&cmd_tok);
        const char *t = tok_get(&cmd_tok, tok_delims_noparen);
        if (*t == '\0') return 0;
        int k = 0;
        std::string dname;
        if (t[0] == '_') {
            if (split_word(t, &dname, &k, NO_ARG)) return error(198);
            t = dname.c_str();
        }
        if (t[0] == '"' || (t[0] == '`' && t[1] == '"')) {
            std::string lit;
            if (!take_literal(&lit)) return error(198);
            if (int rc = write_repeated(h, lit, d)) return rc;
            d = 1;
        } else if (t[0] == '(') {
            Value v;
            if (int rc = eval_expression(item_start, &v)) return rc;
            std::string text;
            if (v.is_string) {
                if (version_in_force >= VERSION_WHOLE_STRINGS) {
                    const size_t zero = v.s.find('\0');
                    if (zero != std::string::npos) v.s.resize(zero);
                }
                FmtSpec spec;
                long long before = 0, after = 0;
                if (fmt_given && fmt_parse(fmt, FMT_MODE_STRING, &spec) == 0 &&
                    spec.width > static_cast<int>(v.s.size())) {
                    const long long pad = spec.width - static_cast<long long>(v.s.size());
                    if (spec.just < 0) after = pad;
                    else if (spec.just == 0) before = pad / 2, after = pad - pad / 2;
                    else before = pad;
                }
                text = std::string(static_cast<size_t>(before), ' ') + v.s + std::string(static_cast<size_t>(after), ' ');
            } else {
                char buf[FMT_RESULT_MAX + 1];
                const bool numeric = fmt_kind == 1 && fmt_given;
                format_number_to(buf, numeric ? fmt : DEFAULT_FORMAT, v.x);
                text = numeric ? buf : trim_blanks(buf);
            }
            if (int rc = write_repeated(h, text, d)) return rc;
            if (v.is_string && version_in_force >= VERSION_WHOLE_STRINGS && fh_flush(h)) return error(691);
            d = 1;
            str_copy_bounded(fmt, DEFAULT_FORMAT, sizeof fmt);
            fmt_kind = 1;
            fmt_given = false;
        } else if (t[0] == '%') {
            const int kind = fmt_read_rest(&cmd_tok, fmt, FMT_MODE_BOTH);
            if (kind < 0) return error(120);
            fmt_kind = kind;
            fmt_given = true;
        } else if (abbrev_match(t, "_dup", 4)) {
            if (k == NO_ARG || k < 0) return error(198);
            d *= k;
        } else if (abbrev_match(t, "_char", 5)) {
            if (k == NO_ARG || k < 0 || k > 255) return error(198);
            if (int rc = write_repeated(h, std::string(1, static_cast<char>(k)), d)) return rc;
            d = 1;
        } else if (abbrev_match(t, "_newline", 2)) {
            if (k == NO_ARG) k = 1;
            if (int rc = write_fill(h, '\n', d * (k < 1 ? 0 : k))) return rc;
            h->txt_col = 0;
            d = 1;
        } else if (abbrev_match(t, "_tab", 4)) {
            if (k == NO_ARG) k = 1;
            if (int rc = write_fill(h, '\t', d * (k < 1 ? 0 : k))) return rc;
            d = 1;
        } else if (abbrev_match(t, "_skip", 5)) {
            if (k == NO_ARG) return error(198);
            if (int rc = write_fill(h, ' ', d * (k < 1 ? 0 : k))) return rc;
            d = 1;
        } else if (abbrev_match(t, "_column", 4)) {
            if (k == NO_ARG) return error(198);
            if (h->txt_col < k - 1)
                if (int rc = write_fill(h, ' ', k - 1 - h->txt_col)) return rc;
        } else if (abbrev_match(t, "_page", 5)) {
            if (k == NO_ARG) k = 1;
            if (int rc = write_fill(h, '\f', d * (k < 1 ? 0 : k))) return rc;
            h->txt_col = 0;
            d = 1;
        } else {
            return error(198);
        }
    }
}

int file_write_binary(FileHandle *h) {
    long long d = 1;
    for (;;) {
        if (out_break) return out_break;
        const char *t = tok_get(&cmd_tok, tok_delims_noparen);
        if (*t == '\0') return 0;
        std::string word = t;
        if (word == "%") word += tok_get(&cmd_tok, tok_delims_nopm);
        std::string dname;
        int k = NO_ARG;
        if (word[0] == '_' && split_word(word, &dname, &k, NO_ARG)) return error(198);
        if (word[0] == '_' && abbrev_match(dname.c_str(), "_dup", 4)) {
            if (k == NO_ARG || k < 0) return error(198);
            d *= k;
            continue;
        }
        if (word[0] != '%') return error(198);
        BinaryFormat f;
        if (!parse_format(word.c_str(), &f)) return invalid_format(word.c_str());
        char *item_start = tok_peek_nonblank(&cmd_tok);
        const char *next = tok_get(&cmd_tok, tok_delims_noparen);
        std::string bytes;
        bool flush_after = false;
        if (f.kind == 's') {
            std::string text;
            if (next[0] == '"' || (next[0] == '`' && next[1] == '"')) {
                if (!take_literal(&text)) return error(198);
            } else if (next[0] == '(') {
                Value v;
                if (int rc = eval_expression(item_start, &v)) return rc;
                if (!v.is_string) return error(109);
                text = v.s;
                flush_after = version_in_force >= VERSION_WHOLE_STRINGS;
            }
            bytes = text.substr(0, static_cast<size_t>(f.size));
            bytes.resize(static_cast<size_t>(f.size), '\0');
        } else {
            if (next[0] != '(') return error(198);
            Value v;
            if (int rc = eval_expression(item_start, &v)) return rc;
            if (v.is_string) return error(109);
            unsigned char b[8];
            encode(f, v.x, b);
            put_ordered(h, b, f.size);
            bytes.assign(reinterpret_cast<const char *>(b), static_cast<size_t>(f.size));
        }
        if (int rc = write_repeated(h, bytes, d)) return rc;
        if (flush_after && fh_flush(h)) return error(691);
        d = 1;
    }
}

int file_read_binary(FileHandle *h) {
    for (;;) {
        if (out_break) return out_break;
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (*t == '\0') return 0;
        std::string word = t;
        if (word == "%") {
            // The standard delimiters split "%" from what follows it.
            word += tok_get(&cmd_tok, tok_delims_nopm);
        }
        if (word[0] != '%') return error(198);
        BinaryFormat f;
        if (!parse_format(word.c_str(), &f)) return invalid_format(word.c_str());
        std::string name = tok_get(&cmd_tok, tok_delims);
        if (name.empty()) return error(198);
        std::vector<unsigned char> buf(static_cast<size_t>(f.size));
        const int got = fh_read(h, buf.data(), f.size, false);
        if (got < 0) return error(691);
        if (f.kind == 's') {
            if (name.size() > MACRO_NAME_TAKE) name.resize(MACRO_NAME_TAKE);
            if (int rc = name_check(name.c_str(), true)) return rc;
            std::string value(reinterpret_cast<const char *>(buf.data()), static_cast<size_t>(got));
            const size_t zero = value.find('\0');
            if (zero != std::string::npos) value.resize(zero);
            const std::string key = "_" + name;
            if (int rc = value.empty() ? macro_set(key.c_str(), "") : macro_set(key.c_str(), value.c_str())) return rc;
            continue;
        }
        if (int rc = name_check(name.c_str(), true)) return rc;
        double x = MissingValue::of_double(0);
        if (got == f.size) {
            put_ordered(h, buf.data(), f.size);
            x = decode(f, buf.data());
        }
        if (int rc = scalar_set(name.c_str(), x)) return rc;
    }
}
