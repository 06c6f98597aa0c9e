#include "engine/data/infile_dct.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/type_fit.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/data/labels.h"
#include "engine/data/raw_reader.h"
#include "engine/data/storage_type.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/value_label_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

int poll_count = 0;

constexpr int NAME_MAX_BYTES = 128;
constexpr int LABEL_CUT = 320;
constexpr int NUM_WIDTH_MAX = 30;
constexpr int STR_WIDTH_MAX = 100000;

struct Directive {
    const char *name;
    int min;
};
constexpr Directive NEWLINE{"_newline", 8}, LINE{"_line", 5}, SKIP{"_skip", 5}, COLUMN{"_column", 7},
    LRECL{"_lrecl", 6}, LINES{"_lines", 6}, FIRST{"_firstlineoffile", 6};

bool matches(const std::string &t, const Directive &d) {
    return t.size() >= static_cast<size_t>(d.min) && std::strlen(d.name) >= t.size() &&
           std::strncmp(d.name, t.c_str(), t.size()) == 0;
}

int not_allowed(const std::string &what, int rc) {
    const uint8_t cls = out_class;
    out_class = OUT_ERROR;
    out_text((what + " not allowed").c_str());
    out_newline();
    out_class = cls;
    return rc;
}

bool to_int(const std::string &t, int *n) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return text_to_int_strict(t.c_str(), n) == 0;
}

// "(#)": 1 when no parenthesis follows.
int paren_arg(DctTokens *t, int max, int *out) {
    if (dct_next_token(t, DCT_DELIMS) != "(") {
        dct_unget(t);
        *out = 1;
        return 0;
    }
    const std::string n = dct_next_token(t, DCT_DELIMS);
    if (!to_int(n, out) || *out < 1 || *out > max) return not_allowed(n, error(614));
    if (dct_next_token(t, DCT_DELIMS) != ")") return error(614);
    return 0;
}

// %infmt: sets the entry's letter, width and implied decimals.
int parse_infmt(DctTokens *t, ColumnEntry *e) {
    const std::string f = dct_next_token(t, " }");
    if (f.empty()) return error(120);
    const char letter = f.back();
    if (letter == 'e' || letter == 'f' || letter == 'g') e->format = 'f';
    else if (letter == 's' || letter == 'S') e->format = letter;
    else return error(120);
    const std::string body = f.substr(0, f.size() - 1);
    if (body.empty()) return 0;
    const size_t dot = body.find('.');
    const std::string w = body.substr(0, dot);
    const int max = e->format == 'f' ? NUM_WIDTH_MAX : STR_WIDTH_MAX;
    if (!to_int(w, &e->width) || e->width < 1 || e->width > max) return not_allowed(w, 120);
    if (dot == std::string::npos) return 0;
    if (e->format != 'f') return error(120);
    const std::string d = body.substr(dot + 1);
    if (d.empty()) return 0;
    if (!to_int(d, &e->decimals) || e->decimals > e->width - 1) return not_allowed(d, 120);
    return 0;
}

int parse_var(DctTokens *t, std::string tok, ColumnEntry pending, ColumnSpec *spec, std::string *next) {
    int type = ST_FLOAT;
    if (tok != "str")
        if (const StorageType st = vartype_from_name(tok.c_str())) {
            type = st;
            tok = dct_next_token(t, DCT_DELIMS);
        }
    if (tok.empty() || tok.size() > NAME_MAX_BYTES || tok == "_all") return not_allowed(tok, error(614));
    if (var_add(tok.c_str(), type) != 0) return error(614);
    const int v = cur_K;
    ColumnEntry e = pending;
    e.var = v;
    e.order = static_cast<int>(spec->entries.size());
    std::string w = dct_next_token(t, DCT_DELIMS);
    if (w == ":") {
        const std::string lbl = dct_next_token(t, DCT_DELIMS);
        if (vartype_is_string(static_cast<StorageType>(type))) {
            error(181);
            return error(614);
        }
        std::snprintf(dsa_var_vlabel(dsa_current, v), DSA_LBL_SIZE, "%s", lbl.c_str());
        w = dct_next_token(t, DCT_DELIMS);
    }
    if (w == "%") {
        if (int rc = parse_infmt(t, &e)) return rc;
        w = dct_next_token(t, DCT_DELIMS);
    }
    if (!w.empty() && w[0] == '"') {
        std::string label = w.substr(1, LABEL_CUT);
        var_label_set(v, label.c_str(), nullptr);
        w = dct_next_token(t, DCT_DELIMS);
    }
    spec->entries.push_back(e);
    *next = w;
    return 0;
}

