#include "engine/data/postfile_cmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/dta_descriptors.h"
#include "engine/data/dta_format.h"
#include "engine/data/dta_stream.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/by_prefix.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int BLOCK_MAX = 32000;           // observations buffered at most
constexpr int BYTES_PER_POSSIBLE_VAR = 16; // the default block's memory bound
constexpr int STR_FORMAT_MIN = 9;
constexpr int VERSION_PARENS = 700;        // from here expressions need ( )
constexpr int POST_NAME_SIZE = DSA_NAME_SIZE;
constexpr int64_t DATA_CLOSE_TAG_BYTES = 7; // "</data>"
constexpr int64_t HEADER_N_AT = 79;       // the observation count, from the file's first byte

struct PostHandle {
    std::string path;
    int factor = 1;
    int width = 0;
    int buffered = 0;
    std::vector<int> offsets;
    std::vector<StorageType> types;
    std::vector<std::string> names;
    std::vector<unsigned char> buffer;
};

std::map<std::string, std::unique_ptr<PostHandle>> post_handles;

int post_not_found(const char *name)
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_text("post ");
    return err_not_found(name);
}

void write_error(const std::string &text)
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_text(text.c_str());
    out_newline();
}

std::string format_for(StorageType t)
{
    if (vartype_is_str(t)) {
        int w = t < STR_FORMAT_MIN ? STR_FORMAT_MIN : t;
        return "%" + std::to_string(w) + "s";
    }
    switch (t) {
    case ST_BYTE:
    case ST_INT: return "%8.0g";
    case ST_LONG: return "%12.0g";
    case ST_FLOAT: return "%9.0g";
    default: return "%10.0g";
    }
}

// An empty dataset with the handle's variables.
int write_empty(PostHandle &h, bool replace)
{
    int rc = 0;
    DataFile *f = dfile_open(h.path.c_str(), DFILE_WRITE | (replace ? DFILE_REPLACE : 0), DFILE_BUF_DTA, 1, &rc);
    if (!f) return rc;
    f->delete_on_error = 1;
    DtaHeader hd;
    dta_header_init(&hd);
    hd.release = DTA_RELEASE_DEFAULT;
    const int K = static_cast<int>(h.types.size());
    hd.K = K;
    hd.N = 0;
    std::vector<char> names(static_cast<size_t>(K + 1) * POST_NAME_SIZE, '\0');
    std::vector<char> formats(static_cast<size_t>(K + 1) * DSA_FMT_SIZE, '\0');
    std::vector<char> vlnames(static_cast<size_t>(K + 1) * POST_NAME_SIZE, '\0');
    std::vector<int16_t> sortlist(static_cast<size_t>(K) + 1, 0);
    for (int v = 0; v < K; ++v) {
        std::snprintf(names.data() + static_cast<size_t>(v) * POST_NAME_SIZE, POST_NAME_SIZE, "%s",
                      h.names[v].c_str());
        std::snprintf(formats.data() + static_cast<size_t>(v) * DSA_FMT_SIZE, DSA_FMT_SIZE, "%s",
                      format_for(h.types[v]).c_str());
    }
    if (!(rc = dta_write_header(f, &hd, 0)) && !(rc = dta_vartypes_write(f, &hd, K, h.types.data())) &&
        !(rc = dta_varnames_write(f, &hd, names.data(), K)) &&
        !(rc = dta_sortlist_write(f, &hd, sortlist.data(), K)) &&
        !(rc = dta_formats_write(f, &hd, formats.data(), K)) &&
        !(rc = dta_vlnames_write(f, &hd, vlnames.data(), K)) && !(rc = dta_varlabels_write(f, &hd, K, 1)) &&
        !(rc = dta_chars_write(f, &hd, 1)) && !(rc = dta_write_data_begin(f, &hd)))
        rc = dta_write_tail(f, &hd);
    if (rc) {
        dfile_set_noisy(f, 0);
        dfile_abandon(f);
        return rc;
    }
    return dfile_close(f);
}

// Puts the file back to the observations it held before a failed append:
// its count and its closing sections after the old end of the data.
int restore_file(const std::string &path, int32_t old_n, int64_t data_end)
{
    int rc = 0;
    DataFile *f = dfile_open_existing(path.c_str(), DFILE_WRITE, DFILE_BUF_POST, 0, &rc);
    if (!f) return rc;
    DtaHeader hd;
    dta_header_reset(&hd);
    if (!(rc = dta_read_header(f, &hd))) {
        hd.N = old_n;
        if (!(rc = dta_seek(f, hd.map[DTA_MAP_KELVO_DTA] + HEADER_N_AT, 0)) &&
            !(rc = dta_write_u64(f, old_n)) && !(rc = dta_seek(f, data_end, 0)))
            rc = dta_write_tail(f, &hd);
    }
    int crc = dfile_close(f);
    return rc ? rc : crc;
}

}  // namespace

