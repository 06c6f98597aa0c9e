#include "engine/data/text_write_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/type_fit.h"
#include "engine/expr/str_value.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/paths.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

int poll_count = 0;

constexpr int VERSION_ANY_MISSING = 810;
constexpr int VERSION_DATE_QUOTES = 1100;
constexpr int VERSION_LONG_LABELS = 1300;
constexpr int VERSION_RJS_DEFAULT = 800;
constexpr int LABEL_TEXT_MAX = 32000;
constexpr int LABEL_TEXT_MAX_OLD = 245;
constexpr int SHEET_LABEL_MAX = 2047;
constexpr int STRL_SHEET_MAX = 2045;
constexpr int DCT_BREAK_AT = 79;
// Output is handed to the system in blocks of about this size.
constexpr size_t WRITE_BLOCK = 1 << 16;

// An output file: bytes collected and written in blocks; the first failure
// sticks and the file is removed when the writer is abandoned.
struct TextOut {
    int fd = -1;
    std::string path;
    std::string buf;
    bool failed = false;

    int flush() {
        size_t off = 0;
        while (!failed && off < buf.size()) {
            const ssize_t n = ::write(fd, buf.data() + off, buf.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) failed = true;
            else off += static_cast<size_t>(n);
        }
        buf.clear();
        return failed ? 699 : 0;
    }
    int put(const std::string &s) {
        buf += s;
        return buf.size() >= WRITE_BLOCK ? flush() : 0;
    }
    // Closes; on failure (or when told to) removes the file. 0 or 699.
    int finish(bool remove) {
        int rc = flush();
        if (fd >= 0 && ::close(fd) != 0) rc = 699;
        fd = -1;
        if (rc == 699) file_error_report(699, path.c_str());
        if (rc || remove) ::unlink(path.c_str());
        return rc;
    }
};

int open_out(TextOut *o, const char *path, bool replace) {
    o->path = path;
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | (replace ? 0 : O_EXCL);
    o->fd = ::open(path, flags, 0666);
    if (o->fd < 0) return file_error_report(errno == EEXIST ? 602 : 603, path);
    return 0;
}

int error_message(const char *msg, int rc) {
    const uint8_t cls = out_class;
    out_class = OUT_ERROR;
    out_text(msg);
    out_newline();
    out_class = cls;
    return rc;
}

DsaStore *st() { return dsa_current; }

// The width of a format's plain printf form: the digits after "%" (and an
// optional "-"); 0 when there are none.
int printf_width(const char *fmt, bool *left) {
    char form[FMT_SLOT_SIZE];
    fmt_printf_form(form, fmt);
    const char *p = form;
    if (*p == '%') ++p;
    *left = *p == '-';
    if (*left) ++p;
    int w = 0;
    while (*p >= '0' && *p <= '9') w = w * 10 + (*p++ - '0');
    return w;
}

bool is_date_format(const char *fmt) {
    char form[FMT_SLOT_SIZE];
    fmt_printf_form(form, fmt);
    return std::strchr(form, 't') != nullptr || fmt_is_date(fmt);
}

std::string trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

std::string strl_text(int v, int i, size_t max) {
    int err = 0;
    StrValue *val = dsa_get_strl_strval(st(), v, i, &err);
    std::string out;
    if (!err && val) {
        bool nul = false;
        const int32_t n = strval_content_len(val, &nul);
        out.assign(reinterpret_cast<const char *>(strval_data(val)), static_cast<size_t>(std::max(n, 0)));
        if (out.size() > max) out.resize(max);
    }
    strtemp_free(val);
    return out;
}

struct Flags {
    bool quote = true, rjs = false, fjs = false, missing = false;
};

std::string pad(const std::string &text, int n, bool right) {
    if (n <= 0) return text;
    return right ? std::string(static_cast<size_t>(n), ' ') + text : text + std::string(static_cast<size_t>(n), ' ');
}

