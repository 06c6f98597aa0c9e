#include "engine/data/fdasave_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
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
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/data/vlab_edit.h"
#include "engine/data/xport_format.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/fd_io.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/paths.h"

namespace {

constexpr int FMT_DATE_WIDTH = 10;
constexpr int FMT_BEST_WIDTH = 12;
constexpr int VLAB_START_WIDTH = 12;
constexpr int NAME_COLUMN = 32;
constexpr int VLAB_VALUE_COLUMN = 12;
constexpr int XPT_STR_KEEP = 2045;
const char FORMATS_FILE[] = "formats.xpf";

int poll_count = 0;

struct FdasaveOptions {
    uint8_t replace = 0;
    uint8_t rename = 0;
    uint8_t sascode = 0;
    uint8_t xpf = 1;
};

struct FdasaveLabels {
    std::vector<std::string> names;
    std::vector<std::string> transport;
    std::vector<int> flags;
};

struct Column {
    int v = 0;
    bool text = false;
    bool strl = false;
    int width = 8;
    std::string name;      // transport name, lower case until written
    std::string format;
    int format_width = 0;
};

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void put_class(int cls) {
    out_class = static_cast<uint8_t>(cls);
    out_apply_class();
}

// base with suffix appended within 8 bytes, else over its last bytes.
std::string with_suffix(const std::string &base, const std::string &suffix) {
    if (base.size() + suffix.size() <= XPT_NAME_BYTES) return base + suffix;
    return base.substr(0, XPT_NAME_BYTES - suffix.size()) + suffix;
}

bool taken(const std::vector<std::string> &given, const std::string &s) {
    return std::find(given.begin(), given.end(), s) != given.end();
}

std::string letters_of(int n) {
    std::string d = std::to_string(n);
    for (char &c : d) c = static_cast<char>('a' + (c - '0'));
    return d;
}

std::string unique_label(const std::vector<std::string> &given, const std::string &base) {
    for (int n = 0;; ++n) {
        const std::string cand = with_suffix(base, letters_of(n));
        if (!taken(given, cand)) return cand;
    }
}

bool is_date_format(const char *fmt) {
    const char *p = fmt;
    if (*p++ != '%') return false;
    if (*p == '-') ++p;
    return *p == 'd' || (p[0] == 't' && p[1] == 'd');
}

// The rows "old -> NEW" of a renaming list; 110 without rename.
int list_renamed(const char *what, const std::vector<std::pair<std::string, std::string>> &rows, bool rename) {
    if (rows.empty()) return 0;
    if (rename) {
        put_class(OUT_TEXT);
        out_text((std::string("the following ") + what + " were renamed in the output file:").c_str());
        out_newline();
        out_newline();
    } else {
        put_class(OUT_ERROR);
        out_tagl((std::string("{p}\nthe following ") + what +
                  " have names that\nmust be changed to fit into .xpt format:\n(suggested renamings shown):\n")
                     .c_str());
        out_newline();
    }
    for (const auto &r : rows) {
        out_spaces(std::max(0, NAME_COLUMN - static_cast<int>(r.first.size())));
        if (rename) put_class(OUT_RESULT);
        out_text(r.first.c_str());
        if (rename) put_class(OUT_TEXT);
        out_text(" -> ");
        if (rename) put_class(OUT_RESULT);
        out_text(upper(r.second).c_str());
        if (rename) put_class(OUT_TEXT);
        out_newline();
    }
    out_newline();
    if (rename) return 0;
    out_text("specify option rename to save .xpt file with suggested names");
    out_newline();
    return 110;
}

int variable_names(std::vector<Column> *cols, bool rename) {
    static const char *const RESERVED[][2] = {{"_all_", "uallu"},     {"_cmd_", "ucmdu"},
                                              {"_error_", "uerroru"}, {"_iroc_", "uirocu"},
                                              {"_msg_", "umsgu"},     {"_n_", "unu"}};
    std::vector<std::string> given;
    std::vector<std::pair<std::string, std::string>> changed;
    for (Column &c : *cols) {
        const std::string old = dsa_var_name(dsa_current, c.v);
        std::string n = lower(old.substr(0, XPT_NAME_BYTES));
        for (const auto &r : RESERVED)
            if (n == r[0]) n = r[1];
        if (taken(given, n)) {
            const std::string base = n;
            for (int k = 2;; ++k) {
                n = with_suffix(base, std::to_string(k));
                if (!taken(given, n)) break;
            }
        }
        given.push_back(n);
        c.name = n;
        if (n != old) changed.emplace_back(old, n);
    }
    return list_renamed("variable(s)", changed, rename);
}

int label_names(const std::vector<Column> &cols, FdasaveLabels *labs, bool check_exist, bool rename) {
    for (const Column &c : cols) {
        if (c.text) continue;
        const char *l = dsa_var_vlabel(dsa_current, c.v);
        if (l[0] && !taken(labs->names, l)) labs->names.emplace_back(l);
    }
    std::vector<std::pair<std::string, std::string>> changed;
    for (const std::string &name : labs->names) {
        if (check_exist && !vlab_find(name.c_str())) {
            put_class(OUT_ERROR);
            out_text("value label ");
            err_not_found(name.c_str());
            return 111;
        }
        int flag = name.size() > XPT_NAME_BYTES ? 1 : 0;
        std::string t = lower(name.substr(0, XPT_NAME_BYTES));
        while (!t.empty() && t.back() >= '0' && t.back() <= '9') t.pop_back();
        if (t.empty() || taken(labs->transport, t)) {
            t = unique_label(labs->transport, t);
            if (!flag) flag = 2;
        }
        if (sas_format_class(SAS_FMT_PROBE, t.c_str(), nullptr) != SAS_FMT_PROBE) {
            t = taken(labs->transport, "user") ? unique_label(labs->transport, "user") : "user";
            flag = 3;
        }
        labs->transport.push_back(t);
        labs->flags.push_back(flag);
        if (flag) changed.emplace_back(name, t);
    }
    return list_renamed("value label(s)", changed, rename);
}

std::string join_names(const std::vector<std::string> &names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + names[i];
    return s;
}

int check_data(std::vector<Column> *cols, const std::vector<int> &obs) {
    std::vector<std::string> too_long, too_big, trailing;
    const double big = std::ldexp(1.0, 249);
    for (Column &c : *cols) {
        const StorageType t = dsa_current->typ[c.v - 1];
        const char *name = dsa_var_name(dsa_current, c.v);
        if (c.text) {
            int longest = 0;
            bool blank_end = false;
            for (int i : obs) {
                break_poll(&poll_count);
                if (out_break) return out_break;
                const std::string s = strcell_text(c.v, i, c.strl ? XPT_STR_KEEP + 1 : ST_STR_MAX);
                longest = std::max(longest, static_cast<int>(s.size()));
                if (!s.empty() && s.back() == ' ') blank_end = true;
            }
            if (c.strl) c.width = std::max(1, longest);
            if (c.width > XPT_STR_WRITE_MAX) too_long.emplace_back(name);
            if (blank_end) trailing.emplace_back(name);
        } else if (t == ST_DOUBLE) {
            for (int i : obs) {
                const double x = dsa_get_num(dsa_current, c.v, i);
                if (!num_is_missing(x) && std::fabs(x) >= big) {
                    too_big.emplace_back(name);
                    break;
                }
            }
        }
    }
    const auto report = [](const std::vector<std::string> &names, const std::string &tail) {
        put_class(OUT_ERROR);
        out_tagl(("{p 0 4 2}\n" + join_names(names) + tail + "{p_end}\n").c_str());
        return 459;
    };
    const bool many_long = too_long.size() > 1;
    if (!too_long.empty())
        return report(too_long, std::string(":  string variable") + (many_long ? "s" : "") + " too long for .xpt format\n");
    if (!too_big.empty()) {
        char num[64];
        format_number_n(num, sizeof num, "%10.0e", big);
        return report(too_big, std::string(":  variable contains |value") + (too_big.size() > 1 ? "s" : "") +
                                   "| >=" + num + "; too large for .xpt format\n");
    }
    if (!trailing.empty())
        return report(trailing, std::string(":  string variable") + (trailing.size() > 1 ? "s" : "") + " contain" +
                                    (trailing.size() == 1 ? "s" : "") + " trailing blanks\n");
    return 0;
}

int open_write(const std::string &path, bool replace, int *fd) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | (replace ? 0 : O_EXCL);
    *fd = ::open(path.c_str(), flags, 0666);
    if (*fd >= 0) return 0;
    return file_error_report(errno == EEXIST ? 602 : 603, path.c_str());
}

