#include "engine/data/use_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "engine/data/byte_reverse.h"
#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_legacy.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dta_descriptors.h"
#include "engine/data/dta_strls.h"
#include "engine/data/dta_value_labels.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/pool.h"
#include "engine/data/vars_brought_in.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

void dta_swap_cell(unsigned char *p, StorageType t, int release)
{
    if (vartype_is_str(t) || t == 0) return;
    if (vartype_is_strl(t)) {
        int vlen = release >= 118 ? 2 : 4;
        byte_reverse(p, vlen);
        byte_reverse(p + vlen, 8 - vlen);
        return;
    }
    int w = vartype_width(t);
    if (w > 1) byte_reverse(p, w);
}

void dta_decode_strl_ref(const unsigned char *p, int release, uint32_t *v, uint32_t *o)
{
    if (release >= 118) {
        *v = static_cast<uint32_t>(p[0] | p[1] << 8);
        *o = static_cast<uint32_t>(p[2]) | static_cast<uint32_t>(p[3]) << 8 |
             static_cast<uint32_t>(p[4]) << 16 | static_cast<uint32_t>(p[5]) << 24;
    } else {
        *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        *o = static_cast<uint32_t>(p[4]) | static_cast<uint32_t>(p[5]) << 8 |
             static_cast<uint32_t>(p[6]) << 16 | static_cast<uint32_t>(p[7]) << 24;
    }
}

namespace {

bool name_taken(DsaStore *s, const char *name)
{
    for (int v = 1; v <= static_cast<int>(s->K); ++v)
        if (std::strcmp(dsa_var_name(s, v), name) == 0) return true;
    return false;
}

// Names of the oldest releases could hold full stops: each becomes the
// first character of the list below that gives a name not yet taken.
void rename_full_stops(DsaStore *s)
{
    static constexpr char REPLACEMENTS[] = "_1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int v = 1; v <= static_cast<int>(s->K); ++v) {
        char *name = dsa_var_name(s, v);
        if (!std::strchr(name, '.')) continue;
        for (const char *c = REPLACEMENTS; *c; ++c) {
            char cand[DSA_NAME_SIZE];
            std::snprintf(cand, sizeof cand, "%s", name);
            for (char *p = cand; *p; ++p)
                if (*p == '.') *p = *c;
            if (name_taken(s, cand)) continue;
            out_class = OUT_TEXT;
            out_apply_class();
            out_text("Warning:  renamed ");
            out_class = OUT_RESULT;
            out_apply_class();
            out_text(name);
            out_class = OUT_TEXT;
            out_apply_class();
            out_text(" to ");
            out_class = OUT_RESULT;
            out_apply_class();
            out_text(cand);
            out_newline();
            std::snprintf(name, DSA_NAME_SIZE, "%s", cand);
            break;
        }
    }
}

// Releases below 108 wrote a missing double as 2^333.
void old_double_missing(DsaStore *s)
{
    const double OLD_MISSING = 0x1p333;
    bool sort_hit = false;
    for (int v = 1; v <= static_cast<int>(s->K); ++v) {
        if (s->typ[v - 1] != ST_LEGACY_DOUBLE) continue;
        bool in_sort = false;
        for (int k = 0; s->srt && s->srt[k] > 0; ++k)
            if (s->srt[k] == v) in_sort = true;
        for (int i = 1; i <= dsa_N(s); ++i) {
            unsigned char *cell = dsa_cell_ptr(s, v, i);
            double x;
            std::memcpy(&x, cell, sizeof x);
            if (x != OLD_MISSING) continue;
            x = MissingValue::DOUBLE_DOT;
            std::memcpy(cell, &x, sizeof x);
            if (in_sort) sort_hit = true;
        }
    }
    if (!sort_hit) return;
    out_class = OUT_TEXT;
    out_apply_class();
    out_text("Warning:  old-format data was sorted by ");
    for (int k = 0; s->srt[k] > 0; ++k) {
        out_text(dsa_var_name(s, s->srt[k]));
        out_text(" ");
    }
    out_newline();
    out_text("          because of changes in Kelvo, the sort information had to be cleared");
    out_newline();
    out_text("          in this case; you must reissue the sort command if you care");
    out_newline();
    s->srt[0] = 0;
}