// The text of a str# or numeric value; true when it is a missing value the
// writer may leave empty.
bool format_value(std::string *dst, int v, int obs, const ValueLabel *vl, const Flags &f) {
    const char *fmt = dsa_var_format(st(), v);
    bool left = false;
    const int w = printf_width(fmt, &left);
    int extra = 2;
    std::string text;
    const StorageType t = st()->typ[v - 1];
    if (vartype_is_str(t)) {
        std::vector<char> b(static_cast<size_t>(t) + 1);
        dsa_get_str_n(st(), v, obs, b.data(), static_cast<int>(b.size()));
        text = b.data();
    } else {
        const double x = dsa_get_num(st(), v, obs);
        char num[FMT_RESULT_MAX + 1];
        *dst = format_number_to(num, fmt, x);
        const bool miss = version_in_force >= VERSION_ANY_MISSING ? x >= system_missing
                                                                 : x == system_missing;
        if (miss && !f.missing) return true;
        if (version_in_force >= VERSION_DATE_QUOTES && f.quote && is_date_format(fmt)) {
            *dst = "\"" + *dst + "\"";
            return false;
        }
        const int max = version_in_force >= VERSION_LONG_LABELS ? LABEL_TEXT_MAX : LABEL_TEXT_MAX_OLD;
        std::vector<char> lab(static_cast<size_t>(max) + 1);
        if (!vl || !vlab_value_text(vl, x, lab.data(), max, static_cast<int>(lab.size()))) return false;
        text = lab.data();
        extra = 0;
    }
    if (f.quote) text = "\"" + text + "\"";
    else extra = 0;
    const bool right = f.rjs || (f.fjs && !left);
    *dst = pad(text, extra + w - static_cast<int>(text.size()), right);
    return false;
}

void end_line(std::string *line, TextOut *out) {
    while (!line->empty() && line->back() == ' ') line->pop_back();
    line->push_back('\n');
    out->put(*line);
    line->clear();
}

int write_obs(TextOut *out, int obs, const ParseRecord *rec, const std::vector<const ValueLabel *> &labels,
              bool comma, bool wide, const std::vector<uint8_t> *breaks, const Flags &f) {
    std::string line;
    bool first_in_line = true;
    for (int k = 0; k < rec->nvars; ++k) {
        const int v = rec->vl_vr[k];
        const StorageType t = st()->typ[v - 1];
        std::string field;
        bool empty_ok = false;
        if (vartype_is_strl(t)) {
            std::string c = strl_text(v, obs, SIZE_MAX);
            if (comma) {
                field = trim(c);
            } else {
                bool left = false;
                const int w = printf_width(dsa_var_format(st(), v), &left);
                if (f.quote) c = "\"" + c + "\"";
                field = pad(c, w - static_cast<int>(c.size()), f.rjs || (f.fjs && !left));
            }
        } else {
            empty_ok = format_value(&field, v, obs, labels[static_cast<size_t>(k)], f);
            if (comma) field = empty_ok ? std::string() : trim(field);
        }
        if (breaks && (*breaks)[static_cast<size_t>(k)] && !line.empty()) {
            end_line(&line, out);
            first_in_line = true;
        } else if (!wide && !breaks && !line.empty() &&
                   line.size() + field.size() > static_cast<size_t>(OUTFILE_WRAP)) {
            end_line(&line, out);
            first_in_line = true;
        }
        if (comma && !first_in_line) line.push_back(',');
        line += field;
        if (!comma) line += "  ";
        first_in_line = false;
    }
    if (wide) {
        line.push_back('\n');
        out->put(line);
    } else {
        end_line(&line, out);
    }
    return out->failed ? 699 : 0;
}

int write_dictionary(TextOut *out, const ParseRecord *rec, std::vector<uint8_t> *breaks) {
    out->put("dictionary {\n");
    int sum = 0;
    for (int k = 0; k < rec->nvars; ++k) {
        const int v = rec->vl_vr[k];
        const StorageType t = st()->typ[v - 1];
        bool left = false;
        const int w = printf_width(dsa_var_format(st(), v), &left);
        const int need = w + (vartype_is_string(t) ? 4 : 2);
        if (k > 0 && sum + need >= DCT_BREAK_AT) {
            (*breaks)[static_cast<size_t>(k)] = 1;
            out->put("_newline\n");
            sum = need;
        } else {
            sum += need;
        }
        std::string typ = vartype_name(t);
        int typ_width = version_in_force < VERSION_DATE_QUOTES ? 7 : 8;
        if (version_in_force >= VERSION_DATE_QUOTES && vartype_is_numeric(t) &&
            is_date_format(dsa_var_format(st(), v))) {
            typ = "str" + std::to_string(std::max(1, fmt_width(dsa_var_format(st(), v))));
            typ_width = 6;
        }
        std::string l(8, ' ');
        l += typ + std::string(static_cast<size_t>(std::max(0, typ_width - static_cast<int>(typ.size()))), ' ');
        const std::string name = dsa_var_name(st(), v);
        l += name + std::string(static_cast<size_t>(std::max(0, 8 - static_cast<int>(name.size()))), ' ');
        const std::string lbl = dsa_var_vlabel(st(), v);
        if (lbl.empty()) {
            l += std::string(10, ' ');
        } else {
            const std::string part = ":" + lbl;
            l += part + std::string(static_cast<size_t>(std::max(0, 10 - static_cast<int>(part.size()))), ' ');
        }
        char vlab[DSA_LABEL_SIZE + 8] = "";
        var_label_get(v, vlab);
        if (vlab[0]) l += std::string("`\"") + vlab + "\"'";
        end_line(&l, out);
    }
    out->put("}\n");
    return out->failed ? 699 : 0;
}

