#include "engine/data/fdause_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/vars_brought_in.h"
#include "engine/data/vlab_edit.h"
#include "engine/data/xport_format.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int XPT_STR_KEEP = 2045;   // widest str# the dataset holds
constexpr int MEMBERS_SLACK = 14;    // room kept free in r(members)
constexpr int VLAB_START_MAX = 199;
constexpr int FORMAT_WIDTH_MAX = 2045;
constexpr int NUMBER_SLOT = 64;
constexpr int COL_TYPE = 13, COL_VLABEL = 25, COL_LABEL = 37;
constexpr int DESCRIBE_RULE = 76;
const char FORMATS_FILE[] = "formats.xpf";
const char FORMATS_FILE_UPPER[] = "FORMATS.xpf";

int poll_count = 0;

struct Options {
    bool clear = false;
    bool vallabels = true;
    char member[PARSE_USING_SIZE] = "";
};

// An open transport file, closed on every exit.
struct XptFile {
    XptReader r;
    std::string path;
    XptFile() = default;
    XptFile(const XptFile &) = delete;
    XptFile &operator=(const XptFile &) = delete;
    ~XptFile() { close(); }
    void close() {
        if (r.fd >= 0) ::close(r.fd);
        r.fd = -1;
    }
    int open(const char *p, bool noisy) {
        path = p;
        r = XptReader{};
        r.path = path.c_str();
        r.fd = ::open(p, O_RDONLY | O_CLOEXEC);
        if (r.fd >= 0) return 0;
        const int rc = (errno == ENOENT || errno == ENOTDIR) ? 601 : 603;
        return noisy ? file_error_report(rc, p) : rc;
    }
};

int parse_line(Options *o, bool describe) {
    ParseRecord *rec = &cmd_parse;
    tok_push_back(&cmd_tok, "using");
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    if (!describe) {
        const bool clear = opt_switch(t, rec, "clear", 5, 0) == 1;
        const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
        o->clear = clear || replace;
        o->vallabels = opt_switch(t, rec, "vallabels", 3, 1) == 1;
    }
    opt_text(t, rec, "member", 1, o->member, sizeof o->member);
    if (int rc = opt_check_leftover(t, rec)) return rc;
    parse_using_path_complete(rec, "xpt");
    return 0;
}

int print_error(const std::string &text, int rc) {
    out_class = OUT_ERROR;
    out_apply_class();
    out_text(text.c_str());
    out_newline();
    return rc;
}

int no_members() { return print_error(".xpt library contains no members", 612); }

int too_many_vars(const XptMember &m) {
    if (m.nvars < maxvar) return 0;
    char text[64];
    std::snprintf(text, sizeof text, " contains %d variables;", m.nvars);
    print_error(std::string("xpt member ") + m.name + text, 900);
    return error(900);
}

// Positions the reader after the header of the wanted member (the first
// one when name is empty).
int select_member(XptFile *f, const char *name, XptMember *m) {
    if (*name) {
        if (std::strlen(name) > XPT_NAME_BYTES)
            return print_error(std::string("member name ") + name + " too long", 198);
        std::string want = name;
        for (char &c : want)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (;;) {
            const int rc = xpt_next_member(&f->r, m);
            if (rc == -1) {
                out_class = OUT_ERROR;
                out_apply_class();
                out_text("member ");
                err_not_found(name);
                return 111;
            }
            if (rc) return rc;
            if (want == m->name) return 0;
        }
    }
    const int rc = xpt_next_member(&f->r, m);
    if (rc == -1) return no_members();
    return rc;
}

int read_vars(XptFile *f, XptMember *m, std::vector<XptVarDesc> *vars, bool reject) {
    if (int rc = xpt_read_namestr_header(&f->r, m)) return rc;
    if (int rc = too_many_vars(*m)) return rc;
    vars->assign(static_cast<size_t>(m->nvars), XptVarDesc{});
    return xpt_read_namestrs(&f->r, m->nvars, vars->data(), reject);
}

int obs_length(const std::vector<XptVarDesc> &vars) {
    int n = 0;
    for (const XptVarDesc &d : vars) n += d.length;
    return n;
}