// Rows without strL cells, read in chunks of about DTA_IO_CHUNK_BYTES: a
// chunk goes straight into a segment whose rows have no padding, else
// through a buffer, byte order mended row by row.
int read_rows_chunked(DataFile *f, DtaHeader *h, DsaStore *s, const StorageType *types, int K,
                      int N, int64_t rowlen)
{
    const bool swap = dta_needs_swap(h);
    const int64_t per = std::max<int64_t>(1, DTA_IO_CHUNK_BYTES / rowlen);
    const bool direct = !swap && static_cast<int64_t>(s->width) == rowlen;
    std::vector<unsigned char> chunk(direct ? 0 : static_cast<size_t>(per * rowlen));
    int poll = 0;
    for (int i = 1; i <= N;) {
        int n = static_cast<int>(std::min<int64_t>(per, N - i + 1));
        // The poll counts rows, as a loop over rows would.
        poll += n - 1;
        if (break_poll(&poll) && out_break) return 1;
        if (direct) {
            n = std::min(n, dsa_row_run(s, i, N));
            if (int rc = dta_read_bytes(f, dsa_row_ptr(s, static_cast<uint32_t>(i)), n * rowlen))
                return rc;
            i += n;
            continue;
        }
        if (int rc = dta_read_bytes(f, chunk.data(), n * rowlen)) return rc;
        const unsigned char *row = chunk.data();
        for (int done = 0; done < n;) {
            const int run = dsa_row_run(s, i + done, i + n - 1);
            unsigned char *dst = dsa_row_ptr(s, static_cast<uint32_t>(i + done));
            for (int m = 0; m < run; ++m, dst += s->width, row += rowlen) {
                std::memcpy(dst, row, static_cast<size_t>(rowlen));
                if (swap)
                    for (int v = 1; v <= K; ++v) dta_swap_cell(dst + s->off[v - 1], types[v - 1], h->release);
            }
            done += run;
        }
        i += n;
    }
    return 0;
}

// Everything after the header: the dataset in memory is empty on entry.
int load_body(DtaLoadRequest *r)
{
    DataFile *f = r->file;
    DtaHeader *h = &r->header;
    const int K = h->K, N = h->N;
    if (K > maxvar) return error(900);
    std::vector<StorageType> types;
    int64_t rowlen = 0;
    DsaStore *s = dsa_current;
    int rc;
    if ((rc = dta_descriptors_read_vars(f, h, s, &types, &rowlen))) return rc;
    std::vector<int> strl_vars;
    for (int v = 1; v <= K; ++v)
        if (types[static_cast<size_t>(v - 1)] == ST_STRL || types[static_cast<size_t>(v - 1)] == ST_STRL_LOADING)
            strl_vars.push_back(v);
    r->row_width = rowlen;
    std::snprintf(dataset_label, sizeof dataset_label, "%s", h->label);
    if (dataset_label[0]) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_text("(");
        out_text(dataset_label);
        out_text(")");
        out_newline();
    }
    if ((rc = dta_varlabels_read(f, h))) return rc;
    if ((rc = dta_chars_read(f, h, 0, 0))) return rc;

    if ((rc = dta_read_data_begin(f, h))) return rc;
    // The rows must be in the file before memory is set aside for them.
    int64_t left = dta_bytes_left(f);
    if (left < 0 || (rowlen > 0 && N > left / rowlen)) return dta_ended_early();
    const int nstrl = static_cast<int>(strl_vars.size());
    // Without strL cells every row is written whole below, and a failed read
    // clears the dataset: the new rows need no missing values first.
    if (N > 0 && K > 0 && (rc = dsa_add_obs(s, N, nstrl > 0))) return rc;
    if (nstrl == 0 && N > 0 && K > 0 &&
        (rc = read_rows_chunked(f, h, s, types.data(), K, N, rowlen)))
        return rc;
    std::vector<uint32_t> vo(static_cast<size_t>(N > 0 ? N : 0) * nstrl * 2);
    std::vector<unsigned char> row(static_cast<size_t>(rowlen) + 1);
    const bool swap = dta_needs_swap(h);
    int poll = 0;
    // Rows with strL cells: their references are collected as they come.
    for (int i = 1; i <= N && K > 0 && nstrl > 0; ++i) {
        if (break_poll(&poll) && out_break) return 1;
        if ((rc = dta_read_bytes(f, row.data(), rowlen))) return rc;
        if (swap)
            for (int v = 1; v <= K; ++v) dta_swap_cell(row.data() + s->off[v - 1], types[v - 1], h->release);
        unsigned char *dst = dsa_row_ptr(s, static_cast<uint32_t>(i));
        int j = 0;
        for (int v = 1; v <= K; ++v) {
            int w = vartype_width(s->typ[v - 1]);
            if (s->typ[v - 1] == ST_STRL) {
                size_t at = 2 * (static_cast<size_t>(i - 1) * nstrl + j++);
                dta_decode_strl_ref(row.data() + s->off[v - 1], h->release, &vo[at], &vo[at + 1]);
            } else {
                std::memcpy(dst + s->off[v - 1], row.data() + s->off[v - 1], static_cast<size_t>(w));
            }
        }
    }
    if ((rc = dta_read_data_end(f, h))) return rc;
    if (nstrl > 0)
        rc = dta_strls_resolve(f, h, s, vo.data(), strl_vars.data(), nstrl, N);
    else if (h->release >= 116)
        rc = dta_strls_read_empty(f, h);
    if (rc) return rc;
    if ((rc = dta_vlabels_read(f, h, 0, !r->load_labels))) return rc;
    if ((rc = dta_read_end(f, h))) return rc;
    if (h->release < 107) rename_full_stops(s);
    if (h->release < 108) old_double_missing(s);
    return dta_release_has_legacy_types(h->release) ? dsa_upgrade_legacy_types() : 0;
}

}  // namespace