int parse_common(ParseRecord *rec) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, rec);
}

std::vector<const ValueLabel *> value_labels(const ParseRecord *rec, bool with) {
    std::vector<const ValueLabel *> out(static_cast<size_t>(std::max(rec->nvars, 0)), nullptr);
    for (int k = 0; with && k < rec->nvars; ++k) {
        const char *name = dsa_var_vlabel(st(), rec->vl_vr[k]);
        if (name && name[0]) out[static_cast<size_t>(k)] = vlab_find(name);
    }
    return out;
}

// The observations of the range whose if condition holds, each handed to
// write_one; Break and write failures remove the file.
template <typename F>
int each_obs(ParseRecord *rec, TextOut *out, F write_one) {
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? std::min(rec->in_last, cur_N) : cur_N;
    for (int i = first; i <= last; ++i) {
        break_poll(&poll_count);
        if (out_break) {
            out->finish(true);
            return out_break;
        }
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        if (int rc = write_one(i)) {
            out->finish(true);
            return rc;
        }
    }
    return out->finish(false);
}

int outfile_run() {
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse_common(rec)) return rc;
    Tokenizer *t = &cmd_tok;
    const uint8_t saved_dp = dp_comma;
    dp_comma = 0;
    auto restore = on_scope_exit([saved_dp] { dp_comma = saved_dp; });

    if (opt_switch(t, rec, "runtogether", 11, 0) == 1) {
        const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
        if (int rc = opt_check_leftover(t, rec)) return rc;
        for (int k = 0; k < rec->nvars; ++k)
            if (!vartype_is_string(st()->typ[rec->vl_vr[k] - 1])) return error(109);
        parse_using_path_complete(rec, "raw");
        TextOut out;
        if (int rc = open_out(&out, rec->using_name, replace)) return rc;
        return each_obs(rec, &out, [&](int i) {
            std::string line;
            for (int k = 0; k < rec->nvars; ++k) {
                const int v = rec->vl_vr[k];
                const StorageType ty = st()->typ[v - 1];
                if (vartype_is_strl(ty)) {
                    line += strl_text(v, i, SIZE_MAX);
                } else {
                    std::vector<char> b(static_cast<size_t>(ty) + 1);
                    line += dsa_get_str_n(st(), v, i, b.data(), static_cast<int>(b.size()));
                }
            }
            line.push_back('\n');
            return out.put(line);
        });
    }
    const bool label = opt_switch(t, rec, "label", 1, 1) == 1;
    const bool dictionary = opt_switch(t, rec, "dictionary", 1, 0) == 1;
    Flags f;
    bool comma = false, wide = false;
    if (!dictionary) {
        comma = opt_switch(t, rec, "comma", 1, 0) == 1;
        wide = opt_switch(t, rec, "wide", 1, 0) == 1;
        f.quote = opt_switch(t, rec, "quote", 1, 1) == 1;
    }
    f.fjs = opt_switch(t, rec, "fjs", 3, 0) == 1;
    f.rjs = opt_switch(t, rec, "rjs", 3, version_in_force < VERSION_RJS_DEFAULT ? 1 : 0) == 1;
    if (comma) f.missing = opt_switch(t, rec, "missing", 1, 0) == 1;
    const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
    if (f.rjs && f.fjs) return error_message("options -rjs- and -fjs- may not be combined", 198);
    if (int rc = opt_check_leftover(t, rec)) return rc;
    const std::vector<const ValueLabel *> labels = value_labels(rec, label);
    std::vector<uint8_t> breaks(static_cast<size_t>(std::max(rec->nvars, 0)), 0);
    parse_using_path_complete(rec, dictionary ? "dct" : "raw");
    TextOut out;
    if (int rc = open_out(&out, rec->using_name, replace)) return rc;
    if (dictionary && write_dictionary(&out, rec, &breaks) != 0) return out.finish(true);
    return each_obs(rec, &out, [&](int i) {
        return write_obs(&out, i, rec, labels, comma, wide, dictionary ? &breaks : nullptr, f);
    });
}