void report_saved(const std::string &path) {
    put_class(OUT_TEXT);
    out_text(("file " + path + " saved").c_str());
    out_newline();
}

int io_error(const std::string &path) { return file_error_report(693, path.c_str()); }

int write_data(XptWriter *w, const std::string &member, const std::vector<Column> &cols, const std::vector<int> &obs,
               const FdasaveLabels &labs) {
    (void)labs;
    xpt_write_library(w);
    xpt_write_member(w, upper(member).c_str(), static_cast<int>(cols.size()));
    uint32_t pos = 0;
    int number = 1;
    for (const Column &c : cols) {
        char label[XPT_LABEL_BYTES + 1];
        var_label_copy(c.v, label, sizeof label);
        xpt_write_namestr(w, c.text ? 2 : 1, c.width, number++, upper(c.name).c_str(), label, c.format.c_str(),
                          c.format_width, pos);
        pos += static_cast<uint32_t>(c.width);
    }
    xpt_pad_record(w);
    xpt_write_header(w, XPT_OBS_HEADER);
    for (int i : obs) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        for (const Column &c : cols) {
            if (c.text) xpt_write_text(w, strcell_text(c.v, i, c.width).c_str(), c.width);
            else xpt_write_number(w, dsa_get_num(dsa_current, c.v, i));
        }
    }
    xpt_pad_record(w);
    return 0;
}