namespace {

// keep_on_bad_header: a header that cannot be read leaves the dataset as
// it was (the variable-list form of use).
int load_path(const char *path, int clear, int load_labels, bool keep_on_bad_header)
{
    if (!clear && ds_changed != 0) return error(4);
    DtaLoadRequest r{};
    std::snprintf(r.path, sizeof r.path, "%s", path);
    r.clear = clear ? 1 : 0;
    r.load_labels = load_labels ? 1 : 0;
    int rc = 0;
    r.file = dfile_open(r.path, DFILE_READ, DFILE_BUF_DTA, 1, &rc);
    if (!r.file) return rc;
    dta_header_reset(&r.header);
    rc = dta_read_header(r.file, &r.header);
    if (rc && keep_on_bad_header) {
        dfile_set_noisy(r.file, 0);
        dfile_close(r.file);
        return rc;
    }
    dataset_clear(true);
    if (!rc) rc = load_body(&r);
    if (rc) dfile_set_noisy(r.file, 0);
    int crc = dfile_close(r.file);
    if (!rc) rc = crc;
    if (rc) {
        dataset_clear(true);
        return rc;
    }
    ds_vars_brought_in();
    ds_vars_noted(cur_K);
    dataset_note_changed();
    macro_set("S_FN", r.path);
    dataset_set_filename(r.path);
    macro_set("S_FNDATE", r.header.timestamp);
    return 0;
}

}  // namespace

int dta_load_path(const char *path, int clear, int load_labels)
{
    return load_path(path, clear, load_labels, false);
}

int dta_load_file(int clear, int load_labels, int filtered)
{
    (void)filtered;
    parse_using_path_complete(&cmd_parse, "dta");
    return dta_load_path(cmd_parse.using_name, clear, load_labels);
}

