#include "engine/data/label_cmd.h"
#include "engine/data/label_language.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/name_lists.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/data/vlab_append.h"
#include "engine/data/vlab_edit.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/label_helpers.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

// Kind of the value labels kept for the display of results.
constexpr PoolObjectType POOL_ELABEL = 60;
constexpr int16_t ELABEL_TAG = 20;

bool is_word(const char *t, const char *w) { return std::strcmp(t, w) == 0; }

void truncation_note() {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    char buf[64];
    std::snprintf(buf, sizeof buf, "note: label truncated to %d characters\n", LABEL_MAX_CHARS);
    out_text(buf);
}

int read_varname(int *var) {
    const char *t = tok_get(&cmd_tok, tok_delims_notilde);
    if (!t[0]) return err_required("varname");
    const std::string name = t;
    const int v = var_lookup_tilde(name.c_str());
    if (v < 0) return -v;
    *var = v;
    return 0;
}

int sub_variable() {
    int v = 0;
    if (int rc = read_varname(&v)) return rc;
    char text[LABEL_READ_SIZE];
    char cut = 0;
    if (int rc = label_text_read(text, sizeof text, &cut)) return rc;
    if (tok_get(&cmd_tok, tok_delims)[0]) return error(198);
    int truncated = 0;
    var_label_set(v, text, &truncated);
    ++ds_varlabel_count;
    if (cut || truncated) truncation_note();
    return 0;
}

// The display formats of the variables carrying label name follow its
// longest text.
void fix_formats(const char *name) {
    const ValueLabel *vl = vlab_find(name);
    if (!vl) return;
    const int len = vlab_max_text_len(vl);
    for (int v = 1; v <= cur_K; ++v) {
        if (!vartype_is_numeric(cur_tables.typ[v - 1])) continue;
        if (std::strcmp(dsa_var_vlabel(dsa_current, v), name) != 0) continue;
        fmt_widen(dsa_var_format(dsa_current, v), len);
    }
}

int sub_values() {
    int v = 0;
    if (int rc = read_varname(&v)) return rc;
    if (vartype_is_string(cur_tables.typ[v - 1])) return error(181);
    std::string name;
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0] && !is_word(t, ",")) {
        name = t;
        if (int rc = name_check(name.c_str(), true)) return rc;
        t = tok_get(&cmd_tok, tok_delims);
    }
    bool fix = true;
    if (t[0]) {
        if (!is_word(t, ",")) return error(198);
        t = tok_get(&cmd_tok, tok_delims);
        if (t[0]) {
            if (is_word(t, "nofix")) fix = false;
            else if (!is_word(t, "fix")) return err_not_allowed(t);
            t = tok_get(&cmd_tok, tok_delims);
            if (t[0]) return err_not_allowed(t);
        }
    }
    std::snprintf(dsa_var_vlabel(dsa_current, v), DSA_NAME_SIZE, "%s", name.c_str());
    if (fix && !name.empty()) {
        const ValueLabel *vl = vlab_find(name.c_str());
        if (vl) fmt_widen(dsa_var_format(dsa_current, v), vlab_max_text_len(vl));
    }
    ++ds_vallabel_count;
    return 0;
}

int sub_data() {
    char text[LABEL_READ_SIZE];
    char cut = 0;
    if (int rc = label_text_read(text, sizeof text, &cut)) return rc;
    if (tok_get(&cmd_tok, tok_delims)[0]) return error(198);
    const int len = static_cast<int>(std::strlen(text));
    if (utf8_char_count(text, len) > LABEL_MAX_CHARS) {
        int at = utf8_char_offset(text, len, LABEL_MAX_CHARS);
        if (at < 0 || at > len) at = LABEL_MAX_CHARS;
        text[at] = 0;
        cut = 1;
    }
    std::snprintf(dataset_label, sizeof dataset_label, "%s", text);
    ++ds_varlabel_count;
    if (cut) truncation_note();
    return 0;
}

int sub_dir() {
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0]) return err_not_allowed(t);
    rresult_clear();
    std::string joined;
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, POOL_VALUE_LABEL, nullptr); p;
         p = pool_next(p, name, POOL_VALUE_LABEL, nullptr)) {
        out_text(name);
        out_newline();
        if (out_break) return 1;
        if (static_cast<int>(joined.size() + std::strlen(name) + 1) < line_max) {
            joined += name;
            joined += ' ';
        }
    }
    if (!joined.empty()) {
        joined.pop_back();
        rresult_set_macro("names", joined.c_str(), static_cast<int>(joined.size()));
    }
    return 0;
}

