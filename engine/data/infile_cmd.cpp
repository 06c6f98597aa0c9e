#include "engine/data/infile_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/infile_dct.h"
#include "engine/data/labels.h"
#include "engine/data/raw_reader.h"
#include "engine/data/storage_type.h"
#include "engine/data/type_fit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/value_label_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/paths.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

int poll_count = 0;

constexpr int VERSION_WHOLE_TOKENS = 1300;
constexpr int READ_CHUNK = 1 << 20;

// The file's bytes with a read position; line ends are made line feeds as
// they are read.
struct FreeStream {
    std::string data;
    size_t pos = 0;
    bool comma_mode = false;
    int limit = 0;          // longest token kept, 0 none
    int note_limit = 0;     // the number the truncation note shows
};

int getc_(FreeStream *s) {
    if (s->pos >= s->data.size()) return -1;
    int c = static_cast<unsigned char>(s->data[s->pos++]);
    if (c == '\r') {
        if (s->pos < s->data.size() && s->data[s->pos] == '\n') ++s->pos;
        c = '\n';
    }
    return c;
}

void ungetc_(FreeStream *s, int c) {
    if (c < 0) return;
    --s->pos;
    // A CR LF pair read as one line feed goes back as both.
    if (c == '\n' && s->pos > 0 && s->data[s->pos] == '\n' && s->data[s->pos - 1] == '\r') --s->pos;
}

// The next token: 0 with *out set (a quoted one starts with a double quote
// as a mark), -1 at the end of input.
int next_token(FreeStream *s, std::string *out) {
    out->clear();
    int c;
    for (;;) {
        c = getc_(s);
        if (c == ' ' || c == '\t') continue;
        if (c == '\n') {
            if (s->comma_mode) return 0;
            continue;
        }
        break;
    }
    if (c < 0) return -1;
    if (c == ',') {
        s->comma_mode = true;
        return 0;
    }
    bool truncated = false;
    const auto keep = [&](int ch) {
        if (s->limit > 0 && static_cast<int>(out->size()) >= s->limit) truncated = true;
        else out->push_back(static_cast<char>(ch));
    };
    if (c == '"' || c == '\'') {
        const int q = c;
        out->push_back('"');
        for (;;) {
            c = getc_(s);
            if (c < 0 || c == '\n') break;
            if (c == q) {
                c = getc_(s);
                break;
            }
            keep(c);
        }
    } else {
        keep(c);
        for (;;) {
            c = getc_(s);
            if (c < 0 || c == ' ' || c == '\t' || c == ',' || c == '\n') break;
            keep(c);
        }
    }
    if (truncated) {
        const uint8_t cls = out_class;
        out_class = OUT_TEXT;
        out_tagl(("{bf:Data over " + std::to_string(s->note_limit) + " characters truncated}\n").c_str());
        out_class = cls;
    }
    while (c == ' ' || c == '\t') c = getc_(s);
    if (!s->comma_mode) {
        if (c == ',') s->comma_mode = true;
        else ungetc_(s, c);
    } else if (c != ',' && c != '\n') {
        ungetc_(s, c);
    }
    return 0;
}