namespace {

bool is_clause_word(const char *w)
{
    return !w || !*w || std::strcmp(w, "using") == 0 || std::strcmp(w, "if") == 0 ||
           std::strcmp(w, "in") == 0 || *w == ',';
}

void set_specs(ParseRecord *rec, ClauseMode varlist, ClauseMode ifm, ClauseMode inm)
{
    parse_record_reset_specs(rec);
    rec->varlist_spec = varlist;
    rec->vl_existing = 1;
    rec->in_spec = inm;
    rec->if_spec = ifm;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
}

// Cuts the loaded dataset down to what the command asked for: the variables
// of its list (in file order, the sort order kept as far as its leading
// keys survive; only their value labels kept) and the observations of its
// in range for which its if condition holds.
int select_loaded(ParseRecord *rec, bool varlist_form)
{
    DsaStore *s = dsa_current;
    const int N = cur_N;
    if (N > 0 && (rec->has_if || rec->has_in)) {
        int first = rec->has_in ? rec->in_first : 1;
        int last = rec->has_in && rec->in_last < N ? rec->in_last : N;
        ScratchVarTicket *t = dsa_add_scratch_var(s, false);
        if (!t) return error(909);
        int failed = 0;
        for (int i = 1; i <= N; ++i) {
            bool keep = i >= first && i <= last;
            if (keep && rec->has_if) keep = ifpgm_true(rec, i);
            dsa_set_byte(s, t->var, i, keep ? 0 : 1);
        }
        failed = cond_eval_take();
        if (!failed) dsa_drop_obs_marked(s, t->var);
        dsa_drop_scratch_var(s, t);
        if (failed) return expr_report_failure(failed);
    }
    if (varlist_form && rec->has_varlist && rec->nvars > 0) {
        unsigned char *mask = dsa_drop_mask_open(s, 1);
        if (!mask) return 909;
        for (int k = 0; k < rec->nvars; ++k) {
            int v = rec->vl_vr[k];
            if (v >= 1 && v <= static_cast<int>(s->K)) mask[v - 1] = 0;
        }
        // The sort order survives as far as its leading keys were selected.
        int keep_keys = 0;
        while (s->srt && s->srt[keep_keys] > 0 && !mask[s->srt[keep_keys] - 1]) ++keep_keys;
        std::vector<std::string> keys;
        for (int k = 0; k < keep_keys; ++k) keys.emplace_back(dsa_var_name(s, s->srt[k]));
        int rc = dsa_drop_vars_masked(s, mask, true);
        dsa_drop_mask_close(s, mask);
        if (rc) return rc;
        int at = 0;
        for (const std::string &name : keys)
            for (int v = 1; v <= static_cast<int>(s->K); ++v)
                if (name == dsa_var_name(s, v)) s->srt[at++] = static_cast<int16_t>(v);
        if (s->srt) s->srt[at] = 0;
        // Only the labels of the loaded variables stay.
        char name[POOL_NAME_SIZE];
        std::vector<std::string> unused;
        for (void *p = pool_next(nullptr, name, POOL_VALUE_LABEL, nullptr); p;
             p = pool_next(p, name, POOL_VALUE_LABEL, nullptr))
            if (!vlab_is_used(name)) unused.emplace_back(name);
        for (const std::string &n : unused)
            if (void *p = pool_find(n.c_str(), POOL_VALUE_LABEL)) pool_free(p);
    }
    return 0;
}

}  // namespace

int use_cmd(int mode)
{
    (void)mode;
    ParseRecord *rec = &cmd_parse;
    Tokenizer start;
    tok_save(&cmd_tok, &start);
    // "use file" reads as "use using file"; with a "using" among the words,
    // the words before it are a variable list of the file's variables.
    bool has_using = false;
    {
        Tokenizer probe;
        tok_save(&cmd_tok, &probe);
        for (char *w = tok_get(&probe, tok_delims_file); w && *w; w = tok_get(&probe, tok_delims_file))
            if (std::strcmp(w, "using") == 0) has_using = true;
    }
    bool varlist_form = false;
    if (!has_using) {
        tok_push_back(&cmd_tok, "using");
    } else {
        // Step over the variable list: the file's variables are not known yet.
        for (;;) {
            TokenPos pos;
            tok_save_pos(&cmd_tok, &pos);
            char *w = tok_get(&cmd_tok, tok_delims_file);
            if (is_clause_word(w)) {
                tok_restore_pos(&cmd_tok, &pos);
                break;
            }
            varlist_form = true;
        }
    }
    set_specs(rec, CLAUSE_NOT_ALLOWED, CLAUSE_LOCATE_ONLY, CLAUSE_SPECIAL);
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc) return rc;
    bool clear = opt_switch(&cmd_tok, rec, "clear", 5, 0) == 1;
    bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) == 1;
    bool label = opt_switch(&cmd_tok, rec, "label", 1, 1) == 1;
    if ((rc = opt_check_leftover(&cmd_tok, rec))) return rc;
    if (!clear && !replace && ds_changed != 0) return error(4);
    bool filtered = rec->has_if || rec->has_in;
    parse_using_path_complete(rec, "dta");
    if ((rc = load_path(rec->using_name, 1, label, varlist_form))) return rc;
    if (!filtered && !varlist_form) return 0;

    // Parse again, now against the file's variables.
    tok_restore(&cmd_tok, &start);
    if (!has_using) tok_push_back(&cmd_tok, "using");
    set_specs(rec, varlist_form ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED, CLAUSE_OPTIONAL, CLAUSE_SPECIAL);
    rc = parse_std_syntax(&cmd_tok, rec);
    if (!rc) rc = select_loaded(rec, varlist_form);
    opt_clear_marks(rec);
    if (rc) {
        dataset_clear(true);
        return rc;
    }
    dataset_note_changed();
    return 0;
}
