#include "engine/data/format_cmd.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

// Variables listed since the last Break poll.
int poll_count = 0;

constexpr int BCAL_NAME_MAX = 10;

// Where unread text starts: a token the parse handed back is unread too.
char *rest_start() {
    // The parse stops at the "%" token it could not use, having read it.
    if (cmd_tok.lc_ptr && (cmd_tok.ugetflg || *cmd_tok.lc_ptr == '%')) {
        cmd_tok.c_ptr = cmd_tok.lc_ptr;
        cmd_tok.ugetflg = 0;
    }
    tok_skip_blanks(&cmd_tok);
    return cmd_tok.c_ptr;
}

// "%" and what follows it up to the next blank; 120 when not a format.
int read_format(char *out) {
    const char *p = rest_start();
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\t') ++n;
    if (n == 0 || p[0] != '%' || n > FMT_TEXT_MAX) return error(120);
    std::memcpy(out, p, n);
    out[n] = 0;
    cmd_tok.c_ptr += n;
    cmd_tok.lc_ptr = nullptr;
    if (fmt_parse(out, FMT_MODE_BOTH, nullptr)) return error(120);
    return 0;
}

bool is_string_var(int v) { return vartype_is_string(cur_tables.typ[v - 1]); }

void bcal_note(const char *fmt) {
    FmtSpec spec;
    if (fmt_parse(fmt, FMT_MODE_BOTH, &spec) || spec.letter != 't' || spec.date_unit != 'b' ||
        spec.bcal)
        return;
    char copy[FMT_SLOT_SIZE], name[FMT_SLOT_SIZE];
    std::snprintf(copy, sizeof copy, "%s", fmt);
    name[0] = 0;
    fmt_bcal_name(copy, name, sizeof name);
    const size_t len = std::strlen(name);
    if (len < 1 || len > BCAL_NAME_MAX) std::snprintf(name, sizeof name, "null");
    char found[PATH_SERVICE_BUF];
    const std::string file = std::string(name) + ".kvbcal";
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    if (adopath_find_file(name, "kvbcal", 1, found) == 0) {
        out_tagl(("{p 0 4 2}\nnote: file {bf}\n" + file + "\n{rm}\nnot found\n{p_end}\n").c_str());
    } else {
        out_tagl(("{p 0 4 2}\nnote: could not load business\ncalendar file {bf}\n" + file +
                  "{rm}{p_end}\n{p 4 4 2}\nPerhaps there is an error in the\nfile.  Type {kelvo bcal load " +
                  name + "}\nfor more details.\n{p_end}\n")
                     .c_str());
    }
}

int set_form() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    char fmt[FMT_SLOT_SIZE];
    if (*rest_start() == '%') {
        if (int rc = read_format(fmt)) return rc;
        if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
        if (rec->nvars == 0) return error(111);
    } else {
        rec->rest_allowed = 1;
        if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
        if (!*rest_start()) return err_required("%fmt");
        if (*cmd_tok.c_ptr != '%') return error(120);
        if (rec->nvars == 0) return error(111);
        if (int rc = read_format(fmt)) return rc;
        if (tok_get(&cmd_tok, tok_delims)[0]) return error(198);
    }
    const bool str = is_string_var(rec->vl_vr[0]);
    for (int j = 1; j < rec->nvars; ++j) {
        if (is_string_var(rec->vl_vr[j]) != str) {
            out_error("varlist must contain all numeric or all string variables\n");
            return 109;
        }
    }
    const bool str_fmt = fmt_kind(fmt) == FMT_KIND_STRING;
    if (!str && str_fmt) {
        out_error("numeric %fmt required for numeric variables\n");
        return 120;
    }
    if (str && !str_fmt) {
        out_error("string %fmt required for string variables\n");
        return 120;
    }
    bcal_note(fmt);
    for (int j = 0; j < rec->nvars; ++j)
        std::snprintf(dsa_var_format(dsa_current, rec->vl_vr[j]), FMT_SLOT_SIZE, "%s", fmt);
    ++ds_format_count;
    return 0;
}

int rule(int width) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "  {hline %d}\n", width);
    return out_tagl(buf);
}

int list_form() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->vl_switch6 = 1;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool typed = rec->has_varlist;
    int n = 0, f = 0, shown = 0;
    auto shows = [&](int v) {
        return typed || std::strlen(dsa_var_format(dsa_current, v)) > 11;
    };
    for (int j = 0; j < rec->nvars; ++j) {
        const int v = rec->vl_vr[j];
        if (!typed && std::strcmp(dsa_var_name(dsa_current, v), "(e)") == 0) continue;
        break_poll(&poll_count);
        if (out_break) return out_break;
        if (!shows(v)) continue;
        ++shown;
        n = std::max<int>(n, static_cast<int>(std::strlen(dsa_var_name(dsa_current, v))));
        f = std::max<int>(f, static_cast<int>(std::strlen(dsa_var_format(dsa_current, v))));
    }
    if (!shown) return 0;
    n = std::max(n, 13);
    f = std::max(f, 14);
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_newline();
    out_text("  variable name");
    out_spaces(n - 11);
    out_text("display format\n");
    rule(n + f + 2);
    int row = 0;
    for (int j = 0; j < rec->nvars && !out_break; ++j) {
        const int v = rec->vl_vr[j];
        const char *name = dsa_var_name(dsa_current, v);
        if (!typed && std::strcmp(name, "(e)") == 0) continue;
        if (!shows(v)) continue;
        ++row;
        if (row % 5 == 0) rule(n + f + 2);
        out_class = OUT_TEXT;
        out_text("  ");
        out_text(name);
        out_spaces(n + 2 - static_cast<int>(std::strlen(name)));
        out_class = OUT_RESULT;
        out_text(dsa_var_format(dsa_current, v));
        out_newline();
    }
    out_class = OUT_TEXT;
    if (!out_break) rule(n + f + 2);
    return out_break;
}

}  // namespace

int format_cmd(int) {
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    bool has_pct = false;
    for (const char *p = cmd_tok.c_ptr; *p; ++p) {
        if (*p == '%' && (p == cmd_tok.c_ptr || p[-1] == ' ' || p[-1] == '\t')) has_pct = true;
    }
    tok_restore_pos(&cmd_tok, &start);
    return has_pct ? set_form() : list_form();
}
