#include "engine/data/infix_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/type_fit.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/data/raw_reader.h"
#include "engine/data/storage_type.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

int poll_count = 0;

constexpr int FIRST_MIN_LETTERS = 5;

bool is_int_token(const std::string &t, int *n) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return text_to_int_strict(t.c_str(), n) == 0;
}

// Splits a name into its stem and trailing number: false without digits.
bool split_number(const std::string &name, std::string *stem, int *n) {
    size_t k = name.size();
    while (k > 0 && name[k - 1] >= '0' && name[k - 1] <= '9') --k;
    if (k == name.size() || k == 0) return false;
    *stem = name.substr(0, k);
    return text_to_int_strict(name.c_str() + k, n) == 0;
}

// One group's names: [type] name [name-name ...], up to the column number.
int parse_names(DctTokens *t) {
    std::string tok = dct_next_token(t, DCT_DELIMS);
    int type = default_storage_type;
    if (tok == "str") {
        type = 1;
        tok = dct_next_token(t, DCT_DELIMS);
    } else if (const StorageType st = vartype_from_name(tok.c_str())) {
        type = st;
        tok = dct_next_token(t, DCT_DELIMS);
    }
    int dummy;
    while (!is_int_token(tok, &dummy)) {
        if (tok.empty() || is_varlist_end(tok.c_str()) || tok == "-" || tok == "}") return 614;
        if (int rc = var_add(tok.c_str(), type)) return rc;
        std::string next = dct_next_token(t, DCT_DELIMS);
        if (next == "-") {
            const std::string second = dct_next_token(t, DCT_DELIMS);
            std::string s1, s2;
            int a, b;
            if (!split_number(tok, &s1, &a) || !split_number(second, &s2, &b) || s1 != s2 || b < a) return 614;
            for (int k = a + 1; k <= b; ++k)
                if (int rc = var_add((s1 + std::to_string(k)).c_str(), type)) return rc;
            next = dct_next_token(t, DCT_DELIMS);
        }
        tok = next;
    }
    dct_unget(t);
    return 0;
}

int parse_spec(DctTokens *t, ColumnSpec *spec, std::string *data_file) {
    const bool file_form = t->reader != nullptr;
    if (file_form) {
        const std::string w1 = dct_next_token(t, DCT_DELIMS);
        if (t->at_end) return error(612);
        if (w1 != "infix") return error(613);
        if (dct_next_token(t, DCT_DELIMS) != "dictionary") return error(613);
        std::string w = dct_next_token(t, DCT_DELIMS);
        if (w == "using") {
            std::string name = dct_next_token(t, DCT_FILE_DELIMS);
            if (!name.empty() && name[0] == '"') name.erase(0, 1);
            if (name.empty()) return error(612);
            *data_file = name;
            w = dct_next_token(t, DCT_DELIMS);
        }
        if (w != "{") return error(614);
    }
    int line = 1, highest = 1, records = 0;
    bool first_given = false;
    const char *end_mark = file_form ? "}" : ",";
    for (;;) {
        std::string tok = dct_next_token(t, DCT_DELIMS);
        if (tok.empty() || is_varlist_end(tok.c_str()) || tok.compare(0, 1, end_mark) == 0) {
            if (file_form && tok != "}") return error(614);
            if (!file_form) dct_unget(t);
            break;
        }
        break_poll(&poll_count);
        if (out_break) return out_break;
        int n;
        if (tok == "/") {
            if (++line > RAW_LINE_MAX) return error(614);
            highest = std::max(highest, line);
            continue;
        }
        if (file_form && tok == "*") {
            dct_skip_line(t);
            continue;
        }
        if (is_int_token(tok, &n)) {
            if (n < 1 || n > RAW_LINE_MAX) return error(614);
            const std::string w = dct_next_token(t, DCT_DELIMS);
            if (w == ":") {
                line = n;
                highest = std::max(highest, line);
            } else if (w == "records" || w == "lines") {
                records = n;
            } else if (w.size() >= FIRST_MIN_LETTERS && std::string("firstlineoffile").compare(0, w.size(), w) == 0) {
                if (first_given) return error(614);
                spec->first_line = n - 1;
                first_given = n > 1;
            } else {
                return error(614);
            }
            continue;
        }
        dct_unget(t);
        const int K0 = cur_K;
        if (int rc = parse_names(t)) return rc == 614 ? error(614) : rc;
        const int K1 = cur_K;
        if (K1 == K0) return error(614);
        int first = 0, last = 0, at = line;
        if (!is_int_token(dct_next_token(t, DCT_DELIMS), &first)) return error(614);
        if (dct_next_token(t, DCT_DELIMS) == ":") {
            if (first < 1 || first > RAW_LINE_MAX) return error(614);
            at = first;
            highest = std::max(highest, at);
            if (!is_int_token(dct_next_token(t, DCT_DELIMS), &first)) return error(614);
        } else {
            dct_unget(t);
        }
        if (first < 1 || first > RAW_COLUMN_MAX) return error(614);
        last = first;
        if (dct_next_token(t, DCT_DELIMS) == "-") {
            if (!is_int_token(dct_next_token(t, DCT_DELIMS), &last) || last < 1 || last > RAW_COLUMN_MAX)
                return error(614);
        } else {
            dct_unget(t);
        }
        const int span = last - first + 1, k = K1 - K0;
        if (span < k || span % k != 0) return error(614);
        const int w = span / k;
        if (int rc = colspec_retype_by_width(K0, w)) return rc;
        DsaStore *s = dsa_current;
        for (int v = K0 + 1; v <= K1; ++v) {
            ColumnEntry e;
            e.format = vartype_is_string(s->typ[v - 1]) ? 's' : 'f';
            e.width = w;
            e.column = first - 1 + (v - K0 - 1) * w;
            e.line = at;
            e.var = v;
            e.order = static_cast<int>(spec->entries.size());
            spec->entries.push_back(e);
        }
    }
    if (spec->entries.empty()) return error(614);
    if (records) {
        if (records < highest) return error(614);
        spec->total_lines = records;
    } else {
        spec->total_lines = highest;
    }
    colspec_sort(spec);
    return 0;
}