// Labels that are written: in use, with at least one entry and some text.
std::vector<std::pair<const ValueLabel *, std::string>> labels_to_write(const FdasaveLabels &labs) {
    std::vector<std::pair<const ValueLabel *, std::string>> out;
    for (size_t k = 0; k < labs.names.size(); ++k) {
        const ValueLabel *vl = vlab_find(labs.names[k].c_str());
        if (!vl || vl->n == 0) continue;
        bool text = false;
        for (int i = 0; i < vl->n && !text; ++i) {
            double value;
            char t[2];
            vlab_entry_copy(vl, i, t, sizeof t, &value);
            text = t[0] != '\0';
        }
        if (text) out.emplace_back(vl, labs.transport[k]);
    }
    return out;
}

int write_formats(XptWriter *w, const FdasaveLabels &labs) {
    xpt_stamp_now(w);
    xpt_write_library(w);
    xpt_write_member(w, "FORMATS", 3);
    xpt_write_namestr(w, 2, XPT_NAME_BYTES, 1, "FMTNAME", "", "", 0, 0);
    xpt_write_namestr(w, 2, VLAB_START_WIDTH, 2, "START", "", "", 0, XPT_NAME_BYTES);
    xpt_write_namestr(w, 2, XPT_LABEL_BYTES, 3, "LABEL", "", "", 0, XPT_NAME_BYTES + VLAB_START_WIDTH);
    xpt_pad_record(w);
    xpt_write_header(w, XPT_OBS_HEADER);
    for (const auto &[vl, tname] : labels_to_write(labs)) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        for (int i = 0; i < vl->n; ++i) {
            char *text;
            int32_t code;
            vlab_entry(const_cast<ValueLabel *>(vl), i, &text, &code);
            char start[VLAB_START_WIDTH + 16];
            std::snprintf(start, sizeof start, "%-12d", code);
            xpt_write_text(w, upper(tname).c_str(), XPT_NAME_BYTES);
            xpt_write_text(w, start, VLAB_START_WIDTH);
            xpt_write_text(w, text, XPT_LABEL_BYTES);
        }
    }
    xpt_pad_record(w);
    return 0;
}

std::string sas_quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

std::string sas_program(const std::string &xpt_path, const FdasaveLabels &labs) {
    char cwd[CWD_SLASH_BUF];
    getcwd_slash(cwd);
    std::string p = "\nlibname datapath " + sas_quote(cwd) + " ;\n";
    p += "libname xptfile xport " + sas_quote(xpt_path) + " ;\n\n";
    p += "proc copy in = xptfile out = datapath ;\n\n";
    p += "proc format library = work ;\n";
    for (const auto &[vl, tname] : labels_to_write(labs)) {
        p += "    value " + upper(tname);
        for (int i = 0; i < vl->n; ++i) {
            char *text;
            int32_t code;
            vlab_entry(const_cast<ValueLabel *>(vl), i, &text, &code);
            char num[32];
            std::snprintf(num, sizeof num, "%*d", VLAB_VALUE_COLUMN, code);
            p += std::string("\n") + num + " = " + sas_quote(std::string(text).substr(0, XPT_LABEL_BYTES));
        }
        p += " ;\n\n";
    }
    p += "quit ;\n";
    return p;
}

