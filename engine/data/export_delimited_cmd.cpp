#include "engine/data/export_delimited_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/fd_io.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr size_t LINE_BUFFER = 64010;
constexpr int LABEL_TEXT_SIZE = 32001;
constexpr int DELIM_TEXT_SIZE = 256;

enum DelimQuoteMode { QUOTE_AUTO = 0, QUOTE_ALWAYS = 1, QUOTE_NEVER = 2 };

int poll_count = 0;

struct Settings {
    char delim = ',';
    DelimQuoteMode mode = QUOTE_AUTO;
    bool exceldquotes = true;
    bool datafmt = false;
};

// The text of a string field or label, quoted as the settings ask.
std::string quoted(const std::string &text, const Settings &s) {
    std::string body;
    bool had_quote = false;
    if (s.exceldquotes && s.mode != QUOTE_NEVER) {
        for (char c : text) {
            body += c;
            if (c == '"') {
                body += '"';
                had_quote = true;
            }
        }
    } else {
        body = text;
    }
    const bool enclose = s.mode == QUOTE_ALWAYS ||
                         (s.mode == QUOTE_AUTO && (text.find(s.delim) != std::string::npos || had_quote));
    return enclose ? "\"" + body + "\"" : body;
}

// One non-strL field; false for system missing (an empty field).
bool format_value(std::string *field, int v, int i, const ValueLabel *vl, const Settings &s) {
    DsaStore *st = dsa_current;
    const StorageType t = st->typ[v - 1];
    if (vartype_is_str(t)) {
        *field = quoted(strcell_text(v, i, ST_STR_MAX), s);
        return true;
    }
    const char *dfmt = dsa_var_format(st, v);
    char fmt[FMT_SLOT_SIZE];
    if (s.datafmt || fmt_is_date(dfmt)) fmt_printf_form(fmt, dfmt);
    else str_copy_bounded(fmt, t == ST_DOUBLE ? "%18.17g" : t == ST_FLOAT ? "%18.8g" : "%18.0g", sizeof fmt);
    const double x = dsa_get_num(st, v, i);
    if (num_is_missing(x) && MissingValue::code_of(x) == 0) return false;
    if (vl) {
        std::vector<char> text(LABEL_TEXT_SIZE);
        if (vlab_value_text(vl, x, text.data(), LABEL_TEXT_SIZE - 1, LABEL_TEXT_SIZE)) {
            *field = quoted(text.data(), s);
            return true;
        }
    }
    *field = skip_blanks(format_number(fmt, x));
    return true;
}

struct Output {
    int fd = -1;
    std::string path;
    std::string line;
    bool failed = false;
    bool put(const char *p, size_t n) {
        if (failed) return false;
        if (n && fd_write_all(fd, p, static_cast<int>(n)) != static_cast<int>(n)) {
            file_error_report(699, path.c_str());
            failed = true;
        }
        return !failed;
    }
    bool flush() {
        const bool ok = put(line.data(), line.size());
        line.clear();
        return ok;
    }
};

bool write_obs(Output *o, const std::vector<int> &vars, const std::vector<const ValueLabel *> &labels, int i,
               const Settings &s) {
    std::string field;
    for (size_t k = 0; k < vars.size(); ++k) {
        const int v = vars[k];
        if (vartype_is_strl(dsa_current->typ[v - 1])) {
            if (!o->flush()) return false;
            if (k && !o->put(&s.delim, 1)) return false;
            const std::string value = quoted(strcell_text(v, i, INT_MAX), s);
            if (!o->put(value.data(), value.size())) return false;
            continue;
        }
        if (!format_value(&field, v, i, labels[k], s)) field.clear();
        if (o->line.size() + field.size() + 1 > LINE_BUFFER - 1 && !o->flush()) return false;
        if (k) o->line += s.delim;
        o->line += field;
    }
    o->line += '\n';
    return o->flush();
}

}  // namespace

int export_delimited_cmd(int /*mode*/) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    Settings s;
    const bool label = opt_switch(t, rec, "label", 1, 1) == 1;
    const bool comma = opt_switch(t, rec, "comma", 1, 0) == 1;
    const bool tab = opt_switch(t, rec, "tab", 1, 0) == 1;
    char delim_text[DELIM_TEXT_SIZE] = "";
    opt_words(t, rec, "delimiter", 5, delim_text, sizeof delim_text, 1);
    const bool names = opt_switch(t, rec, "names", 1, 1) == 1;
    const bool noquote = opt_switch(t, rec, "noquote", 3, 0) == 1;
    const bool quote = opt_switch(t, rec, "quote", 1, 0) == 1;
    const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
    s.datafmt = opt_switch(t, rec, "datafmt", 7, 0) == 1;
    s.exceldquotes = opt_switch(t, rec, "exceldquotes", 6, 1) == 1;
    s.mode = quote ? QUOTE_ALWAYS : noquote ? QUOTE_NEVER : QUOTE_AUTO;
    if (comma && delim_text[0]) return err_line("both comma and delimiter() not allowed", 198);
    if (tab && delim_text[0]) return err_line("both tab and delimiter() not allowed", 198);
    if (tab && comma) return err_line("both tab and comma not allowed", 198);
    s.delim = delim_text[0] ? delim_text[0] : tab ? '\t' : ',';
    if (int rc = opt_check_leftover(t, rec)) return rc;

    std::vector<int> vars;
    std::vector<const ValueLabel *> labels;
    for (int k = 0; k < rec->nvars; ++k) {
        const int v = rec->vl_vr[k];
        vars.push_back(v);
        const char *name = dsa_var_vlabel(dsa_current, v);
        labels.push_back(label && name[0] ? vlab_find(name) : nullptr);
    }
    parse_using_path_complete(rec, "csv");
    Output o;
    o.path = rec->using_name;
    o.fd = ::open(o.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | (replace ? 0 : O_EXCL), 0666);
    if (o.fd < 0) return file_error_report(errno == EEXIST ? 602 : 603, o.path.c_str());
    const uint8_t saved_dp = dp_comma;
    dp_comma = 0;
    bool keep = false;
    auto finish = on_scope_exit([&] {
        dp_comma = saved_dp;
        ::close(o.fd);
        if (!keep) ::unlink(o.path.c_str());
    });
    if (names) {
        for (size_t k = 0; k < vars.size(); ++k) {
            const char *name = dsa_var_name(dsa_current, vars[k]);
            if (!o.put(name, std::strlen(name))) return 699;
            const char end = k + 1 < vars.size() ? s.delim : '\n';
            if (!o.put(&end, 1)) return 699;
        }
    }
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? std::min(rec->in_last, cur_N) : cur_N;
    for (int i = first; i <= last; ++i) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        if (rec->has_if && !std_ifpgm_true(i)) continue;
        if (!write_obs(&o, vars, labels, i, s)) return 699;
    }
    if (int rc = cond_eval_take()) return rc;
    keep = true;
    return 0;
}