int post_flush_named(const char *name)
{
    auto it = post_handles.find(name);
    if (it == post_handles.end()) return 0;
    PostHandle &h = *it->second;
    if (h.buffered == 0) return 0;
    int rc = 0;
    DataFile *f = dfile_open_existing(h.path.c_str(), DFILE_WRITE, DFILE_BUF_POST, 1, &rc);
    if (!f) return rc;
    // What the file holds now, so that a failed write can be undone.
    DtaHeader hd;
    dta_header_reset(&hd);
    bool restorable = false;
    int32_t old_n = 0;
    int64_t data_end = 0;
    if (!(rc = dta_read_header(f, &hd))) {
        restorable = hd.release == DTA_RELEASE_DEFAULT && hd.byte_order == DTA_BYTE_LSF;
        old_n = hd.N;
        data_end = hd.map[DTA_MAP_STRLS] - DATA_CLOSE_TAG_BYTES;
        dta_header_reset(&hd);
        rc = dta_seek(f, 0, 0);
    }
    if (!rc) rc = dta_hdr_replace_N(f, &hd, h.buffered);
    if (!rc) {
        const int64_t len = int64_t{h.buffered} * h.width;
        if (dfile_write(f, h.buffer.data(), len) != len) rc = f->error ? f->error : 693;
    }
    if (!rc) rc = dta_write_tail(f, &hd);
    if (rc) dfile_set_noisy(f, 0);
    int crc = dfile_close(f);
    if (!rc) rc = crc;
    const int lost = h.buffered;
    h.buffered = 0;
    if (!rc || !restorable) return rc;
    // The file keeps what it held: its count and closing sections are put
    // back after the observations written before.
    int rrc = restore_file(h.path, old_n, data_end);
    out_class = OUT_ERROR;
    out_apply_class();
    if (rrc == 0)
        out_text(("(" + std::to_string(lost) + " posted observation" + (lost == 1 ? "" : "s") +
                  " could not be written; " + h.path + " keeps the " + std::to_string(old_n) +
                  " written before)").c_str());
    else
        out_text(("(" + h.path + " could not be put back after a failed write)").c_str());
    out_newline();
    return rc;
}

namespace {

int close_handle(const std::string &name)
{
    int rc = post_flush_named(name.c_str());
    post_handles.erase(name);
    return rc;
}

bool under_by() { return by_current.kind != 0; }

// Reads the declarations up to using, a comma or the end of the line.
int parse_declarations(Tokenizer *t, bool dbl, PostHandle &h)
{
    for (;;) {
        TokenPos pos;
        tok_save_pos(t, &pos);
        std::string w = tok_get(t, tok_delims);
        if (w.empty() || w == "using" || w == ",") {
            tok_restore_pos(t, &pos);
            return 0;
        }
        StorageType type = dbl ? ST_DOUBLE : ST_FLOAT;
        std::vector<std::string> names;
        if (w == "strL") {
            out_class = OUT_ERROR;
            out_apply_class();
            out_tagl("{bf:strL} variables not allowed\n{p 4 4 2}\nYou may include {bf:str}{it:#} variables in\n"
                     "datasets created by {bf:postfile}, but you may\nnot include {bf:strL} variables.\n{p_end}\n");
            return 109;
        }
        StorageType declared = vartype_from_name(w.c_str());
        if (declared) {
            type = declared;
            std::string next = tok_get(t, tok_delims);
            if (next == "(") {
                for (;;) {
                    std::string n = tok_get(t, tok_delims);
                    if (n == ")") break;
                    if (n.empty()) return error(198);
                    names.push_back(n);
                }
            } else if (next.empty() || next == "using" || next == ",") {
                return error(198);
            } else {
                names.push_back(next);
            }
        } else {
            names.push_back(w);
        }
        for (const std::string &n : names) {
            if (n == "_all") return err_not_allowed("_all");
            if (int rc = name_check(n.c_str(), true)) return rc;
            if (static_cast<int>(h.names.size()) + 1 >= maxvar) return error(103);
            for (const std::string &o : h.names)
                if (o == n) {
                    write_error("postfile: variable " + n + " already exists");
                    return 110;
                }
            h.names.push_back(n);
            h.types.push_back(type);
        }
    }
}

// Stores x into the row cell as the type encodes it.
void store_number(unsigned char *cell, StorageType t, double x)
{
    const int k = MissingValue::code_of(x);
    switch (t) {
    case ST_DOUBLE:
        std::memcpy(cell, &x, 8);
        return;
    case ST_FLOAT: {
        float f;
        if (k >= 0) f = MissingValue::of_float(k);
        else if (std::fabs(x) < 0x1p-127) f = 0;
        else if (std::fabs(x) >= 0x1p127) f = MissingValue::FLOAT_DOT;
        else f = static_cast<float>(x);
        std::memcpy(cell, &f, 4);
        return;
    }
    default: break;
    }
    // long, int, byte: missing codes in order; values truncated toward zero,
    // those at or above the first missing code (or too large) become ".".
    double lo, hi;
    int64_t dot;
    int w;
    if (t == ST_LONG) { lo = MissingValue::LONG_MIN_VALUE; hi = MissingValue::LONG_MAX_VALUE; dot = MissingValue::LONG_DOT; w = 4; }
    else if (t == ST_INT) { lo = MissingValue::INT_MIN_VALUE; hi = MissingValue::INT_MAX_VALUE; dot = MissingValue::INT_DOT; w = 2; }
    else { lo = MissingValue::BYTE_MIN_VALUE; hi = MissingValue::BYTE_MAX_VALUE; dot = MissingValue::BYTE_DOT; w = 1; }
    int64_t v;
    if (k >= 0) v = dot + k;
    else {
        const double tr = std::trunc(x);
        v = (tr >= lo && tr <= hi) ? static_cast<int64_t>(tr) : dot;
    }
    for (int b = 0; b < w; ++b) cell[b] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * b));
}