bool file_present(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

int fdasave_run() {
    ParseRecord *rec = &cmd_parse;
    // "fdasave FILE ..." names the file first; then every variable is saved.
    bool file_first = true;
    {
        Tokenizer saved;
        tok_save(&cmd_tok, &saved);
        const std::string first = tok_get(&cmd_tok, tok_delims);
        if (is_varlist_end(first.c_str())) file_first = false;
        for (std::string w = first; file_first && !w.empty(); w = tok_get(&cmd_tok, tok_delims))
            if (w == "using") file_first = false;
        tok_restore(&cmd_tok, &saved);
    }
    if (file_first) tok_push_back(&cmd_tok, "using");
    parse_record_reset_specs(rec);
    rec->varlist_spec = file_first ? CLAUSE_SPECIAL : CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    FdasaveOptions o;
    o.replace = opt_switch(t, rec, "replace", 7, 0) == 1;
    o.rename = opt_switch(t, rec, "rename", 6, 0) == 1;
    char choice[PARSE_USING_SIZE] = "";
    opt_text(t, rec, "vallabfile", 3, choice, sizeof choice);
    if (int rc = opt_check_leftover(t, rec)) return rc;
    const std::string ch = choice;
    if (ch.empty() || ch == "xpf") {
        o.xpf = 1;
    } else if (ch.size() >= 3 && std::string("sascode").compare(0, ch.size(), ch) == 0) {
        o.xpf = 0;
        o.sascode = 1;
    } else if (ch == "none") {
        o.xpf = 0;
    } else if (ch == "both") {
        o.sascode = 1;
    } else {
        return error(198);
    }
    if (rec->nvars <= 0) return error(111);
    if (cur_N == 0) return error(2000);
    parse_using_path_complete(rec, "xpt");
    const std::string path = rec->using_name;
    const size_t slash = path.find_last_of("/\\:");
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string xpf_path = dir + FORMATS_FILE;
    std::string sas_path;
    {
        const size_t dot = path.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && path.substr(dot + 1) == "xpt")
            sas_path = path.substr(0, dot + 1) + "sas";
        else
            sas_path = path + (!path.empty() && path.back() == '.' ? "" : ".") + "sas";
    }
    if (!o.replace && file_present(path)) return file_error_report(602, path.c_str());

    std::vector<Column> cols;
    for (int k = 0; k < rec->nvars; ++k) {
        Column c;
        c.v = rec->vl_vr[k];
        const StorageType ty = dsa_current->typ[c.v - 1];
        c.text = vartype_is_string(ty);
        c.strl = vartype_is_strl(ty);
        c.width = c.text ? (c.strl ? 1 : static_cast<int>(ty)) : XPT_NUM_BYTES;
        cols.push_back(c);
    }
    if (static_cast<int>(cols.size()) > XPT_VARS_MAX) return err_line("too many variables for .xpt format", 103);
    std::vector<int> obs;
    {
        const int first = rec->has_in ? rec->in_first : 1;
        const int last = rec->has_in ? std::min(rec->in_last, cur_N) : cur_N;
        if (rec->has_if) expr_prog_zero_sums(rec->ifpgm);
        for (int i = first; i <= last; ++i) {
            break_poll(&poll_count);
            if (out_break) return out_break;
            if (!rec->has_if || std_ifpgm_true(i)) obs.push_back(i);
        }
        if (int rc = cond_eval_take()) return rc;
    }
    if (obs.empty()) return error(2000);
    if (int rc = check_data(&cols, obs)) return rc;
    if (int rc = variable_names(&cols, o.rename)) return rc;
    FdasaveLabels labs;
    if (int rc = label_names(cols, &labs, o.xpf || o.sascode, o.rename)) return rc;
    for (Column &c : cols) {
        if (c.text) continue;
        const char *l = dsa_var_vlabel(dsa_current, c.v);
        if (is_date_format(dsa_var_format(dsa_current, c.v))) {
            c.format = "MMDDYY";
            c.format_width = FMT_DATE_WIDTH;
        } else if (l[0]) {
            const size_t k = static_cast<size_t>(std::find(labs.names.begin(), labs.names.end(), l) - labs.names.begin());
            c.format = upper(labs.transport[k]);
        } else {
            c.format = "BEST";
            c.format_width = FMT_BEST_WIDTH;
        }
    }
    // The member is named after the file.
    std::string member = path.substr(slash == std::string::npos ? 0 : slash + 1);
    member = member.substr(0, member.find('.'));
    if (member.size() > XPT_NAME_BYTES) {
        member.resize(XPT_NAME_BYTES);
        put_class(OUT_TEXT);
        out_tagl("{p 0 10}\nwarning:\ninternally recorded dataset name was shortened to ");
        put_class(OUT_RESULT);
        out_tagl(member.c_str());
        put_class(OUT_TEXT);
        out_tagl(" in ");
        put_class(OUT_RESULT);
        out_tagl(path.c_str());
        put_class(OUT_TEXT);
        out_tagl("\n{p_end}\n");
        out_newline();
    }
    const bool with_labels = !labs.names.empty();
    const bool do_xpf = with_labels && o.xpf, do_sas = with_labels && o.sascode;
    if (o.replace) {
        for (const std::string *p : std::vector<const std::string *>{&path, do_sas ? &sas_path : nullptr, do_xpf ? &xpf_path : nullptr})
            if (p && file_present(*p))
                if (int rc = file_erase(p->c_str(), true)) return rc;
    }

    XptWriter w;
    xpt_stamp_now(&w);
    if (int rc = open_write(path, o.replace, &w.fd)) return rc;
    int rc = write_data(&w, member, cols, obs, labs);
    const int closed = xpt_close(&w);
    if (rc) {
        ::unlink(path.c_str());
        return rc;
    }
    if (closed) return io_error(path);

    bool xpf_written = false;
    if (do_xpf) {
        XptWriter f;
        if ((rc = open_write(xpf_path, o.replace, &f.fd))) {
            ::unlink(path.c_str());
            return rc;
        }
        rc = write_formats(&f, labs);
        const int c2 = xpt_close(&f);
        if (rc || c2) {
            ::unlink(path.c_str());
            ::unlink(xpf_path.c_str());
            return rc ? rc : io_error(xpf_path);
        }
        xpf_written = true;
    }
    if (do_sas) {
        int fd;
        if ((rc = open_write(sas_path, o.replace, &fd))) {
            ::unlink(path.c_str());
            if (xpf_written) ::unlink(xpf_path.c_str());
            return rc;
        }
        const std::string prog = sas_program(path, labs);
        const bool ok = fd_write_all(fd, prog.data(), static_cast<int>(prog.size())) == static_cast<int>(prog.size());
        const bool closed_ok = ::close(fd) == 0;
        if (!ok || !closed_ok) {
            ::unlink(path.c_str());
            ::unlink(sas_path.c_str());
            if (xpf_written) ::unlink(xpf_path.c_str());
            return file_error_report(699, sas_path.c_str());
        }
    }
    // A reader takes a blank last observation of an all-string member for
    // record padding.
    bool all_str = true;
    int width = 0;
    for (const Column &c : cols) {
        all_str = all_str && c.text && !c.strl;
        width += c.width;
    }
    if (all_str && width <= XPT_RECORD) {
        bool blank = true;
        for (const Column &c : cols) {
            const std::string s = strcell_text(c.v, obs.back(), c.width);
            blank = blank && s.find_first_not_of(' ') == std::string::npos;
        }
        if (blank) {
            put_class(OUT_TEXT);
            out_tagl("{p 0 10}\nwarning:\nbecause of limitations of the .xpt format, this dataset may read\n"
                     "back into Kelvo and other systems with fewer observations\n"
                     "because all variables are string and the last observation contains\n"
                     "all blanks.  One solution would be to add another variable to the\n"
                     "dataset by typing \"{cmd:gen x=0}\" and then resaving the dataset.\n{p_end}\n");
        }
    }
    report_saved(path);
    if (do_sas) report_saved(sas_path);
    if (do_xpf) report_saved(xpf_path);
    return 0;
}

}  // namespace

int fdasave_cmd(int /*mode*/) { return fdasave_run(); }