// The names object_name_list checked, read again.
std::vector<std::string> list_names() {
    std::vector<std::string> names;
    for (;;) {
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (!t[0] || is_varlist_end(t)) break;
        names.emplace_back(t);
    }
    return names;
}

std::vector<std::string> all_label_names() {
    std::vector<std::string> names;
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, POOL_VALUE_LABEL, nullptr); p;
         p = pool_next(p, name, POOL_VALUE_LABEL, nullptr))
        names.emplace_back(name);
    return names;
}

int sub_list() {
    rresult_clear();
    const int r = object_name_list(POOL_VALUE_LABEL, true, false, "value label");
    if (r > 0) return r;
    const std::vector<std::string> names =
        r == NAMELIST_GIVEN ? list_names() : all_label_names();
    const ValueLabel *last = nullptr;
    for (const std::string &n : names) {
        const ValueLabel *vl = vlab_find(n.c_str());
        if (!vl) continue;
        const OutputState saved = out_state_save();
        out_class = OUT_TEXT;
        out_text(n.c_str());
        out_text(":");
        out_newline();
        out_state_restore(saved);
        if (int rc = vlab_list(vl)) return rc;
        last = vl;
    }
    if (last) {
        double mn, mx;
        int has_missing = 0, k = 0;
        vlab_value_range(last, &mn, &mx, &has_missing, &k);
        rresult_set_scalar("min", mn, 0);
        rresult_set_scalar("max", mx, 0);
        rresult_set_scalar("hasemiss", has_missing, 0);
        rresult_set_scalar("k", k, 0);
    }
    return 0;
}

int sub_drop() {
    const int r = object_name_list(POOL_VALUE_LABEL, false, false, "value label");
    if (r > 0) return r;
    if (r == NAMELIST_ALL) {
        pool_free_type(POOL_VALUE_LABEL);
    } else {
        for (const std::string &n : list_names())
            if (ValueLabel *vl = vlab_find(n.c_str())) pool_free(vl);
    }
    ++ds_vallabel_count;
    return 0;
}

struct Pair {
    double value;
    std::string text;
};

void already_defined(const char *name) {
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_text("label ");
    out_text(name);
    out_text(" already defined\n");
}

// Texts longer than a label holds are cut, at a character boundary.
void cut_text(std::string &text) {
    if (text.size() <= static_cast<size_t>(VLAB_TEXT_MAX)) return;
    const int cut = utf8_char_start(text.c_str(), VLAB_TEXT_MAX, static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(cut > 0 ? cut : VLAB_TEXT_MAX));
}

// The formats of the numeric variables labelled name widen to its longest
// text; the label is measured only when a variable uses it.
void fix_formats_appended(const char *name) {
    int len = -1;
    for (int v = 1; v <= cur_K; ++v) {
        if (!vartype_is_numeric(cur_tables.typ[v - 1])) continue;
        if (std::strcmp(dsa_var_vlabel(dsa_current, v), name) != 0) continue;
        if (len < 0) len = vlab_longest_text(name);
        fmt_widen(dsa_var_format(dsa_current, v), len);
    }
}

// Pairs that all go after the label's last value are appended without a
// rebuild. *done false: nothing of what is left was added (pairs keeps
// those) and the caller rebuilds.
int append_all(const char *name, std::vector<Pair> &pairs, bool fix, bool *done) {
    *done = false;
    int32_t last = 0;
    const int n = vlab_tail(name, &last);
    if (n < 0 || static_cast<int64_t>(n) + static_cast<int64_t>(pairs.size()) > VLAB_MAX_ENTRIES)
        return 0;
    bool first = n == 0;
    for (const Pair &p : pairs) {
        const int32_t code = dsa_long_code(p.value);
        if (p.text.empty() || (!first && code <= last)) return 0;
        last = code;
        first = false;
    }
    size_t added = 0;
    int rc = 0;
    for (Pair &p : pairs) {
        cut_text(p.text);
        rc = vlab_append(name, dsa_long_code(p.value), p.text.c_str());
        if (rc) break;
        ++added;
    }
    if (rc == VLAB_APPEND_REBUILD) {
        pairs.erase(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(added));
        return 0;
    }
    *done = true;
    if (fix) fix_formats_appended(name);
    if (rc == 0) ++ds_vallabel_count;
    return rc;
}

struct DefineRequest {
    bool add = false, modify = false, replace = false, fix = true;
    std::string name;
    ValueLabel *vl = nullptr;
    std::vector<Pair> pairs;
};

