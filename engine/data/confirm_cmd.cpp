#include "engine/data/confirm_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/message_tables.h"
#include "engine/system/settings.h"

namespace {

// The offending word is cut to this many bytes in the message.
constexpr size_t FOUND_WORD_MAX = 39;
// A prefix word is cut to this many characters before it is matched.
constexpr size_t PREFIX_MAX = 9;
constexpr int MSG_FOUND_WHERE = 65;
constexpr int MSG_NOTHING = 72;

constexpr char kStandardNoHash[] = " \\\"'`~:;,<>/?!@|$%^&*()-+=[]{}";

// "'word' found where what expected" in the error class; returns rc.
int found_where(const char *word, const char *what, int rc) {
    char pattern[ERRMSG_PIECE_SIZE];
    errmsg_piece(pattern, MSG_FOUND_WHERE);
    std::string text = pattern;
    std::string w(word ? word : "");
    if (w.size() > FOUND_WORD_MAX) w.resize(FOUND_WORD_MAX);
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, w);
    at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, what);
    out_class = OUT_ERROR;
    out_text(text.c_str());
    if (text.empty() || text.back() != '\n') out_newline();
    return rc;
}

const char *nothing_word() {
    static char buf[ERRMSG_PIECE_SIZE];
    return errmsg_piece(buf, MSG_NOTHING);
}

int say_error(const std::string &text, int rc) {
    out_class = OUT_ERROR;
    out_text(text.c_str());
    out_newline();
    return rc;
}

int poll_break() {
    pump_gui_events();
    return out_break ? 1 : 0;
}

// Words up to the end of the line (or a comma when stop_at_comma).
std::vector<std::string> rest_words(bool stop_at_comma) {
    std::vector<std::string> words;
    for (;;) {
        const char *w = tok_get(&cmd_tok, tok_delims_wild);
        if (*w == '\0') break;
        if (stop_at_comma && std::strcmp(w, ",") == 0) break;
        words.emplace_back(w);
    }
    return words;
}

int do_existence() {
    tok_skip_blanks(&cmd_tok);
    if (*tok_rest(&cmd_tok) != '\0') return poll_break();
    return found_where("", "something", 6);
}

int do_names() {
    std::vector<std::string> words = rest_words(false);
    if (words.empty()) return say_error("nothing found where name expected", 6);
    int rc = 0;
    for (const std::string &w : words) {
        if (name_check(w.c_str(), true) || reserved_word_check(w.c_str())) rc = 7;
    }
    return rc;
}

// r(name), e(name), return(name) or a plain name: the store letter and name.
bool split_reference(const std::string &w, char *store, std::string *name) {
    static const struct { const char *prefix; char store; } kStores[] = {
        {"r(", 'r'}, {"e(", 'e'}, {"return(", 'R'}};
    for (const auto &s : kStores) {
        size_t n = std::strlen(s.prefix);
        if (w.size() > n + 1 && w.compare(0, n, s.prefix) == 0 && w.back() == ')') {
            *store = s.store;
            *name = w.substr(n, w.size() - n - 1);
            return name_check(name->c_str(), false) == 0;
        }
    }
    *store = 0;
    *name = w;
    return name_check(w.c_str(), false) == 0;
}

std::string reference_form(char store, const std::string &name) {
    switch (store) {
    case 'r': return "r(" + name + ")";
    case 'e': return "e(" + name + ")";
    case 'R': return "return(" + name + ")";
    default: return name;
    }
}

// Words must read without blanks splitting "r(name)": bind the parentheses.
std::vector<std::string> reference_words() {
    std::vector<std::string> words;
    std::vector<char> buf(line_max + 1);
    for (;;) {
        tok_get_bound(&cmd_tok, buf.data(), " ", true, false);
        if (buf[0] == '\0') break;
        words.emplace_back(buf.data());
    }
    return words;
}

bool matrix_exists(char store, const std::string &name) {
    switch (store) {
    case 'r': return rresult_find(name.c_str()) == RESULT_MATRIX;
    case 'R': return return_results_find(name.c_str()) == RESULT_MATRIX;
    case 'e': {
        // Estimation results keep their coefficient vector and variance
        // matrix under internal names.
        const char *internal = name == "b" ? "_b" : name == "V" ? "VCE" : name == "Cns" ? "Cns" : nullptr;
        return internal && eresult_find(internal) == RESULT_MATRIX;
    }
    default: return pool_find(name.c_str(), POOL_MATRIX) != nullptr;
    }
}