// A row buffer left uninitialised: a damaged file can claim rows far longer
// than itself, and only the bytes it really holds are ever copied in.
std::unique_ptr<unsigned char[]> row_buffer(int len) {
    return std::unique_ptr<unsigned char[]>(new unsigned char[static_cast<size_t>(len > 0 ? len : 1)]);
}

// --- value labels ---------------------------------------------------------

int invalid_vlab_file(const std::string &path) {
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p}\n");
    out_tagl(path.c_str());
    out_tagl(" is not a valid value label file\n");
    out_tagl("{p_end}\n");
    return 610;
}

std::string field_text(const unsigned char *p, int len, bool lower) {
    std::string s(reinterpret_cast<const char *>(p), static_cast<size_t>(len));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    if (lower)
        for (char &c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void widen_formats(const std::string &label, int width) {
    if (width > FORMAT_WIDTH_MAX) width = FORMAT_WIDTH_MAX;
    for (int v = 1; v <= cur_K; ++v)
        if (label == dsa_var_vlabel(dsa_current, v)) fmt_widen(dsa_var_format(dsa_current, v), width);
}

int load_vlab_rows(XptFile *f, const std::vector<XptVarDesc> &vars) {
    int col[5] = {-1, -1, -1, -1, -1};
    static const char *const NAMES[5] = {"fmtname", "start", "label", "end", "type"};
    static const int WIDTH[5] = {XPT_NAME_BYTES, VLAB_START_MAX, XPT_LABEL_BYTES, VLAB_START_MAX,
                                 VLAB_START_MAX};
    std::vector<int> at(vars.size());
    int pos = 0;
    for (size_t i = 0; i < vars.size(); ++i) {
        at[i] = pos;
        pos += vars[i].length;
        for (int c = 0; c < 5; ++c)
            if (std::strcmp(vars[i].name, NAMES[c]) == 0) {
                if (vars[i].kind != SAS_FMT_CHAR || vars[i].length > WIDTH[c])
                    return invalid_vlab_file(f->path);
                col[c] = static_cast<int>(i);
            }
    }
    if (col[0] < 0 || col[1] < 0 || col[2] < 0) return invalid_vlab_file(f->path);
    if (int rc = xpt_skip_to_obs(&f->r)) return rc;
    const auto row = row_buffer(pos);
    const auto field = [&](int c, bool lower) {
        const size_t i = static_cast<size_t>(col[c]);
        return field_text(row.get() + at[i], vars[i].length, lower);
    };
    std::string current;
    std::vector<std::string> done;
    int widest = 0;
    for (;;) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        if (xpt_read(&f->r, true, row.get(), pos) != 0) break;
        const std::string fmt = field(0, true), start = field(1, false), text = field(2, false);
        if (col[3] >= 0 && field(3, false) != start) {
            out_class = OUT_ERROR;
            out_apply_class();
            const std::string msg = "{p}\nstart and end variables are not identical in " + f->path +
                                    " for " + fmt + " format;\nvalue label ranges not allowed\n{p_end}\n";
            out_tagl(msg.c_str());
            return 610;
        }
        if (col[4] >= 0 && field(4, true) != "n") {
            out_class = OUT_ERROR;
            out_apply_class();
            const std::string msg = "{p}\n\"type\" variable not equal to \"N\" in " + f->path + " for " +
                                    fmt + " format; value labels only\nallowed for numeric variables\n{p_end}\n";
            out_tagl(msg.c_str());
            return 610;
        }
        if (fmt != current) {
            if (!current.empty()) widen_formats(current, widest);
            if (std::find(done.begin(), done.end(), fmt) != done.end() || vlab_find(fmt.c_str()) ||
                fmt.size() > XPT_NAME_BYTES || fmt.empty())
                return invalid_vlab_file(f->path);
            if (name_check(fmt.c_str(), true) != 0) return invalid_vlab_file(f->path);
            if (!vlab_alloc(fmt.c_str(), 0, 0)) return vlab_last_error();
            done.push_back(fmt);
            current = fmt;
            widest = 0;
        }
        double x = 0;
        if (text_to_double(start.c_str(), &x, true) != 0) return invalid_vlab_file(f->path);
        // fdasave writes a labelled .a-.z as the label store's integer code
        // for it; that code reads back as the missing value it stands for.
        if (x > MissingValue::LONG_DOT && x <= double(MissingValue::LONG_DOT) + (MissingValue::CODE_COUNT - 1) &&
            x == static_cast<double>(static_cast<long long>(x)))
            x = MissingValue::of_double(static_cast<int>(x) - MissingValue::LONG_DOT);
        const bool integer = !num_is_missing(x) && x == static_cast<double>(static_cast<long long>(x)) &&
                             x >= MissingValue::LONG_MIN_VALUE && x <= MissingValue::LONG_MAX_VALUE;
        const bool extended = num_is_missing(x) && MissingValue::code_of(x) > 0;
        if (!integer && !extended) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("may not label ");
            out_text(start.c_str());
            out_newline();
            return invalid_vlab_file(f->path);
        }
        ValueLabel *vl = vlab_find(fmt.c_str());
        const int found = vlab_find_value(vl, x, nullptr, 0, 1);
        if (vl->n == 0 || found < 0) {
            const int p = vl->n == 0 ? 0 : -(found + 1);
            if (!vlab_insert(vl, p, x, text.c_str())) return vlab_last_error();
        }
        widest = std::max(widest, static_cast<int>(text.size()));
    }
    if (!current.empty()) widen_formats(current, widest);
    return 0;
}