int read_all(const char *path, std::string *out) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return file_error_report(errno == ENOENT ? 601 : 603, path);
    std::vector<char> buf(READ_CHUNK);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return error(691);
        }
        if (n == 0) break;
        out->append(buf.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

struct Entry {
    int var;                    // 0 for _skip
    const ValueLabel *label;
};

void store_token(const Entry &e, const std::string &tok, int obs, bool automatic) {
    DsaStore *s = dsa_current;
    const StorageType t = s->typ[e.var - 1];
    if (vartype_is_string(t)) {
        const char *text = tok.c_str();
        size_t len = tok.size();
        if (len > 0 && text[0] == '"') {
            ++text;
            --len;
        }
        if (vartype_is_str(t)) dsa_set_str(s, e.var, obs, std::string(text, len).c_str());
        else dsa_set_string_bytes(s, e.var, obs, 130, static_cast<int>(len) + 1, std::string(text, len).c_str());
        return;
    }
    double x;
    raw_text_to_number(tok.empty() ? "." : tok.c_str(), &x, e.label, e.var, automatic, obs);
    dsa_set_num(s, e.var, obs, x);
}

void set_missing(const Entry &e, int obs) {
    DsaStore *s = dsa_current;
    const StorageType t = s->typ[e.var - 1];
    if (vartype_is_str(t)) dsa_set_str(s, e.var, obs, "");
    else if (vartype_is_numeric(t)) dsa_set_num(s, e.var, obs, system_missing);
}

void drop_to(int n) {
    dsa_lower_N(dsa_current, n);
    dsa_publish(dsa_current);
}

void eof_note() {
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    out_text("(eof not at end of obs)");
    out_newline();
    out_class = cls;
}

void sort_order_clear() {
    DsaStore *s = dsa_current;
    if (s && s->srt && s->srt[0] != 0) {
        s->srt[0] = 0;
        ++ds_sort_count;
    }
}

int finish(int rc) {
    if (cur_N == 0) {
        dataset_note_changed();
        dsa_keep_vars(dsa_current, 0, true);
    } else {
        ds_changed_bump();
    }
    sort_order_clear();
    raw_write_count(cur_N);
    return rc;
}

int read_byobs(ParseRecord *rec, FreeStream *s, const std::vector<Entry> &entries, bool automatic) {
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : RAW_OBS_LAST;
    std::string tok;
    for (int g = 1; !rec->has_in || g <= last; ++g) {
        if (g < first) {
            for (size_t k = 0; k < entries.size(); ++k) {
                break_poll(&poll_count);
                if (out_break) return finish(out_break);
                if (next_token(s, &tok) < 0) return finish(0);
            }
            continue;
        }
        if (int rc = dsa_add_obs(dsa_current, 1, true)) return finish(rc);
        const int N = cur_N;
        bool any = false;
        for (size_t k = 0; k < entries.size(); ++k) {
            break_poll(&poll_count);
            const bool brk = out_break != 0;
            if (brk || next_token(s, &tok) < 0) {
                if (!any) {
                    drop_to(N - 1);
                } else {
                    eof_note();
                    for (size_t j = k; j < entries.size(); ++j)
                        if (entries[j].var) set_missing(entries[j], N);
                    if (rec->has_if && !ifpgm_true(rec, N)) drop_to(N - 1);
                }
                return finish(brk ? out_break : 0);
            }
            if (!entries[k].var) continue;
            store_token(entries[k], tok, N, automatic);
            any = true;
        }
        if (rec->has_if && !ifpgm_true(rec, N)) drop_to(N - 1);
    }
    return finish(0);
}

int read_byvar(ParseRecord *rec, FreeStream *s, const std::vector<Entry> &entries, int n, bool automatic) {
    if (int rc = dsa_add_obs(dsa_current, n, true)) return rc;
    for (const Entry &e : entries)
        if (e.var)
            for (int i = 1; i <= n; ++i) set_missing(e, i);
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : n;
    int highest = 0;
    std::string tok;
    int rc = 0;
    size_t k = 0;
    for (; k < entries.size(); ++k) {
        int stored = 0, got = 0;
        bool stop = false;
        for (int i = 1; i <= n; ++i, ++got) {
            break_poll(&poll_count);
            if (out_break) {
                rc = out_break;
                stop = true;
                break;
            }
            if (next_token(s, &tok) < 0) {
                stop = true;
                break;
            }
            if (!tok.empty() && tok[0] == ';') break;
            if (i < first || i > last || !entries[k].var) continue;
            store_token(entries[k], tok, ++stored, automatic);
            highest = std::max(highest, stored);
        }
        if (stop) {
            // Input that ends exactly after the last value is complete.
            if (rc || k + 1 < entries.size() || got < n) eof_note();
            break;
        }
    }
    drop_to(highest);
    return finish(rc);
}

int infile_free_run() {
    ParseRecord *rec = &cmd_parse;
    opt_clear_data(&cmd_tok);
    if (cur_N > 0 || cur_K > 0) return error(18);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "using") == 0) {
        const int rc = infile_dct_cmd();
        ds_vars_noted(cur_K);
        return rc;
    }
    tok_unget(&cmd_tok);
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 0;
    rec->skip_allowed = 1;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_SPECIAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    const auto drop_all = [] { dsa_keep_vars(dsa_current, 0, true); };
    if (int rc = parse_std_syntax(&cmd_tok, rec)) {
        drop_all();
        return rc;
    }
    Tokenizer *t = &cmd_tok;
    const bool automatic = opt_switch(t, rec, "automatic", 1, 0) == 1;
    const int byvar = opt_int(t, rec, "byvariable", 1, 0);
    const bool byvar_given = opt_last_index > 0;
    const bool pipe = opt_switch(t, rec, "pipe", 4, 0) == 1;
    opt_switch(t, rec, "clear", 5, 0);
    if (byvar_given) {
        const int hi = std::min<int64_t>(RAW_OBS_LAST - 1, INT32_MAX);
        if (check_obs_number("byvariable", byvar, 1, hi)) {
            drop_all();
            return 198;
        }
        if (rec->has_if) {
            drop_all();
            return err_not_allowed("if");
        }
    }
    if (int rc = opt_check_leftover(t, rec)) {
        drop_all();
        return rc;
    }
    if (cur_K == 0) return error(102);
    std::vector<Entry> entries;
    int next_var = 1;
    for (int k = 0; k < rec->nvars; ++k) {
        if (rec->vl_vr[k] < 0) {
            entries.push_back({0, nullptr});
            continue;
        }
        const int v = next_var++;
        const char *name = dsa_var_vlabel(dsa_current, v);
        entries.push_back({v, name && name[0] ? vlab_find(name) : nullptr});
    }
    parse_using_path_complete(rec, "raw");
    FreeStream s;
    if (int rc = read_all(rec->using_name, &s.data)) {
        drop_all();
        return rc;
    }
    if (version_in_force < VERSION_WHOLE_TOKENS) {
        s.limit = FREE_TOKEN_OLD_MAX;
        s.note_limit = FREE_TOKEN_OLD_MAX - 1;
    } else if (pipe) {
        s.limit = FREE_TOKEN_PIPE_MAX;
        s.note_limit = FREE_TOKEN_PIPE_MAX - 1;
    }
    ds_vars_brought_in();
    const int rc = byvar_given ? read_byvar(rec, &s, entries, byvar, automatic)
                               : read_byobs(rec, &s, entries, automatic);
    ds_vars_noted(cur_K);
    if (ds_changed != 0 && automatic) fmt_widen_vars_for_labels(1, cur_K);
    ds_vars_brought_in();
    return rc;
}

}  // namespace

int infile_cmd(int /*mode*/) { return infile_free_run(); }