int parse_dictionary(DctTokens *t, ColumnSpec *spec, std::string *data_file) {
    std::string w = dct_next_token(t, DCT_DELIMS);
    if (t->at_end) return error(612);
    if (w == "infile") w = dct_next_token(t, DCT_DELIMS);
    if (w != "dictionary") return error(613);
    w = dct_next_token(t, DCT_DELIMS);
    if (w == "using") {
        std::string name = dct_next_token(t, DCT_FILE_DELIMS);
        if (!name.empty() && name[0] == '"') name.erase(0, 1);
        if (name.empty()) return error(612);
        *data_file = name;
        w = dct_next_token(t, DCT_DELIMS);
    }
    if (w != "{") return error(614);
    int line = 1, highest = 1;
    ColumnEntry pending;
    std::string tok = dct_next_token(t, DCT_DELIMS);
    while (tok != "}") {
        break_poll(&poll_count);
        if (out_break) return out_break;
        if (static_cast<int>(spec->entries.size()) >= maxvar - 1) return error(907);
        if (tok.empty() && t->at_end) return error(612);
        pending.line = line;
        int n = 0;
        if (matches(tok, NEWLINE) || matches(tok, LINE)) {
            const bool is_newline = matches(tok, NEWLINE);
            if (int rc = paren_arg(t, RAW_LINE_MAX, &n)) return rc;
            line = is_newline ? line + n : n;
            if (line > RAW_LINE_MAX || (spec->lines && line > spec->lines)) return error(614);
            highest = std::max(highest, line);
            pending.line = line;
            pending.column = -1;
            pending.skip = 0;
        } else if (matches(tok, SKIP)) {
            if (int rc = paren_arg(t, RAW_COLUMN_MAX, &n)) return rc;
            pending.skip += n;
        } else if (matches(tok, COLUMN)) {
            if (int rc = paren_arg(t, RAW_COLUMN_MAX, &n)) return rc;
            pending.skip = 0;
            pending.column = n - 1;
        } else if (matches(tok, LRECL)) {
            if (spec->lrecl) return error(614);
            if (int rc = paren_arg(t, RAW_LRECL_MAX, &spec->lrecl)) return rc;
        } else if (matches(tok, LINES)) {
            if (spec->lines) return error(614);
            if (int rc = paren_arg(t, RAW_LINE_MAX, &spec->lines)) return rc;
        } else if (matches(tok, FIRST)) {
            if (spec->first_line > 0) return error(614);
            if (int rc = paren_arg(t, RAW_LINE_MAX, &n)) return rc;
            spec->first_line = n - 1;
        } else if (tok == "*") {
            dct_skip_line(t);
        } else {
            std::string next;
            if (int rc = parse_var(t, tok, pending, spec, &next)) return rc;
            pending.column = -1;
            pending.skip = 0;
            tok = next;
            continue;
        }
        tok = dct_next_token(t, DCT_DELIMS);
    }
    if (spec->entries.empty()) return error(614);
    if (spec->lines && spec->lines < highest) return error(614);
    spec->total_lines = spec->lines ? spec->lines : highest;
    colspec_sort(spec);
    return 0;
}

}  // namespace

int infile_dct_cmd() {
    ParseRecord *rec = &cmd_parse;
    if (by_state) return error(190);
    RawReader reader;
    ColumnSpec spec;
    DctTokens t;
    t.reader = &reader;
    std::string data_file;
    char name[PATH_BUF_SIZE];
    if (int rc = tok_get_filename(&cmd_tok, name)) return error(rc);
    path_expand_tilde_sized(name, sizeof name, 1);
    path_complete_ext(name, sizeof name, "dct");
    if (int rc = raw_open(&reader, name, true)) return rc;
    const auto fail = [&](int rc) {
        raw_close(&reader);
        dataset_clear(false);
        return rc;
    };
    out_newline();
    if (int rc = parse_dictionary(&t, &spec, &data_file)) return fail(rc);
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_SPECIAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return fail(rc);
    spec.automatic = opt_switch(&cmd_tok, rec, "automatic", 1, 0) == 1;
    spec.ebcdic = opt_switch(&cmd_tok, rec, "ebcdic", 6, 0) == 1;
    char opt_file[PATH_BUF_SIZE] = "";
    opt_text(&cmd_tok, rec, "using", 1, opt_file, sizeof opt_file);
    opt_switch(&cmd_tok, rec, "clear", 5, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return fail(rc);
    for (ColumnEntry &e : spec.entries) e.ebcdic = spec.ebcdic;
    if (opt_file[0]) {
        if (int rc = raw_open_named(&reader, opt_file, true)) return fail(rc);
    } else if (!data_file.empty()) {
        if (int rc = raw_open_named(&reader, data_file, false)) {
            file_error_report(rc, reader.path.c_str());
            return fail(error(614));
        }
    }
    out_newline();
    const int rc = raw_read_pass(rec, &reader, &spec);
    if (spec.automatic && (cur_K > 0 || cur_N > 0)) fmt_widen_vars_for_labels(1, cur_K);
    ds_vars_brought_in();
    return rc;
}