int load_value_labels(const std::string &using_path) {
    bool any = false;
    for (int v = 1; v <= cur_K && !any; ++v) any = dsa_var_vlabel(dsa_current, v)[0] != '\0';
    if (!any) return 0;
    const size_t cut = using_path.find_last_of("/\\:");
    const std::string dir = cut == std::string::npos ? "" : using_path.substr(0, cut + 1);
    const std::string first = dir + FORMATS_FILE, second = dir + FORMATS_FILE_UPPER;
    XptFile f;
    if (f.open(first.c_str(), false) != 0 && f.open(second.c_str(), false) != 0) {
        out_class = OUT_TEXT;
        out_apply_class();
        const std::string msg = "{p 0 10}\nWarning:  file " + using_path +
                                " contains variables with value\nlabels, but value label file\n" + first +
                                " or " + second + " could not be opened\n{p_end}\n";
        out_tagl(msg.c_str());
        return 0;
    }
    if (int rc = xpt_check_library(&f.r)) return rc;
    XptMember m;
    int rc = xpt_next_member(&f.r, &m);
    if (rc == -1) return no_members();
    if (rc) return rc;
    std::vector<XptVarDesc> vars;
    if ((rc = read_vars(&f, &m, &vars, false))) return rc;
    rc = load_vlab_rows(&f, vars);
    return rc;
}

// --- fdause ---------------------------------------------------------------

int create_vars(const std::vector<XptVarDesc> &vars, std::vector<int> *widths) {
    for (const XptVarDesc &d : vars) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        int type = ST_DOUBLE;
        int width = d.length;
        if (d.kind == SAS_FMT_CHAR) {
            width = std::min<int>(d.length, XPT_STR_KEEP);
            type = width;
        }
        if (int rc = var_add(d.name, type)) return rc;
        const int v = cur_K;
        if (d.kind == SAS_FMT_CHAR && d.length > XPT_STR_KEEP) {
            out_class = OUT_TEXT;
            out_apply_class();
            char text[160];
            std::snprintf(text, sizeof text, "note: %s was str%d, now truncated to str%d", d.name, d.length,
                          XPT_STR_KEEP);
            out_text(text);
            out_newline();
        }
        if (d.kind == SAS_FMT_DATE) std::snprintf(dsa_var_format(dsa_current, v), DSA_FMT_SIZE, "%%d");
        if (d.vlabel[0]) std::snprintf(dsa_var_vlabel(dsa_current, v), DSA_LBL_SIZE, "%s", d.vlabel);
        if (d.label[0]) var_label_set(v, d.label, nullptr);
        widths->push_back(width);
    }
    return 0;
}