int outsheet_run() {
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse_common(rec)) return rc;
    Tokenizer *t = &cmd_tok;
    const uint8_t saved_dp = dp_comma;
    dp_comma = 0;
    auto restore = on_scope_exit([saved_dp] { dp_comma = saved_dp; });
    const bool label = opt_switch(t, rec, "label", 1, 1) == 1;
    const bool comma = opt_switch(t, rec, "comma", 1, 0) == 1;
    char delim_text[PARSE_USING_SIZE] = "";
    opt_text(t, rec, "delimiter", 5, delim_text, sizeof delim_text);
    const bool names = opt_switch(t, rec, "names", 1, 1) == 1;
    const bool quote = opt_switch(t, rec, "quote", 1, 1) == 1;
    const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
    if (comma && delim_text[0]) return error_message("both comma and delimiter() not allowed", 198);
    if (int rc = opt_check_leftover(t, rec)) return rc;
    const std::vector<const ValueLabel *> labels = value_labels(rec, label);
    parse_using_path_complete(rec, "out");
    const char delim = delim_text[0] ? delim_text[0] : comma ? ',' : '\t';
    TextOut out;
    if (int rc = open_out(&out, rec->using_name, replace)) return rc;
    if (names) {
        std::string line;
        for (int k = 0; k < rec->nvars; ++k) {
            if (k) line.push_back(delim);
            line += dsa_var_name(st(), rec->vl_vr[k]);
        }
        line.push_back('\n');
        out.put(line);
    }
    const int max_label = version_in_force >= VERSION_LONG_LABELS ? SHEET_LABEL_MAX : LABEL_TEXT_MAX_OLD;
    std::vector<char> text(static_cast<size_t>(std::max<int>(max_label, ST_STR_MAX)) + 1);
    std::vector<const char *> fmts(static_cast<size_t>(std::max(rec->nvars, 0)));
    for (int k = 0; k < rec->nvars; ++k) fmts[static_cast<size_t>(k)] = dsa_var_format(st(), rec->vl_vr[k]);
    std::string line;
    return each_obs(rec, &out, [&](int i) {
        line.clear();
        for (int k = 0; k < rec->nvars; ++k) {
            if (k) line.push_back(delim);
            const int v = rec->vl_vr[k];
            const StorageType ty = st()->typ[v - 1];
            const char *field = "";
            bool is_text = true;
            std::string strl;
            if (vartype_is_strl(ty)) {
                strl = strl_text(v, i, STRL_SHEET_MAX);
                field = strl.c_str();
            } else if (vartype_is_str(ty)) {
                field = dsa_get_str_n(st(), v, i, text.data(), static_cast<int>(text.size()));
            } else {
                const double x = dsa_get_num(st(), v, i);
                is_text = false;
                if (x == system_missing) {
                    field = "";
                } else if (labels[static_cast<size_t>(k)] &&
                           vlab_value_text(labels[static_cast<size_t>(k)], x, text.data(), max_label,
                                           static_cast<int>(text.size()))) {
                    field = text.data();
                    is_text = true;
                } else {
                    field = format_number_to(text.data(), fmts[static_cast<size_t>(k)], x);
                }
            }
            if (is_text && quote) {
                // An inner quote is doubled so that readers of the file get
                // the text back whole.
                line.push_back('"');
                for (const char *p = field; *p; ++p) {
                    if (*p == '"') line.push_back('"');
                    line.push_back(*p);
                }
                line.push_back('"');
            } else {
                while (*field == ' ') ++field;
                line += field;
            }
        }
        line.push_back('\n');
        return out.put(line);
    });
}

}  // namespace

int outfile_cmd(int /*mode*/) { return outfile_run(); }
int outsheet_cmd(int /*mode*/) { return outsheet_run(); }
