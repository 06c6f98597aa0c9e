#include "engine/system/file_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"

namespace {

constexpr int kRcBadInput = 198;
constexpr int kRcCannotOpen = 603;
constexpr int kRcConversionFailed = -1;
constexpr int kBytesListMax = 100;   // characters of the offending-bytes list
constexpr int kInvalidBufMax = 32;   // bytes or units ICU reports as invalid
constexpr UChar kBom = 0xFEFF;

struct Callback {
    const char *name;
    bool stop, skip, substitute;
    const char *escape;  // context of ICU's escape callback
};

// "icuescape" escapes in C form, as the documented table has it.
constexpr Callback kCallbacks[] = {
    {"stop", true, false, false, nullptr},
    {"substitute", false, false, true, nullptr},
    {"skip", false, true, false, nullptr},
    {"escape", false, false, false, UCNV_ESCAPE_ICU},
    {"icuescape", false, false, false, UCNV_ESCAPE_C},
    {"javaescape", false, false, false, UCNV_ESCAPE_JAVA},
    {"cescape", false, false, false, UCNV_ESCAPE_C},
    {"xmlhexescape", false, false, false, UCNV_ESCAPE_XML_HEX},
    {"xmldecescape", false, false, false, UCNV_ESCAPE_XML_DEC},
    {"unicodeescape", false, false, false, UCNV_ESCAPE_UNICODE},
};

const Callback *find_callback(const char *name)
{
    if (!name) return nullptr;
    for (const Callback &c : kCallbacks)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

void say(const char *text) { out_text(text); }

void say_quoted(const char *what, const char *name)
{
    std::string m = std::string(what) + " \"" + (name ? name : "") + "\"\n";
    out_text(m.c_str());
}

int set_to_callback(UConverter *cnv, const Callback &cb)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverterToUCallback fn = cb.stop ? UCNV_TO_U_CALLBACK_STOP
                               : cb.skip ? UCNV_TO_U_CALLBACK_SKIP
                               : cb.substitute ? UCNV_TO_U_CALLBACK_SUBSTITUTE
                                               : UCNV_TO_U_CALLBACK_ESCAPE;
    ucnv_setToUCallBack(cnv, fn, cb.escape, nullptr, nullptr, &err);
    return U_FAILURE(err) ? 1 : 0;
}

int set_from_callback(UConverter *cnv, const Callback &cb)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverterFromUCallback fn = cb.stop ? UCNV_FROM_U_CALLBACK_STOP
                                 : cb.skip ? UCNV_FROM_U_CALLBACK_SKIP
                                 : cb.substitute ? UCNV_FROM_U_CALLBACK_SUBSTITUTE
                                                 : UCNV_FROM_U_CALLBACK_ESCAPE;
    ucnv_setFromUCallBack(cnv, fn, cb.escape, nullptr, nullptr, &err);
    return U_FAILURE(err) ? 1 : 0;
}

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Whether a leading mark should be added for this target: it can encode
// U+FEFF and does not write a signature of its own.
bool bom_wanted(const char *to_enc)
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr probe(ucnv_open(to_enc, &err));
    if (U_FAILURE(err)) return false;
    char out[16];
    static const UChar a[] = {u'a'};
    int32_t n = ucnv_fromUChars(probe.get(), out, sizeof out, a, 1, &err);
    if (U_FAILURE(err)) return false;
    int32_t sig = 0;
    UErrorCode e2 = U_ZERO_ERROR;
    if (ucnv_detectUnicodeSignature(out, n, &sig, &e2) != nullptr && sig > 0) return false;
    ucnv_reset(probe.get());
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(probe.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    static const UChar bom[] = {kBom};
    ucnv_fromUChars(probe.get(), out, sizeof out, bom, 1, &err);
    return U_SUCCESS(err);
}

std::string hex_list(const unsigned *v, int n, int digits_min)
{
    std::string s;
    for (int i = 0; i < n; i++) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%0*X", i ? " " : "", digits_min, v[i]);
        if (static_cast<int>(s.size() + std::strlen(buf)) > kBytesListMax) break;
        s += buf;
    }
    return s;
}