int read_observations(XptFile *f, const std::vector<XptVarDesc> &vars, const std::vector<int> &widths) {
    const int len = obs_length(vars);
    const auto row = row_buffer(len);
    std::string text;
    for (;;) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        if (xpt_read(&f->r, true, row.get(), len) != 0) return 0;
        if (int rc = dsa_add_obs(dsa_current, 1, true)) return rc;
        dsa_publish(dsa_current);
        const int i = cur_N;
        int at = 0;
        for (size_t k = 0; k < vars.size(); ++k) {
            const XptVarDesc &d = vars[k];
            const int v = static_cast<int>(k) + 1;
            if (d.kind == SAS_FMT_CHAR) {
                text.assign(reinterpret_cast<const char *>(row.get() + at), static_cast<size_t>(widths[k]));
                const size_t nul = text.find('\0');
                if (nul != std::string::npos) text.resize(nul);
                while (!text.empty() && text.back() == ' ') text.pop_back();
                dsa_set_str(dsa_current, v, i, text.c_str());
            } else {
                dsa_set_num(dsa_current, v, i, xpt_decode_number(row.get() + at, d.length));
            }
            at += d.length;
        }
    }
}

int fdause_run() {
    Options o;
    if (int rc = parse_line(&o, false)) return rc;
    if (!o.clear && ds_changed != 0) return error(4);
    const std::string path = cmd_parse.using_name;
    XptFile f;
    if (int rc = f.open(path.c_str(), true)) return rc;
    dataset_clear(true);
    XptMember m;
    std::vector<XptVarDesc> vars;
    std::vector<int> widths;
    int rc = xpt_check_library(&f.r);
    if (!rc) rc = select_member(&f, o.member, &m);
    if (!rc) rc = read_vars(&f, &m, &vars, o.vallabels);
    if (!rc) rc = create_vars(vars, &widths);
    if (!rc) rc = xpt_skip_to_obs(&f.r);
    if (!rc) rc = read_observations(&f, vars, widths);
    f.close();
    if (!rc && o.vallabels) rc = load_value_labels(path);
    if (rc) {
        dataset_clear(true);
        return rc;
    }
    ds_vars_brought_in();
    ds_changed_bump();
    ds_vars_noted(cur_K);
    return 0;
}

// --- fdadescribe ------------------------------------------------------------

const char *type_text(const XptVarDesc &d, char *buf, size_t size) {
    if (d.kind == SAS_FMT_CHAR) {
        std::snprintf(buf, size, "str%d", std::min<int>(d.length, XPT_STR_KEEP));
        return buf;
    }
    switch (d.kind) {
    case SAS_FMT_DATE: return "date";
    case SAS_FMT_TIME: return "time";
    case SAS_FMT_DATETIME: return "datetime";
    default: return "numeric";
    }
}

void put_class(int cls) {
    out_class = static_cast<uint8_t>(cls);
    out_apply_class();
}