// Reads "name # text ... [, options]"; the scratch line is held only while
// reading.
int define_read(DefineRequest &req) {
    bool &add = req.add, &modify = req.modify, &replace = req.replace, &fix = req.fix;
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    char *line = scratch_line_alloc();
    if (!line) return 9710;
    auto release = on_scope_exit([&] { scratch_release(line); });
    // Label texts may hold commas inside quotes; scan them as label texts.
    for (;;) {
        TokenPos before;
        tok_save_pos(&cmd_tok, &before);
        const char *t = tok_get_bound(&cmd_tok, line, tok_delims, false, false);
        if (!t || !t[0]) break;
        if (is_word(t, ",")) {
            tok_restore_pos(&cmd_tok, &before);
            ParseRecord *rec = &cmd_parse;
            parse_record_reset_specs(rec);
            rec->varlist_spec = CLAUSE_NOT_ALLOWED;
            rec->if_spec = CLAUSE_NOT_ALLOWED;
            rec->in_spec = CLAUSE_NOT_ALLOWED;
            rec->weight_spec = CLAUSE_NOT_ALLOWED;
            rec->options_spec = CLAUSE_OPTIONAL;
            if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
            add = opt_switch(&cmd_tok, rec, "add", 1, 0);
            modify = opt_switch(&cmd_tok, rec, "modify", 6, 0);
            replace = opt_switch(&cmd_tok, rec, "replace", 7, 0);
            fix = opt_switch(&cmd_tok, rec, "fix", 3, 1);
            if (modify) add = true;
            if (replace && add) {
                out_error("option replace may not be combined with option add or option modify\n");
                return 198;
            }
            if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
            *before.c_ptr = 0;  // the pairs end where the options began
            break;
        }
    }
    tok_restore_pos(&cmd_tok, &start);
    req.name = tok_get(&cmd_tok, tok_delims);
    const std::string &name = req.name;
    if (int rc = name_check(name.c_str(), true)) return rc;
    // Plain additions look at the label's last value only, so that a label
    // grown one entry per command is not rebuilt each time.
    const bool appending = add && !modify && !replace;
    ValueLabel *vl = nullptr;
    int32_t last_code = 0;
    int tail_count = -1;
    if (appending) {
        tail_count = vlab_tail(name.c_str(), &last_code);
    } else {
        vl = req.vl = vlab_find(name.c_str());
        if (vl && !add && !replace) {
            already_defined(name.c_str());
            return 110;
        }
    }
    auto labelled = [&](double x) {
        if (!appending) return vl && vl->n > 0 && vlab_find_value(vl, x, nullptr, 0, 1) >= 0;
        if (tail_count <= 0 || dsa_long_code(x) > last_code) return false;
        const ValueLabel *whole = vlab_find(name.c_str());
        return whole && whole->n > 0 && vlab_find_value(whole, x, nullptr, 0, 1) >= 0;
    };
    for (;;) {
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (!t[0]) break;
        std::string vt = t;
        if (vt == "-" || vt == "+") vt += tok_get(&cmd_tok, tok_delims);
        double x = 0;
        if (text_to_double(vt.c_str(), &x, true) != 0) {
            const OutputStateGuard keep;
            out_class = OUT_ERROR;
            out_text(("may not label " + vt + "\n").c_str());
            return 198;
        }
        if (int rc = vlab_value_check(x, true)) return rc;
        char cut = 0;
        char text[VLAB_TEXT_MAX + 1];
        const char *peek = tok_peek_nonblank(&cmd_tok);
        if (!peek || !*peek) return error(198);
        if (int rc = label_text_read(text, sizeof text, &cut)) return rc;
        if (text[0] && !modify && !replace && labelled(x))
            return error(7196);
        req.pairs.push_back({x, text});
    }
    return 0;
}