// The text of one parenthesised expression at the tokenizer; false at the end.
bool next_expression(Tokenizer *t, std::string *text, bool *paren)
{
    char *p = t->c_ptr;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '=') {
        ++p;
        while (*p == ' ' || *p == '\t') ++p;
    }
    if (!*p) {
        t->c_ptr = p;
        return false;
    }
    *paren = *p == '(';
    char *start = p;
    if (*paren) {
        int depth = 0;
        char quote = 0;
        for (; *p; ++p) {
            if (quote) {
                if (*p == quote) quote = 0;
                continue;
            }
            if (*p == '"') quote = '"';
            else if (*p == '(') ++depth;
            else if (*p == ')' && --depth == 0) {
                ++p;
                break;
            }
        }
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    text->assign(start, static_cast<size_t>(p - start));
    t->c_ptr = p;
    return true;
}

int post_row(const std::string &name, PostHandle &h)
{
    const int n = static_cast<int>(h.types.size());
    unsigned char *row = h.buffer.data() + static_cast<size_t>(h.buffered) * h.width;
    const char *word = n == 1 ? "expression" : "expressions";
    for (int i = 0; i < n; ++i) {
        std::string text;
        bool paren = false;
        if (!next_expression(&cmd_tok, &text, &paren)) {
            write_error("post:  " + std::to_string(n) + " " + word + " expected and only " +
                        std::to_string(i) + " found");
            return 198;
        }
        if (version_in_force >= VERSION_PARENS && !paren) {
            write_error("post command requires expressions be bound in parenthesis");
            return 198;
        }
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        Tokenizer t;
        tok_init(&t, buf.data());
        ExprProgram prog;
        expr_prog_clear(&prog);
        const bool is_str = vartype_is_str(h.types[i]);
        int rc = expr_compile(&t, &prog, is_str ? EXPR_STRING : EXPR_NUMERIC, false, false, nullptr, 0);
        if (rc) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text(("post:  above message corresponds to expression " + std::to_string(i + 1) +
                      ", variable " + h.names[i]).c_str());
            out_newline();
            return rc;
        }
        unsigned char *cell = row + h.offsets[i];
        if (is_str) {
            char sbuf[EXPR_STRING_BUF];
            const char *s = expr_eval_string(&prog, 1, sbuf);
            const size_t w = h.types[i];
            size_t len = std::strlen(s);
            if (len > w) len = w;
            std::memset(cell, 0, w);
            std::memcpy(cell, s, len);
        } else {
            store_number(cell, h.types[i], expr_eval_double(&cmd_parse, &prog, 1));
        }
        expr_prog_destroy(&prog);
    }
    std::string extra;
    bool paren = false;
    if (next_expression(&cmd_tok, &extra, &paren)) {
        write_error("post:  " + std::to_string(n) + " " + word + " expected and more than " +
                    std::to_string(n) + " found");
        return 198;
    }
    (void)name;
    return 0;
}

}  // namespace

