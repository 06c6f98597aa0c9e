#include "engine/data/describe_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dta_descriptors.h"
#include "engine/data/dta_format.h"
#include "engine/data/dta_stream.h"
#include "engine/output/int_text.h"
#include "engine/syntax/varlist.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/preserve_cmd.h"
#include "engine/data/strl.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

constexpr int32_t N_MAX_SHOWN = 2147483620;
constexpr int RESULT_STAMP = 1200;
constexpr int TEXT_SIZE = 5400;

int display_width(const char *s) {
    const int w = utf8_display_width(s, static_cast<int>(std::strlen(s)));
    return w < 0 ? static_cast<int>(std::strlen(s)) : w;
}

std::string padded(const char *s, int cols) {
    std::string out = s;
    for (int w = display_width(s); w < cols; ++w) out += ' ';
    return out;
}

// The 24/26 rule of the header lines: a text beginning with "*" is a note.
void header_tail(const char *text) {
    if (!text[0]) return;
    if (text[0] == '*') {
        out_class = OUT_TEXT;
        out_spaces(24);
    } else {
        out_class = OUT_RESULT;
        out_spaces(26);
    }
    out_text(text);
}

// The dataset label wrapped at blanks to linesize - 48 columns, later lines
// indented 48.
void label_tail(const char *label) {
    const int width = linesize - 48 > 10 ? linesize - 48 : 10;
    if (static_cast<int>(std::strlen(label)) < linesize - 46) {
        header_tail(label);
        return;
    }
    std::string rest = label;
    bool first = true;
    while (!rest.empty()) {
        size_t cut = rest.size();
        if (static_cast<int>(cut) > width) {
            cut = rest.rfind(' ', static_cast<size_t>(width));
            if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
        }
        const std::string line = rest.substr(0, cut);
        if (first) header_tail(line.c_str());
        else {
            out_newline();
            out_spaces(48);
            out_text(line.c_str());
        }
        first = false;
        rest.erase(0, cut);
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
}

const char *skip_lead_blanks(const char *s) {
    while (*s == ' ') ++s;
    return s;
}

// A tagl paragraph of the name-selection failures, then 111.
int select_error(const std::string &first, const char *path) {
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_tagl(("{p 0 4 2}\n" + first + "\nin file " + path + "\n{p_end}\n").c_str());
    return 111;
}

struct FileCloser {
    DataFile *f;
    ~FileCloser() {
        if (f) {
            dfile_set_noisy(f, 0);
            dfile_close(f);
        }
    }
};

int describe_file() {
    ParseRecord *rec = &cmd_parse;
    std::vector<std::string> typed;
    for (;;) {
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        const char *t = tok_get(&cmd_tok, tok_delims_wild);
        if (!t[0] || std::strcmp(t, "using") == 0) {
            tok_restore_pos(&cmd_tok, &pos);
            break;
        }
        typed.emplace_back(t);
    }
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool shrt = opt_switch(&cmd_tok, rec, "short", 1, 0);
    const bool detail = opt_switch(&cmd_tok, rec, "detail", 1, 0);
    const bool want_varlist = opt_switch(&cmd_tok, rec, "varlist", 4, 0);
    const bool date = opt_switch(&cmd_tok, rec, "date", 2, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    parse_using_path_complete(rec, "dta");
    const std::string path = rec->using_name;
    int rc = 0;
    FileCloser fc{dfile_open(path.c_str(), DFILE_READ, DFILE_BUF_DTA, 1, &rc)};
    if (!fc.f) return rc;
    DtaHeader h;
    dta_header_reset(&h);
    if ((rc = dta_read_header(fc.f, &h))) return rc;
    if (!date) h.timestamp[0] = 0;
    const int K = h.K, N = h.N;
    rresult_replace_scalar("N", N, 0);
    rresult_replace_scalar("k", K, 0);
    const bool listed = typed.empty();
    const OutputState saved = out_state_save();
    auto restore = on_scope_exit([&] { out_state_restore(saved); });
    if (listed) {
        out_class = OUT_TEXT;
        out_newline();
        out_text("Contains data");
        out_spaces(33);
        out_class = OUT_RESULT;
        std::string label = h.label;
        bool first = true;
        while (!label.empty() || first) {
            size_t cut = label.size();
            if (label.size() > 32) {
                cut = label.rfind(' ', 31);
                if (cut == std::string::npos || cut == 0) cut = 31;
            }
            if (!first) {
                out_newline();
                out_spaces(48);
            }
            out_text(label.substr(0, cut).c_str());
            label.erase(0, cut);
            while (!label.empty() && label[0] == ' ') label.erase(0, 1);
            first = false;
        }
        out_newline();
        describe_count_line("  obs:", N, skip_lead_blanks(h.timestamp));
        describe_count_line(" vars:", K, "");
    }
    std::vector<StorageType> types(static_cast<size_t>(K) + 1);
    std::vector<char> names(static_cast<size_t>(K + 1) * DSA_NAME_SIZE);
    std::vector<char> fmts(static_cast<size_t>(K + 1) * DSA_FMT_SIZE);
    std::vector<char> vlnames(static_cast<size_t>(K + 1) * DSA_LBL_SIZE);
    std::vector<int16_t> sortlist(static_cast<size_t>(K) + 1);
    std::vector<unsigned char> selected(static_cast<size_t>(K) + 1, listed ? 1 : 0);
    int64_t rowlen = 0;
    if ((rc = dta_vartypes_read(fc.f, &h, 1, types.data(), &rowlen))) return rc;
    rresult_replace_scalar("width", static_cast<double>(rowlen), 0);
    if (listed) {
        if (detail) describe_count_line("width:", static_cast<int>(rowlen), "");
        bool has_strl = false;
        for (int v = 0; v < K; ++v) {
            if (types[v] == ST_STRL_LOADING) {
                if (h.release >= 116) has_strl = true;
                types[v] = ST_STRL;
            }
        }
        const double size = static_cast<double>(rowlen + 4) * N;
        if (has_strl) describe_size_strl_line(" size:", size);
        else describe_count_line(" size:", size > 2147483647.0 ? 2147483647 : static_cast<int>(size), "");
    } else {
        for (int v = 0; v < K; ++v)
            if (types[v] == ST_STRL_LOADING) types[v] = ST_STRL;
    }
    if ((rc = dta_varnames_read(fc.f, &h, names.data()))) return rc;
    auto name_of = [&](int v) { return names.data() + static_cast<size_t>(v) * DSA_NAME_SIZE; };
    for (const std::string &t : typed) {
        const bool wild = t.find_first_of("*?~") != std::string::npos;
        std::string pattern = t;
        for (char &c : pattern)
            if (c == '~') c = '*';
        int matches = 0;
        for (int v = 0; v < K; ++v) {
            const char *n = name_of(v);
            const bool hit = wild ? wildcard_match(pattern.c_str(), static_cast<int>(pattern.size()), n,
                                                   static_cast<int>(std::strlen(n)))
                                  : t == n;
            if (hit) {
                selected[static_cast<size_t>(v)] = 1;
                ++matches;
            }
        }
        if (!wild && matches == 0) return select_error("variable " + t + " not found", path.c_str());
        if (wild && matches == 0)
            return select_error("no variables found matching " + t, path.c_str());
        if (t.find('~') != std::string::npos && matches > 1)
            return select_error(t + " matches more than one variable", path.c_str());
    }
    if ((rc = dta_sortlist_read(fc.f, &h, sortlist.data()))) return rc;
    if ((rc = dta_formats_read(fc.f, &h, K, fmts.data()))) return rc;
    if ((rc = dta_vlnames_read(fc.f, &h, vlnames.data()))) return rc;
    std::vector<std::string> varlabels(static_cast<size_t>(K));
    if ((rc = dta_open_read(fc.f, &h, DTA_MAP_VARIABLE_LABELS, "<variable_labels>", false)))
        return rc;
    for (int v = 0; v < K; ++v) {
        char text[VARLABEL_SIZE];
        if ((rc = dta_varlabel_read_one(fc.f, &h, text, sizeof text))) return rc;
        varlabels[static_cast<size_t>(v)] = text;
    }
    if ((rc = dta_close_read(fc.f, &h, "</variable_labels>"))) return rc;
    if (!shrt) {
        if (listed) out_tagl("{hline 79}\n");
        else out_newline();
        describe_var_header(2);
        for (int v = 0; v < K && !out_break; ++v) {
            if (!selected[static_cast<size_t>(v)]) continue;
            describe_var_line(2, v + 1, name_of(v), vartype_name(types[v]),
                              fmts.data() + static_cast<size_t>(v) * DSA_FMT_SIZE,
                              vlnames.data() + static_cast<size_t>(v) * DSA_LBL_SIZE,
                              varlabels[static_cast<size_t>(v)].c_str(), false);
        }
    }
    if (listed && !out_break) {
        if (!shrt) out_tagl("{hline 79}\n");
        out_class = OUT_TEXT;
        out_text("Sorted by: ");
        out_class = OUT_RESULT;
        for (int k = 0; k < K && sortlist[k] > 0 && sortlist[k] <= K; ++k) {
            out_text(name_of(sortlist[k] - 1));
            out_text("  ");
        }
        out_newline();
    }
    out_state_restore(saved);
    if (want_varlist) {
        std::vector<char> buf(static_cast<size_t>(line_max) + 1, 0);
        int pos = 0;
        for (int v = 0; v < K; ++v) namelist_append(buf.data(), &pos, name_of(v), line_max);
        std::vector<char> sbuf(static_cast<size_t>(line_max) + 1, 0);
        int spos = 0;
        for (int k = 0; k < K && sortlist[k] > 0 && sortlist[k] <= K; ++k)
            namelist_append(sbuf.data(), &spos, name_of(sortlist[k] - 1), line_max);
        if (pos < 0 || spos < 0) {
            out_error("too many variables\n");
            return 103;
        }
        rresult_set_macro("varlist", buf.data(), pos);
        rresult_set_macro("sortlist", sbuf.data(), spos);
    }
    return out_break;
}


}  // namespace

int describe_count_line(const char *label, int n, const char *text) {
    char buf[96];
    out_class = OUT_TEXT;
    out_text(label);
    out_class = OUT_RESULT;
    out_text(int_text_commas(buf, 14, n));
    header_tail(text);
    return out_newline();
}

int describe_size_strl_line(const char *label, double n) {
    char buf[96];
    out_class = OUT_TEXT;
    out_text(label);
    out_class = OUT_RESULT;
    out_text(int_text_commas(buf, 14, n > 2147483647.0 ? 2147483647 : static_cast<int>(n)));
    out_class = OUT_TEXT;
    out_text(" + strLs");
    return out_newline();
}

void namelist_append(char *buffer, int *pos, const char *name, int size) {
    if (*pos < 0) return;
    const int len = static_cast<int>(std::strlen(name));
    const int limit = size < line_max ? size : line_max;
    if (*pos + len + 2 >= limit) {
        *pos = -1;
        return;
    }
    if (*pos > 0) buffer[(*pos)++] = ' ';
    std::memcpy(buffer + *pos, name, static_cast<size_t>(len));
    *pos += len;
    buffer[*pos] = 0;
}

int describe_var_header(int mode) {
    out_class = OUT_TEXT;
    if (mode == 1) {
        out_spaces(4);
        out_text("variable  storage   display    value");
        out_newline();
        out_spaces(6);
        out_text("name");
        out_spaces(6);
    } else {
        out_spaces(14);
        out_text("storage   display    value");
        out_newline();
        out_text("variable name   ");
    }
    out_text("type    format     label      variable label");
    out_newline();
    return out_tagl("{hline}\n");
}

int describe_var_line(int mode, int number, const char *name, const char *type,
                      const char *format, const char *vlabel, const char *varlabel,
                      bool has_notes) {
    char buf[256];
    out_class = OUT_TEXT;
    out_tagl("{p 0 48}");
    if (mode == 1) {
        std::snprintf(buf, sizeof buf, "{bind:%5d. }", number);
        out_tagl(buf);
        out_class = OUT_RESULT;
        out_tagl(("{bind:" + padded(abbrev_varname(name, 8), 9) + "}").c_str());
    } else if (mode == 2) {
        out_class = OUT_RESULT;
        if (display_width(name) > 15) {
            out_tagl(name);
            out_tagl("{p_end}\n{p 0 48}{space 15}");
        } else {
            out_tagl(("{bind:" + padded(name, 15) + "}").c_str());
        }
    } else {
        out_class = OUT_RESULT;
        out_tagl(("{bind:" + padded(abbrev_varname(name, 15), 15) + "}").c_str());
    }
    out_class = OUT_TEXT;
    std::snprintf(buf, sizeof buf, "{bind: %-7s }", type);
    out_tagl(buf);
    std::string fmt = format;
    if (fmt.size() >= 11) {
        if (fmt[1] == 'd') fmt = "%d..";
        else if (fmt[1] == 't') fmt = fmt.substr(0, 3) + "..";
        else fmt = fmt.substr(0, 8) + "..";
    }
    while (fmt.size() < 10) fmt += ' ';
    out_tagl(("{bind:" + fmt + "}{space 1}").c_str());
    if (display_width(vlabel) >= 9) {
        out_tagl(vlabel);
        out_tagl("{p_end}\n{p 0 48}{space 44}");
    } else {
        out_tagl(("{bind:" + padded(vlabel, 9) + "}").c_str());
    }
    out_tagl(has_notes ? "{bind:* }" : "{bind:  }");
    out_class = OUT_RESULT;
    out_text(varlabel);
    return out_tagl("{p_end}\n");
}

int describe_cmd(int) {
    DsaStore *s = dsa_current;
    ParseRecord *rec = &cmd_parse;
    const int width = s ? static_cast<int>(dsa_lrec(s)) : 0;
    rresult_reset();
    const int nmax = (s && s->N_max < N_MAX_SHOWN ? s->N_max : N_MAX_SHOWN) - 1;
    rresult_set_scalar("N", cur_N, 0);
    rresult_set_scalar("k", cur_K, 0);
    rresult_set_scalar("width", width, 0);
    rresult_set_scalar("N_max", nmax, RESULT_STAMP);
    rresult_set_scalar("k_max", cur_K_max, RESULT_STAMP);
    rresult_set_scalar("widthmax", s ? s->width_max : 0, RESULT_STAMP);
    {
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        bool using_seen = false;
        for (;;) {
            const char *t = tok_get(&cmd_tok, tok_delims);
            if (!t[0] || std::strcmp(t, ",") == 0) break;
            if (std::strcmp(t, "using") == 0) using_seen = true;
        }
        tok_restore_pos(&cmd_tok, &pos);
        if (using_seen) return describe_file();
    }
    rresult_set_scalar("changed", ds_changed != 0 ? 1 : 0, 0);
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool shrt = opt_switch(&cmd_tok, rec, "short", 1, 0);
    const bool detail = opt_switch(&cmd_tok, rec, "detail", 1, 0);
    const bool date = opt_switch(&cmd_tok, rec, "date", 2, 1);
    const bool all = opt_switch(&cmd_tok, rec, "all", 3, 0);
    const bool want_varlist = opt_switch(&cmd_tok, rec, "varlist", 4, 0);
    const bool numbers = opt_switch(&cmd_tok, rec, "numbers", 1, 0);
    const bool fullnames = opt_switch(&cmd_tok, rec, "fullnames", 1, 0);
    if (numbers && fullnames) {
        out_error("options numbers and fullnames may not be combined\n");
        return 198;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int mode = numbers ? 1 : (fullnames ? 2 : 0);
    const int e = var_find("(e)");
    const bool hide_e = e && !all;
    const int K = cur_K - (hide_e ? 1 : 0);
    const int wid = width - (hide_e ? 1 : 0);
    if (hide_e) {
        rresult_replace_scalar("k", K, 0);
        rresult_replace_scalar("width", wid, 0);
    }
    const bool typed = rec->has_varlist;
    const OutputStateGuard saved;

    if (!typed) {
        char fn[TEXT_SIZE], fdate[TEXT_SIZE], label[DSA_LABEL_SIZE];
        macro_get_n("S_FN", fn, sizeof fn);
        macro_get_n("S_FNDATE", fdate, sizeof fdate);
        std::snprintf(label, sizeof label, "%s", dataset_label);
        out_class = OUT_TEXT;
        out_newline();
        out_text("Contains data");
        if (fn[0]) {
            out_text(" from ");
            out_class = OUT_RESULT;
            out_text(fn);
        }
        out_newline();
        char buf[96];
        out_class = OUT_TEXT;
        out_text("  obs:");
        out_class = OUT_RESULT;
        out_text(int_text_commas(buf, 14, cur_N));
        label_tail(label);
        out_newline();
        describe_count_line(" vars:", K, date ? skip_lead_blanks(fdate) : "");
        if (detail) describe_count_line("width:", wid, "");
        // A copy kept by preserve is not part of the data.
        double size = static_cast<double>(wid) * cur_N + 12.0 * strl_n_blobs + 28.0 * strl_n_igso +
                      static_cast<double>(strl_bytes) - 40.0 -
                      static_cast<double>(preserve_copies_strl_bytes());
        if (size < 0) size = 0;
        describe_count_line(" size:", size > 2147483647.0 ? 2147483647 : static_cast<int>(size), "");
        if (!shrt && K > 0) out_tagl("{hline}\n");
    }
    int pos = 0;
    std::vector<char> names(static_cast<size_t>(line_max) + 1, 0);
    const bool listing = (!shrt && K > 0) || typed;
    if (listing) describe_var_header(mode);
    std::vector<int> vars;
    if (typed) vars.assign(rec->vl_vr, rec->vl_vr + rec->nvars);
    else
        for (int v = 1; v <= cur_K; ++v) vars.push_back(v);
    char varlabel[VARLABEL_SIZE];
    for (int v : vars) {
        if (out_break) break;
        const char *name = dsa_var_name(s, v);
        namelist_append(names.data(), &pos, name, line_max);
        if (v == e && !all) continue;
        if (!listing) continue;
        const int shown = hide_e && v > e ? v - 1 : v;
        var_label_get(v, varlabel);
        describe_var_line(mode, shown, name, vartype_name(cur_tables.typ[v - 1]),
                          dsa_var_format(s, v), dsa_var_vlabel(s, v), varlabel, false);
    }
    if (want_varlist) {
        if (pos < 0) {
            out_error("too many variables\n");
            return 103;
        }
        rresult_set_macro("varlist", names.data(), static_cast<int>(std::strlen(names.data())));
    }
    std::string sorted;
    for (int k = 0; s && s->srt && s->srt[k]; ++k) {
        if (!sorted.empty()) sorted += ' ';
        sorted += dsa_var_name(s, s->srt[k]);
    }
    if (want_varlist) rresult_set_macro("sortlist", sorted.c_str(), static_cast<int>(sorted.size()));
    if (!typed && !out_break) {
        if (!shrt && K > 0) out_tagl("{hline}\n");
        out_class = OUT_TEXT;
        out_text("Sorted by: ");
        out_class = OUT_RESULT;
        for (int k = 0; s && s->srt && s->srt[k]; ++k) {
            if (k) out_text("  ");
            out_text(dsa_var_name(s, s->srt[k]));
        }
        out_newline();
        if (ds_changed) {
            out_text("     Note: Dataset has changed since last saved.");
            out_newline();
        }
    }
    return out_break;
}