int sub_define() {
    DefineRequest req;
    if (int rc = define_read(req)) return rc;
    const bool replace = req.replace, fix = req.fix;
    const std::string &name = req.name;
    ValueLabel *vl = req.vl;
    std::vector<Pair> &pairs = req.pairs;
    if (req.add && !req.modify && !replace) {
        bool done = false;
        const int rc = append_all(name.c_str(), pairs, fix, &done);
        if (done) return rc;
        vl = vlab_find(name.c_str());
    }
    if (replace && vl) {
        pool_free(vl);
        vl = nullptr;
    }
    const bool created = vl == nullptr;
    if (!vl) {
        vl = vlab_alloc(name.c_str(), 0, 0);
        if (!vl) return vlab_last_error();
    }
    for (Pair &p : pairs) {
        int at = vlab_find_value(vl, p.value, nullptr, 0, 1);
        if (at >= 0 && vl->n > 0) {
            ValueLabel *nv = vlab_delete_entry(vl, at);
            if (!nv) break;
            vl = nv;
            at = -(at + 1);
        }
        if (p.text.empty()) continue;
        cut_text(p.text);
        at = vlab_find_value(vl, p.value, nullptr, 0, 1);
        const int pos = at < 0 ? -(at + 1) : at;
        ValueLabel *nv = vlab_insert(vl, pos, p.value, p.text.c_str());
        if (!nv) {
            const int rc = vlab_last_error();
            if (created) {
                if (ValueLabel *cur = vlab_find(name.c_str())) pool_free(cur);
            } else if (fix) {
                fix_formats(name.c_str());
            }
            return rc;
        }
        vl = nv;
    }
    if (fix) fix_formats(name.c_str());
    ++ds_vallabel_count;
    return 0;
}

int sub_copy() {
    const std::string from = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(from.c_str(), true)) return rc;
    const std::string to = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(to.c_str(), true)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0);
    const bool eclass = opt_switch(&cmd_tok, rec, "eclass", 6, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!vlab_find(from.c_str())) {
        const OutputStateGuard saved;
        err_label_not_found(from.c_str());
        return 111;
    }
    const PoolObjectType kind = eclass ? POOL_ELABEL : POOL_VALUE_LABEL;
    if (void *old = pool_find(to.c_str(), kind)) {
        if (!replace) {
            already_defined(to.c_str());
            return 110;
        }
        pool_free(old);
    }
    void *copy = pool_copy(to.c_str(), kind, from.c_str(), POOL_VALUE_LABEL, false);
    if (!copy) return 950;
    if (eclass) pool_entry(copy)->tag1 = ELABEL_TAG;
    ++ds_vallabel_count;
    return 0;
}

int sub_save() {
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    const int r = object_name_list(POOL_VALUE_LABEL, true, true, "value label");
    if (r > 0) return r;
    tok_restore_pos(&cmd_tok, &start);
    std::vector<std::string> names = r == NAMELIST_GIVEN ? list_names() : all_label_names();
    if (r == NAMELIST_GIVEN) tok_unget(&cmd_tok);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    parse_using_path_complete(rec, "do");
    const std::string path = rec->using_name;
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | (replace ? 0 : O_EXCL);
    const int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) return file_error_report(errno == EEXIST ? 602 : 603, path.c_str());
    int rc = 0;
    for (const std::string &n : names) {
        const ValueLabel *vl = vlab_find(n.c_str());
        if (vl && (rc = vlab_save_lines(fd, vl)) != 0) break;
    }
    if (close(fd) != 0 && rc == 0) rc = 693;
    if (rc) {
        unlink(path.c_str());
        return rc == 693 ? error(rc) : rc;
    }
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_text(("file " + path + " saved").c_str());
    out_newline();
    return 0;
}

}  // namespace

int label_text_read(char *out, int size, char *truncated) {
    *truncated = 0;
    if (size > 0) out[0] = 0;
    char *line = scratch_line_alloc();
    if (!line) return 9710;
    const char *t = tok_get_bound(&cmd_tok, line, tok_delims, false, false);
    if (t && t[0]) {
        const char *p = t;
        size_t len = std::strlen(p);
        // A quoted text comes back with its opening quote only.
        if (p[0] == '"') {
            ++p;
            --len;
        }
        if (len > static_cast<size_t>(size - 1)) {
            *truncated = 1;
            len = static_cast<size_t>(size - 1);
        }
        std::memcpy(out, p, len);
        out[len] = 0;
    }
    scratch_release(line);
    return 0;
}

int label_cmd(int) {
    const std::string w = tok_get(&cmd_tok, tok_delims);
    if (abbrev_match(w.c_str(), "variable", 3)) return sub_variable();
    if (abbrev_match(w.c_str(), "values", 3)) return sub_values();
    if (abbrev_match(w.c_str(), "data", 2)) return sub_data();
    if (abbrev_match(w.c_str(), "dir", 2)) return sub_dir();
    if (abbrev_match(w.c_str(), "list", 1)) return sub_list();
    if (abbrev_match(w.c_str(), "drop", 4)) return sub_drop();
    if (abbrev_match(w.c_str(), "define", 2)) return sub_define();
    if (abbrev_match(w.c_str(), "copy", 4)) return sub_copy();
    if (abbrev_match(w.c_str(), "save", 4)) return sub_save();
    if (abbrev_match(w.c_str(), "language", 4)) return label_language_cmd();
    return error(198);
}