int infix_run() {
    ParseRecord *rec = &cmd_parse;
    opt_clear_data(&cmd_tok);
    if (cur_N > 0 || cur_K > 0) return error(18);
    RawReader reader;
    ColumnSpec spec;
    DctTokens t;
    std::string data_file;
    const auto fail = [&](int rc) {
        raw_close(&reader);
        dataset_clear(false);
        return rc;
    };
    const std::string first = tok_get(&cmd_tok, tok_delims);
    if (first == "using") {
        char name[PATH_BUF_SIZE];
        if (int rc = tok_get_filename(&cmd_tok, name)) return error(rc);
        path_expand_tilde_sized(name, sizeof name, 1);
        path_complete_ext(name, sizeof name, "dct");
        if (int rc = raw_open(&reader, name, true)) return rc;
        t.reader = &reader;
    } else {
        tok_unget(&cmd_tok);
    }
    if (int rc = parse_spec(&t, &spec, &data_file)) return fail(rc);
    spec.automatic = false;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_SPECIAL;
    rec->using_spec = t.reader ? CLAUSE_NOT_ALLOWED : CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    // The pass restores what the parse of a typed range would otherwise cut.
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return fail(rc);
    char opt_file[PATH_BUF_SIZE] = "";
    opt_text(&cmd_tok, rec, "using", 1, opt_file, sizeof opt_file);
    opt_switch(&cmd_tok, rec, "clear", 5, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return fail(rc);
    if (!t.reader) {
        if (int rc = raw_open_named(&reader, rec->using_name, true)) return fail(rc);
    } else if (opt_file[0]) {
        if (int rc = raw_open_named(&reader, opt_file, true)) return fail(rc);
    } else if (!data_file.empty()) {
        if (int rc = raw_open_named(&reader, data_file, false)) {
            file_error_report(rc, reader.path.c_str());
            raw_close(&reader);
            dataset_clear(false);
            return error(614);
        }
    }
    const int rc = raw_read_pass(rec, &reader, &spec);
    ds_vars_brought_in();
    return rc;
}

}  // namespace

int infix_cmd(int /*mode*/) { return infix_run(); }