int describe_member(XptFile *f, XptMember *m) {
    std::vector<XptVarDesc> vars;
    if (int rc = xpt_read_namestrs(&f->r, m->nvars, (vars.assign(static_cast<size_t>(m->nvars), {}), vars.data()),
                                   false))
        return rc;
    if (int rc = xpt_skip_to_obs(&f->r)) return rc;
    const int len = obs_length(vars);
    const auto row = row_buffer(len);
    double N = 0;
    for (;;) {
        break_poll(&poll_count);
        if (out_break) return out_break;
        if (xpt_read(&f->r, true, row.get(), len) != 0) break;
        ++N;
    }
    double W = 0;
    for (const XptVarDesc &d : vars) W += d.kind == SAS_FMT_CHAR ? std::min<int>(d.length, XPT_STR_KEEP) : 8;
    const double size = N * (W + 4);
    char num[NUMBER_SLOT];
    put_class(OUT_TEXT);
    out_newline();
    out_tagl("{p}\ndata from\n");
    put_class(OUT_RESULT);
    out_tagl(f->path.c_str());
    put_class(OUT_TEXT);
    out_tagl(",\nmember(");
    put_class(OUT_RESULT);
    out_tagl(m->name);
    put_class(OUT_TEXT);
    out_tagl(")\n{p_end}\n");
    out_text("  obs: ");
    put_class(OUT_RESULT);
    out_text(format_number_n(num, sizeof num, "%16.0fc", N));
    put_class(OUT_TEXT);
    out_spaces(13);
    out_text(m->stamp);
    out_newline();
    out_text(" vars: ");
    put_class(OUT_RESULT);
    out_text(format_number_n(num, sizeof num, "%16.0fc", m->nvars));
    put_class(OUT_TEXT);
    if (m->stamp[0]) {
        out_spaces(13);
        out_text("(date shown exactly as recorded in file)");
    }
    out_newline();
    out_text(" size: ");
    put_class(OUT_RESULT);
    out_text(format_number_n(num, sizeof num, "%16.0fc", size));
    put_class(OUT_TEXT);
    out_newline();
    char rule[32];
    std::snprintf(rule, sizeof rule, "{hline %d}\n", DESCRIBE_RULE);
    out_tagl(rule);
    out_tagl("variable    variable     value\n");
    out_tagl("  name        type       label      variable label\n");
    out_tagl(rule);
    for (const XptVarDesc &d : vars) {
        char col[32], tbuf[32];
        put_class(OUT_RESULT);
        out_text(d.name);
        put_class(OUT_TEXT);
        std::snprintf(col, sizeof col, "{col %d}", COL_TYPE);
        out_tagl(col);
        out_text(type_text(d, tbuf, sizeof tbuf));
        if (d.vlabel[0]) {
            std::snprintf(col, sizeof col, "{col %d}", COL_VLABEL);
            out_tagl(col);
            out_text(d.vlabel);
        }
        if (d.label[0]) {
            std::snprintf(col, sizeof col, "{col %d}", COL_LABEL);
            out_tagl(col);
            put_class(OUT_RESULT);
            out_text(d.label);
            put_class(OUT_TEXT);
        }
        if (out_newline() || out_break) return out_break ? out_break : 1;
    }
    out_tagl(rule);
    rresult_set_scalar("N", N, 0);
    rresult_set_scalar("k", m->nvars, 0);
    rresult_set_scalar("size", size, 0);
    return 0;
}

int fdadescribe_run() {
    Options o;
    if (int rc = parse_line(&o, true)) return rc;
    const std::string path = cmd_parse.using_name;
    XptFile f;
    if (int rc = f.open(path.c_str(), true)) return rc;
    int rc = xpt_check_library(&f.r);
    if (rc) return rc;
    rresult_reset();
    XptMember m;
    if (o.member[0]) {
        rc = select_member(&f, o.member, &m);
        if (!rc) rc = xpt_read_namestr_header(&f.r, &m);
        if (!rc) rc = too_many_vars(m);
        if (!rc) rc = describe_member(&f, &m);
    } else {
        int count = 0;
        std::string members;
        for (;;) {
            break_poll(&poll_count);
            if ((rc = out_break)) break;
            rc = xpt_next_member(&f.r, &m);
            if (rc == -1) {
                rc = 0;
                break;
            }
            if (rc) break;
            rresult_clear();
            if ((rc = xpt_read_namestr_header(&f.r, &m))) break;
            if ((rc = too_many_vars(m))) break;
            if ((rc = describe_member(&f, &m))) break;
            if (static_cast<int>(line_max) - static_cast<int>(members.size()) > MEMBERS_SLACK) {
                if (count) members += ' ';
                members += m.name;
            }
            ++count;
        }
        if (!rc && count == 0) rc = no_members();
        if (!rc) {
            rresult_set_scalar("n_members", count, 0);
            rresult_set_macro("members", members.c_str(), static_cast<int>(members.size()));
        }
    }
    f.close();
    if (rc) rresult_reset();
    return rc;
}

}  // namespace

int fdause_cmd(int /*mode*/) { return fdause_run(); }
int fdadescribe_cmd(int /*mode*/) { return fdadescribe_run(); }