int postfile_cmd(int)
{
    Tokenizer *t = &cmd_tok;
    std::string name = tok_get(t, tok_delims);
    if (name.empty()) return error(198);
    int rc = name_check(name.c_str(), true);
    if (rc) return rc;
    ParseRecord *rec = &cmd_parse;
    // The declarations are read after the options: double changes the default type.
    TokenPos decl;
    tok_save_pos(t, &decl);
    {
        PostHandle probe;
        if ((rc = parse_declarations(t, false, probe))) return rc;
        if (probe.names.empty()) return error(198);
    }
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if ((rc = parse_std_syntax(t, rec))) return rc;
    const int every = opt_int(t, rec, "every", 1, -1);
    const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
    const bool dbl = opt_switch(t, rec, "double", 1, 0) == 1;
    if ((rc = opt_check_leftover(t, rec))) return rc;
    if (every == 0) {
        write_error("every(0) invalid; must be greater than 0");
        return 198;
    }
    parse_using_path_complete(rec, "dta");
    auto h = std::make_unique<PostHandle>();
    h->path = rec->using_name;
    tok_restore_pos(t, &decl);
    if ((rc = parse_declarations(t, dbl, *h))) return rc;
    for (StorageType ty : h->types) {
        h->offsets.push_back(h->width);
        h->width += vartype_width(ty);
    }
    int factor = every > 0 ? every : BYTES_PER_POSSIBLE_VAR * maxvar / h->width;
    if (factor < 1) factor = 1;
    if (factor > BLOCK_MAX) factor = BLOCK_MAX;
    h->factor = factor;
    if (post_handles.count(name)) {
        write_error("postfile " + name + " already exists");
        return 110;
    }
    h->buffer.assign(static_cast<size_t>(factor) * h->width, 0);
    if ((rc = write_empty(*h, replace))) return rc;
    post_handles[name] = std::move(h);
    return 0;
}

int post_cmd(int)
{
    if (under_by()) return error(190);
    Tokenizer *t = &cmd_tok;
    std::string name = tok_get(t, tok_delims);
    if (name.empty()) return error(198);
    int rc = name_check(name.c_str(), true);
    if (rc) return rc;
    auto it = post_handles.find(name);
    if (it == post_handles.end()) return post_not_found(name.c_str());
    PostHandle &h = *it->second;
    rc = post_row(name, h);
    if (rc) {
        // The observations posted before reach the file; the postfile closes.
        close_handle(name);
        return rc;
    }
    if (++h.buffered >= h.factor && (rc = post_flush_named(name.c_str()))) {
        post_handles.erase(name);
        return rc;
    }
    return out_break;
}

int postclose_cmd(int)
{
    if (under_by()) return error(190);
    Tokenizer *t = &cmd_tok;
    std::string name = tok_get(t, tok_delims);
    if (name.empty()) return error(198);
    int rc = name_check(name.c_str(), true);
    if (rc) return rc;
    if (!post_handles.count(name)) return post_not_found(name.c_str());
    if (*tok_get(t, tok_delims)) return error(198);
    return close_handle(name);
}

void postfile_close_all()
{
    while (!post_handles.empty()) close_handle(post_handles.begin()->first);
}

int postutil_cmd(int)
{
    Tokenizer *t = &cmd_tok;
    std::string sub = tok_get(t, tok_delims);
    if (sub == "clear") {
        if (*tok_get(t, tok_delims)) return error(198);
        postfile_close_all();
        return 0;
    }
    if (sub == "dir") {
        if (*tok_get(t, tok_delims)) return error(198);
        out_class = OUT_TEXT;
        out_apply_class();
        for (const auto &entry : post_handles) {
            if (out_text(entry.first.c_str()) || out_newline()) return out_break;
        }
        return 0;
    }
    if (!sub.empty() && std::strncmp(sub.c_str(), "describe", sub.size()) == 0) {
        std::string name = tok_get(t, tok_delims);
        if (name.empty() || *tok_get(t, tok_delims)) return error(198);
        auto it = post_handles.find(name);
        if (it == post_handles.end()) return post_not_found(name.c_str());
        const PostHandle &h = *it->second;
        const int n = static_cast<int>(h.types.size());
        char line[DFILE_PATH_SIZE + 64];
        out_class = OUT_TEXT;
        out_apply_class();
        out_newline();
        out_text((name + ":").c_str());
        out_newline();
        out_text(("    " + h.path).c_str());
        out_newline();
        std::snprintf(line, sizeof line, "    %d variable%s", n, n == 1 ? "" : "s");
        out_text(line);
        out_newline();
        std::snprintf(line, sizeof line, "    blocking_factor = %d  width=%d  buffer=%d", h.factor, h.width,
                      h.factor * h.width);
        out_text(line);
        out_newline();
        return out_break;
    }
    return error(198);
}
