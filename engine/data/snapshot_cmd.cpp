#include "engine/data/snapshot_cmd.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_store.h"
#include "engine/data/save_cmd.h"
#include "engine/data/use_cmd.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

namespace {

constexpr int SNAPSHOT_RELEASE = 118;
constexpr char SNAPSHOT_KIND = 'S';

struct Snapshot {
    int changed_number = 0;
    std::string data_stamp;   // S_FNDATE of the data
    std::string created;      // the stamp of the snapshot file
    std::string label;
    std::string filename;     // S_FN of the data
    std::string c_filename;   // c(filename)
};

std::map<int, Snapshot> snapshots;
int snapshot_next = 1;

std::string file_of(int n) {
    char buf[TMPNAME_SIZE];
    return tmpname_make(buf, SNAPSHOT_KIND, n);
}

int message(uint8_t cls, const std::string &text, int rc) {
    const uint8_t saved = out_class;
    out_class = cls;
    out_text(text.c_str());
    out_newline();
    out_class = saved;
    return rc;
}

void put_names(const Snapshot &s) {
    if (s.filename.empty()) macro_drop("S_FN");
    else macro_set("S_FN", s.filename.c_str());
    if (s.data_stamp.empty()) macro_drop("S_FNDATE");
    else macro_set("S_FNDATE", s.data_stamp.c_str());
    dataset_filename_set(s.c_filename.c_str());
}

void list_line(int n, const Snapshot &s) {
    const uint8_t saved = out_class;
    out_class = OUT_TEXT;
    out_tagl(("{p 0 2}snapshot {res:" + std::to_string(n) + "} ").c_str());
    if (!s.label.empty()) {
        out_tagl("({res:");
        out_text(s.label.c_str());
        out_tagl("}) ");
    }
    out_tagl(("created at {res:" + s.created + "}{p_end}").c_str());
    out_newline();
    out_class = saved;
}

// The label text: a word or the content of a quoted string.
std::string unquote(std::string t) {
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
    if (t.size() >= 4 && t.compare(0, 2, "`\"") == 0 && t.compare(t.size() - 2, 2, "\"'") == 0)
        return t.substr(2, t.size() - 4);
    return t;
}

int snapshot_save(const std::string &label) {
    const int n = snapshot_next;
    if (n > SNAPSHOT_MAX) return message(OUT_ERROR, "snapshot number must be between 1 and " + std::to_string(SNAPSHOT_MAX), 198);
    Snapshot rec;
    rec.changed_number = ds_changed;
    const char *fd = macro_value("S_FNDATE");
    const char *fn = macro_value("S_FN");
    rec.data_stamp = fd ? fd : "";
    rec.filename = fn ? fn : "";
    rec.c_filename = dataset_filename;
    rec.label = label.substr(0, SNAPSHOT_LABEL_MAX);
    // The file is made ours first (created exclusively, never through a
    // link, and noted for removal at exit); the save then fills it.
    char path[TMPNAME_SIZE];
    const int fdesc = tmpfile_create_kind(path, SNAPSHOT_KIND, n);
    if (fdesc < 0) return message(OUT_ERROR, "could not create snapshot file", 603);
    ::close(fdesc);
    SaveOptions o{};
    o.replace = 1;
    o.label = 1;
    o.orphans = 1;
    o.all = 1;
    o.release = SNAPSHOT_RELEASE;
    const OutputState saved = out_state_save();
    if (out_quiet_level < QUIET_QUIETLY) out_quiet_level = QUIET_QUIETLY;
    const int rc = save_dataset_path(path, &o);
    out_state_restore(saved);
    const char *stamp = macro_value("S_FNDATE");
    rec.created = stamp ? stamp : "";
    put_names(rec);
    ds_changed = rec.changed_number;
    if (rc) {
        ::unlink(path);
        return rc;
    }
    snapshots[n] = rec;
    list_line(n, rec);
    rresult_clear();
    rresult_set_scalar("snapshot", n, 0);
    ++snapshot_next;
    ++ds_snapshot_count;
    return 0;
}

// A snapshot number typed as a word: 0 with *n set, or the code after its
// message.
int read_number(const std::string &w, int *n) {
    if (text_to_int_strict(w.c_str(), n) != 0 || w.empty())
        return message(OUT_ERROR, "'" + w + "' found where integer expected", 7);
    if (snapshot_next <= 1) return message(OUT_ERROR, "no snapshots exist", 198);
    if (*n < 1 || *n > snapshot_next - 1)
        return message(OUT_ERROR, "snapshot number must be between 1 and " + std::to_string(snapshot_next - 1), 198);
    return 0;
}

int not_found(int n) { return message(OUT_ERROR, "snapshot " + std::to_string(n) + " not found", 111); }

bool at_end() { return tok_get(&cmd_tok, tok_delims)[0] == 0; }

int snapshot_label() {
    int n;
    if (int rc = read_number(tok_get(&cmd_tok, tok_delims), &n)) return rc;
    const char *peek = tok_peek_nonblank(&cmd_tok);
    std::string text;
    if (peek && *peek) {
        std::string word = tok_get(&cmd_tok, tok_delims);
        if (!word.empty() && word[0] == '"') {
            text = word.substr(1);
        } else {
            // An unquoted label runs to the end of the line.
            text = word + tok_rest(&cmd_tok);
            tok_init(&cmd_tok, "");
            while (!text.empty() && text.back() == ' ') text.pop_back();
        }
    }
    if (!at_end()) return error(198);
    auto it = snapshots.find(n);
    if (it == snapshots.end()) return not_found(n);
    const bool cut = text.size() > static_cast<size_t>(SNAPSHOT_LABEL_MAX);
    it->second.label = text.substr(0, SNAPSHOT_LABEL_MAX);
    ++ds_snapshot_count;
    if (cut) message(OUT_TEXT, "note: label truncated to " + std::to_string(SNAPSHOT_LABEL_MAX) + " characters", 0);
    return 0;
}

int snapshot_restore() {
    int n;
    if (int rc = read_number(tok_get(&cmd_tok, tok_delims), &n)) return rc;
    if (!at_end()) return error(198);
    auto it = snapshots.find(n);
    if (it == snapshots.end()) return not_found(n);
    const Snapshot rec = it->second;
    dataset_clear(true);
    ds_vars_noted(0);
    const std::string path = file_of(n);
    const OutputState saved = out_state_save();
    out_quiet_level = QUIET_CAPTURE;
    int rc = dta_load_path(path.c_str(), 1, 1);
    if (rc) rc = dta_load_path(path.c_str(), 1, 1);
    out_state_restore(saved);
    if (rc) {
        const uint8_t cls = out_class;
        out_class = OUT_ERROR;
        out_tagl("unable to restore snapshot due to insufficient memory; try {cmd:discard} first\n");
        out_class = cls;
        dataset_clear(true);
    }
    ds_vars_noted(cur_K);
    ds_vars_brought_in();
    put_names(rec);
    ++ds_snapshot_count;
    ds_changed = rec.changed_number;
    return rc;
}

// The numbers of a list (each must exist): 0 or the code.
int read_list(std::vector<int32_t> *out, bool allow_empty) {
    std::vector<int32_t> v(SNAPSHOT_MAX);
    const int count = numlist_parse_int(&cmd_tok, v.data(), allow_empty ? 0 : 1, SNAPSHOT_MAX,
                                        NL_MIN | NL_MAX | NL_INTEGER, 1, SNAPSHOT_MAX, nullptr);
    if (count < 0) return numlist_error(-count, 0);
    v.resize(static_cast<size_t>(count));
    for (int n : v)
        if (!snapshots.count(n)) return not_found(n);
    *out = v;
    return 0;
}

void erase_one(int n) {
    ::unlink(file_of(n).c_str());
    snapshots.erase(n);
}

int snapshot_list() {
    const char *peek = tok_peek_nonblank(&cmd_tok);
    if (!peek || !*peek || std::strncmp(peek, "_all", 4) == 0) {
        if (peek && *peek) {
            tok_get(&cmd_tok, tok_delims);
            if (!at_end()) return error(198);
        }
        for (const auto &e : snapshots) list_line(e.first, e.second);
        return 0;
    }
    std::vector<int32_t> v;
    if (int rc = read_list(&v, false)) return rc;
    for (int n : v) list_line(n, snapshots[n]);
    return 0;
}

int snapshot_erase() {
    const char *peek = tok_peek_nonblank(&cmd_tok);
    if (peek && std::strncmp(peek, "_all", 4) == 0) {
        tok_get(&cmd_tok, tok_delims);
        if (!at_end()) return error(198);
        snapshot_erase_all();
        ++ds_snapshot_count;
        return 0;
    }
    std::vector<int32_t> v;
    if (int rc = read_list(&v, false)) return rc;
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (!snapshots.count(*it)) continue;
        erase_one(*it);
        if (*it == snapshot_next - 1) --snapshot_next;
    }
    ++ds_snapshot_count;
    return 0;
}

int snapshot_save_cmd() {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    std::vector<char> label(PARSE_USING_SIZE, 0);
    opt_text(&cmd_tok, rec, "label", 5, label.data(), static_cast<int>(label.size()));
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    return snapshot_save(unquote(label.data()));
}

}  // namespace

void snapshot_erase_all() {
    for (const auto &e : snapshots) ::unlink(file_of(e.first).c_str());
    snapshots.clear();
    snapshot_next = 1;
}

int snapshot_cmd(int /*mode*/) {
    const std::string w = tok_get(&cmd_tok, tok_delims);
    if (w == "save") return snapshot_save_cmd();
    if (w == "label") return snapshot_label();
    if (w == "restore" || w == "use") return snapshot_restore();
    if (w == "list") return snapshot_list();
    if (w == "erase") return snapshot_erase();
    return error(198);
}