bool scalar_exists(char store, const std::string &name) {
    switch (store) {
    case 'r': return rresult_find(name.c_str()) == RESULT_SCALAR;
    case 'R': return return_results_find(name.c_str()) == RESULT_SCALAR;
    case 'e': return eresult_find(name.c_str()) == RESULT_SCALAR;
    default: return pool_find(name.c_str(), POOL_SCALAR) != nullptr;
    }
}

int do_objects(bool matrices) {
    const char *kind = matrices ? "matrix" : "scalar";
    std::vector<std::string> words = reference_words();
    if (words.empty())
        return say_error(std::string("nothing found where ") + kind + " name expected", 6);
    for (const std::string &w : words) {
        char store;
        std::string name;
        bool valid = split_reference(w, &store, &name);
        bool found = valid && (matrices ? matrix_exists(store, name) : scalar_exists(store, name));
        if (!found) return say_error(std::string(kind) + " " + (valid ? reference_form(store, name) : w) + " not found", 111);
    }
    result_lookup_clear();
    return 0;
}

// Prefixes of the variable form and the test each one makes.
enum class Prefix { None, New, String, StrHash, Numeric, Type, Integer, Date, Ts };

bool parse_prefix(const std::string &word, Prefix *p, StorageType *type) {
    const char *w = word.c_str();
    if (std::strcmp(w, "new") == 0) *p = Prefix::New;
    else if (abbrev_match(w, "string", 3)) *p = Prefix::String;
    else if (std::strcmp(w, "str#") == 0) *p = Prefix::StrHash;
    else if (std::strcmp(w, "numeric") == 0) *p = Prefix::Numeric;
    else if (std::strcmp(w, "integer") == 0) *p = Prefix::Integer;
    else if (std::strcmp(w, "date") == 0) *p = Prefix::Date;
    else if (std::strcmp(w, "ts") == 0) *p = Prefix::Ts;
    else if ((*type = vartype_from_name(w)) != ST_NONE) *p = Prefix::Type;
    else return false;
    return true;
}

bool type_fits(Prefix p, StorageType want, StorageType t) {
    switch (p) {
    case Prefix::String: return vartype_is_string(t);
    case Prefix::Numeric: return vartype_is_numeric(t);
    case Prefix::StrHash: return vartype_is_str(t);
    case Prefix::Type: return vartype_modernize(t) == want;
    default: return true;
    }
}

int do_new_variables() {
    std::vector<std::string> seen;
    for (const std::string &w : rest_words(true)) {
        int r = var_lookup(w.c_str(), VL_NEW, 1);
        if (r < 0) return -r;
        for (const std::string &s : seen)
            if (s == w) return say_error("new variable " + w + " mentioned more than once", 110);
        seen.push_back(w);
    }
    return poll_break();
}

int do_variables(Prefix p, StorageType want, const std::string &prefix_word) {
    if (p == Prefix::New) return do_new_variables();
    if (p == Prefix::Integer || p == Prefix::Date || p == Prefix::Ts) return error(198);
    // The exact option is read by the standard parse; the names are then
    // read again from where they began.
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    const char *comma = std::strchr(tok_rest(&cmd_tok), ',');
    int exact = 0;
    if (comma) {
        Tokenizer opt = cmd_tok;
        tok_init(&opt, const_cast<char *>(comma));
        if (int rc = parse_std_syntax(&opt, rec)) return rc;
        exact = opt_switch(&opt, rec, "exact", 2, 0);
        if (int rc = opt_check_leftover(&opt, rec)) return rc;
    }
    tok_restore_pos(&cmd_tok, &start);
    std::vector<std::string> words = rest_words(true);
    if (words.empty()) return found_where("", "varname", 7);
    const int no_abbrev = exact || !varabbrev;
    for (const std::string &w : words) {
        int v = var_lookup(w.c_str(), VL_EXISTING, no_abbrev);
        if (v < 0) return -v;
        if (v > cur_K) return err_variable_not_found(w.c_str());
        if (!type_fits(p, want, cur_tables.typ[v - 1]))
            return found_where(dsa_var_name(dsa_current, v),
                               (prefix_word + " variable").c_str(), 7);
    }
    return 0;
}

int do_number(Prefix p) {
    if (p != Prefix::None && p != Prefix::Integer) return error(198);
    const char *expected = p == Prefix::Integer ? "integer" : "number";
    std::string w = tok_get(&cmd_tok, tok_delims_nopm);
    double x;
    if (w.empty()) return found_where("", expected, 7);
    if (text_to_double(w.c_str(), &x, false)) return found_where(w.c_str(), expected, 7);
    if (p == Prefix::Integer && x != static_cast<double>(static_cast<long long>(x)))
        return found_where(w.c_str(), "integer", 7);
    std::string more = tok_get(&cmd_tok, tok_delims);
    if (!more.empty()) return found_where(more.c_str(), nothing_word(), 7);
    return 0;
}