void report(const char *head, const char *pos_label, long long pos, const char *one,
            const char *many, const std::string &list, int count, const char *after)
{
    say(head);
    out_tagl("{p 4 4 2}\n");
    std::string line = std::string(pos_label) + " starts at byte position {bf:" +
                       std::to_string(pos) + "}.\n";
    out_tagl(line.c_str());
    line = std::string(count == 1 ? one : many) + " {bf:" + list + "}" + after;
    out_tagl(line.c_str());
    out_tagl("{p_end}\n");
}

struct Job {
    FILE *in, *out;
    const char *in_name;
    UConverter *src, *dst;
    int bom_mode;
    int n;
    std::vector<char> inbuf, outbuf;
    std::vector<UChar> ubuf;
    std::vector<int32_t> offs;   // as ICU gives them, within one call
    std::vector<long long> pos;  // file positions of the units; -1 an added mark
};

// Writes the UTF-16 text through the target converter.
int emit(Job &j, int ulen, bool flush)
{
    const UChar *u = j.ubuf.data(), *ulim = u + ulen;
    for (;;) {
        char *o = j.outbuf.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(j.dst, &o, j.outbuf.data() + j.n, &u, ulim, nullptr, flush, &err);
        size_t k = static_cast<size_t>(o - j.outbuf.data());
        if (k > 0 && std::fwrite(j.outbuf.data(), 1, k, j.out) != k) {
            say("failed to write to the output file\n");
            return kRcConversionFailed;
        }
        if (err == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(err)) {
            UChar bad[kInvalidBufMax];
            int8_t blen = kInvalidBufMax;
            UErrorCode e2 = U_ZERO_ERROR;
            ucnv_getInvalidUChars(j.dst, bad, &blen, &e2);
            if (U_FAILURE(e2)) blen = 0;
            long idx = static_cast<long>(u - j.ubuf.data()) - blen;
            long long pos = idx >= 0 && idx < ulen ? j.pos[idx] : -1;
            unsigned cps[kInvalidBufMax];
            int ncp = 0;
            for (int i = 0; i < blen;) {
                unsigned cp = bad[i++];
                if (cp >= 0xD800 && cp < 0xDC00 && i < blen && bad[i] >= 0xDC00 && bad[i] < 0xE000)
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (bad[i++] - 0xDC00);
                cps[ncp++] = cp;
            }
            report("Unicode character invalid for the target encoding found\n",
                   "Invalid character", pos, "Invalid character as bytes are",
                   "Invalid characters as bytes are", hex_list(cps, ncp, 4), ncp, "\n");
            return kRcConversionFailed;
        }
        return 0;
    }
}

int convert(Job &j)
{
    long long base = 0;
    bool first = true;
    for (;;) {
        size_t got = std::fread(j.inbuf.data(), 1, static_cast<size_t>(j.n), j.in);
        if (std::ferror(j.in)) {
            std::string m = std::string("failed to read from file {bf:\"") + j.in_name + "\"}\n";
            out_tagl(m.c_str());
            return kRcBadInput;
        }
        const bool last = got < static_cast<size_t>(j.n);
        const char *src = j.inbuf.data(), *end = src + got;
        for (;;) {
            const char *call_start = src;
            UChar *t = j.ubuf.data() + 1;  // one unit of room for an added mark
            UErrorCode err = U_ZERO_ERROR;
            // Bytes of a character begun in the previous chunk.
            UErrorCode perr = U_ZERO_ERROR;
            const int pending = std::max(0, static_cast<int>(ucnv_toUCountPending(j.src, &perr)));
            ucnv_toUnicode(j.src, &t, j.ubuf.data() + 1 + j.n, &src, end, j.offs.data() + 1, last,
                           &err);
            int produced = static_cast<int>(t - (j.ubuf.data() + 1));
            const long long call_base = base + (call_start - j.inbuf.data());
            for (int i = 1; i <= produced; i++)
                j.pos[i] = j.offs[i] >= 0 ? j.offs[i] + call_base : -1;
            if (pending > 0 && produced > 0) {
                int units = (produced > 1 && U16_IS_LEAD(j.ubuf[1])) ? 2 : 1;
                for (int i = 1; i <= units; i++) j.pos[i] = call_base - pending;
            }
            const bool overflow = err == U_BUFFER_OVERFLOW_ERROR;
            const bool bad = U_FAILURE(err) && !overflow;

            int from = 1;
            if (first && produced > 0) {
                if (j.bom_mode < 0 && j.ubuf[1] == kBom) {
                    from = 2;
                    produced--;
                }
                first = false;
            }
            if (from == 2) {
                std::memmove(j.ubuf.data(), j.ubuf.data() + 2, produced * sizeof(UChar));
                std::memmove(j.pos.data(), j.pos.data() + 2, produced * sizeof(long long));
            } else {
                std::memmove(j.ubuf.data(), j.ubuf.data() + 1, produced * sizeof(UChar));
                std::memmove(j.pos.data(), j.pos.data() + 1, produced * sizeof(long long));
            }

            if (bad) {
                char badbytes[kInvalidBufMax];
                int8_t blen = kInvalidBufMax;
                UErrorCode e2 = U_ZERO_ERROR;
                ucnv_getInvalidChars(j.src, badbytes, &blen, &e2);
                if (U_FAILURE(e2)) blen = 0;
                long long pos = call_base + (src - call_start) - blen;
                unsigned bytes[kInvalidBufMax];
                for (int i = 0; i < blen; i++) bytes[i] = static_cast<unsigned char>(badbytes[i]);
                report("illegal character found in input file\n", "Illegal character", pos,
                       "Invalid byte is", "Invalid bytes are", hex_list(bytes, blen, 2), blen, ".\n");
                emit(j, produced, true);
                return kRcConversionFailed;
            }
            int rc = emit(j, produced, last && !overflow);
            if (rc) return rc;
            if (!overflow) break;
        }
        base += static_cast<long long>(got);
        if (last) return 0;
    }
}