int do_file(Prefix p) {
    if (p != Prefix::None && p != Prefix::New) return error(198);
    char path[PATH_BUF_SIZE];
    if (tok_get_filename(&cmd_tok, path)) return found_where(cmd_tok.token, "filename", 7);
    path_expand_tilde_sized(path, sizeof path, 1);
    path_make_absolute_sized(path, sizeof path);
    std::string more = tok_get(&cmd_tok, tok_delims);
    if (!more.empty()) return found_where(more.c_str(), nothing_word(), 7);
    if (p == Prefix::None) {
        int fd = ::open(path, O_RDONLY);
        if (fd < 0) return file_error_report(601, path);
        ::close(fd);
        return 0;
    }
    int fd = ::open(path, O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
        return file_error_report(602, path);
    }
    // O_EXCL: a file that appears meanwhile is never truncated or removed.
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return file_error_report(603, path);
    ::close(fd);
    ::unlink(path);
    return 0;
}

int do_format(Prefix p, const std::string &prefix_word) {
    if (p != Prefix::None && p != Prefix::Numeric && p != Prefix::String && p != Prefix::Date &&
        p != Prefix::Ts)
        return error(198);
    const std::string expected = p == Prefix::None ? "format" : prefix_word + " format";
    // Formats hold % and may hold a comma (%9,2f): only blanks end one.
    std::string w = tok_get(&cmd_tok, " ");
    if (w.empty()) return found_where("", expected.c_str(), 7);
    bool ok;
    const char *s = w.c_str();
    const char *after_pct = s[0] == '%' ? (s[1] == '-' ? s + 2 : s + 1) : nullptr;
    switch (p) {
    case Prefix::Numeric: ok = fmt_parse(s, FMT_MODE_NUMERIC, nullptr) == 0; break;
    case Prefix::String: ok = fmt_parse(s, FMT_MODE_STRING, nullptr) == 0; break;
    case Prefix::Date:
        ok = after_pct && (*after_pct == 't' || *after_pct == 'd') &&
             fmt_parse(s, FMT_MODE_NUMERIC, nullptr) == 0;
        break;
    case Prefix::Ts:
        ok = after_pct && *after_pct == 't' && fmt_parse(s, FMT_MODE_NUMERIC, nullptr) == 0;
        break;
    default: ok = fmt_parse(s, FMT_MODE_ANY, nullptr) == 0; break;
    }
    if (!ok) return found_where(s, expected.c_str(), 7);
    std::string more = tok_get(&cmd_tok, tok_delims);
    if (!more.empty()) return found_where(more.c_str(), nothing_word(), 7);
    return 0;
}

// The second-word forms; 198 is left to the caller when word names none.
int second_word_form(const std::string &word, Prefix p, StorageType want,
                     const std::string &prefix_word, bool *matched) {
    *matched = true;
    const char *w = word.c_str();
    if (abbrev_match(w, "variable", 1)) return do_variables(p, want, prefix_word);
    if (abbrev_match(w, "number", 1)) return do_number(p);
    if (abbrev_match(w, "file", 1)) return do_file(p);
    if (abbrev_match(w, "format", 2)) return do_format(p, prefix_word);
    *matched = false;
    return 0;
}

}  // namespace

int confirm_cmd(int) {
    if (by_state) return error(190);
    std::string first = tok_get(&cmd_tok, kStandardNoHash);
    const char *w = first.c_str();
    if (abbrev_match(w, "existence", 1)) return do_existence();
    if (abbrev_match(w, "names", 4)) return do_names();
    if (abbrev_match(w, "matrix", 3)) return do_objects(true);
    if (abbrev_match(w, "scalar", 3)) return do_objects(false);
    bool matched;
    int rc = second_word_form(first, Prefix::None, ST_NONE, "", &matched);
    if (matched) return rc;
    std::string prefix_word = first.substr(0, PREFIX_MAX);
    Prefix p;
    StorageType want = ST_NONE;
    if (!parse_prefix(prefix_word, &p, &want)) return error(198);
    std::string second = tok_get(&cmd_tok, kStandardNoHash);
    rc = second_word_form(second, p, want, prefix_word, &matched);
    return matched ? rc : error(198);
}