bool same_file(FILE *in, const char *out_name)
{
    struct stat a, b;
    if (fstat(fileno(in), &a) != 0 || stat(out_name, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void say_cannot_open(const char *name)
{
    std::string m = std::string("file \"") + name + "\" can not be opened\n";
    say(m.c_str());
}

}  // namespace

int fileconv_run(const char *in_name, const char *from_enc, const char *from_cb,
                 const char *out_name, const char *to_enc, const char *to_cb, int bom_mode,
                 int chunk)
{
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_apply_class();

    if (!in_name || !*in_name) {
        say("input file required\n");
        return kRcBadInput;
    }
    FilePtr in(std::fopen(in_name, "rb"));
    if (!in) {
        say_cannot_open(in_name);
        return kRcCannotOpen;
    }
    if (!out_name || !*out_name) {
        say("output file required\n");
        return kRcBadInput;
    }
    // Writing over the input would empty it before it is read: such a job
    // writes a temporary file beside it and renames it at the end.
    std::string tmp_name, real_out;
    FilePtr out;
    if (same_file(in.get(), out_name)) {
        // The real path: renaming over a link would leave the file as it was.
        char *rp = realpath(out_name, nullptr);
        real_out = rp ? rp : out_name;
        std::free(rp);
        tmp_name = real_out + ".XXXXXX";
        int fd = mkstemp(tmp_name.data());
        struct stat st;
        if (fd >= 0 && fstat(fileno(in.get()), &st) == 0) fchmod(fd, st.st_mode & 07777);
        if (fd >= 0) out.reset(fdopen(fd, "wb"));
        if (!out) {
            if (fd >= 0) {
                close(fd);
                unlink(tmp_name.c_str());
            }
            say_cannot_open(out_name);
            return kRcCannotOpen;
        }
    } else {
        out.reset(std::fopen(out_name, "wb"));
        if (!out) {
            say_cannot_open(out_name);
            return kRcCannotOpen;
        }
    }
    auto drop_tmp = on_scope_exit([&] {
        if (!tmp_name.empty()) unlink(tmp_name.c_str());
    });

    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr src(ucnv_open(from_enc, &err));
    if (U_FAILURE(err)) {
        say_quoted("invalid encoding", from_enc);
        return kRcBadInput;
    }
    const Callback *fcb = find_callback(from_cb);
    if (!fcb || set_to_callback(src.get(), *fcb)) {
        say_quoted("invalid callback", from_cb);
        return kRcBadInput;
    }
    err = U_ZERO_ERROR;
    ConverterPtr dst(ucnv_open(to_enc, &err));
    if (U_FAILURE(err)) {
        say_quoted("invalid encoding", to_enc);
        return kRcBadInput;
    }
    const Callback *tcb = find_callback(to_cb);
    if (!tcb || set_from_callback(dst.get(), *tcb)) {
        say_quoted("invalid callback", to_cb);
        return kRcBadInput;
    }

    if (bom_mode != 1 && bom_mode != -1) bom_mode = 0;
    Job j{in.get(), out.get(), in_name, src.get(), dst.get(), bom_mode,
          chunk > 0 ? chunk : FILECONV_CHUNK_DEFAULT, {}, {}, {}, {}, {}};
    j.inbuf.resize(j.n);
    j.outbuf.resize(j.n);
    j.ubuf.resize(j.n + 2);
    j.offs.resize(j.n + 2);
    j.pos.resize(j.n + 2);
    if (bom_mode == 1) j.bom_mode = bom_wanted(to_enc) ? 1 : 0;

    int rc = 0;
    if (j.bom_mode == 1) {
        // The mark goes first unless the text brings its own.
        int c = std::fgetc(in.get());
        int c2 = c == EOF ? EOF : std::fgetc(in.get());
        int c3 = c2 == EOF ? EOF : std::fgetc(in.get());
        std::rewind(in.get());
        bool has = false;
        if (c != EOF) {
            char head[3] = {static_cast<char>(c), static_cast<char>(c2), static_cast<char>(c3)};
            int hn = c2 == EOF ? 1 : c3 == EOF ? 2 : 3;
            UErrorCode e = U_ZERO_ERROR;
            ConverterPtr peek(ucnv_open(from_enc, &e));
            UChar u[4];
            int32_t un = U_SUCCESS(e) ? ucnv_toUChars(peek.get(), u, 4, head, hn, &e) : 0;
            has = un > 0 && u[0] == kBom;
        }
        if (!has) {
            j.ubuf[0] = kBom;
            j.pos[0] = -1;
            rc = emit(j, 1, false);
        }
    }
    if (rc == 0) rc = convert(j);

    if (std::fflush(out.get()) != 0 && rc == 0) {
        say("failed to write to the output file\n");
        rc = kRcConversionFailed;
    }
    if (!tmp_name.empty()) {
        out.reset();
        if (rc == 0) {
            if (std::rename(tmp_name.c_str(), real_out.c_str()) != 0) {
                say_cannot_open(out_name);
                return kRcCannotOpen;
            }
            tmp_name.clear();
        }
    }
    return rc;
}

int ufileconv_cmd(int)
{
    // infile outfile from_enc to_enc [from_cb [to_cb [bom]]]
    std::vector<std::string> args;
    for (;;) {
        char buf[TOK_FILENAME_MAX + 1];
        tok_skip_blanks(&cmd_tok);
        if (tok_peek_char(&cmd_tok) == '\0') break;
        if (tok_get_filename(&cmd_tok, buf)) return error(198);
        args.emplace_back(buf);
        if (args.size() > 7) return error(198);
    }
    if (args.size() < 4) return error(198);
    const char *from_cb = args.size() > 4 ? args[4].c_str() : "substitute";
    const char *to_cb = args.size() > 5 ? args[5].c_str() : "substitute";
    int bom = 0;
    if (args.size() > 6) {
        char *e = nullptr;
        double v = std::strtod(args[6].c_str(), &e);
        if (!e || *e) return error(198);
        bom = v > 0 ? 1 : v < 0 ? -1 : 0;
    }
    int rc = fileconv_run(args[0].c_str(), args[2].c_str(), from_cb, args[1].c_str(),
                          args[3].c_str(), to_cb, bom, 0);
    rresult_clear();
    rresult_set_scalar("rc", rc, 0);
    return 0;
}
