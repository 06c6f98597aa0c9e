#include "engine/output/search_cmd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

enum Field { FIELD_AUTHOR = 1, FIELD_ENTRY = 2, FIELD_KEYWORDS = 3 };

constexpr const char *FAQ_BASE = "https://www.kelvo.org/support/faqs";
constexpr int ENTRY_PAD = 8;
constexpr int TAB_STOP = 8;

const char *const STOP_WORDS[] = {"a", "an", "and", "are", "for", "into", "of",
                                  "on", "the", "to", "with"};

struct Term {
    std::string text;
    bool marked = false;
};

struct Query {
    std::vector<Term> terms;
    int field = FIELD_KEYWORDS;
    std::string cls;
    bool any = false, exact = false, detail = true, historical = false, separate = true;
    long matches = 0, entries = 0;
};

struct Entry {
    std::string e, t, o, a, c;
    bool skipping = false;
    bool listed = false;
    bool in_detail = false;
    void clear() { *this = Entry{}; }
};

std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<Term> parse_terms(const std::string &words) {
    std::string w = lower(words);
    std::vector<Term> terms;
    size_t i = 0;
    while (i < w.size()) {
        while (i < w.size() && (w[i] == ' ' || w[i] == '-')) i++;
        size_t j = i;
        std::string word;
        if (w.compare(i, 2, "r(") == 0) {
            while (j < w.size() && w[j] != ')') j++;
            if (j < w.size()) j++;
            word = w.substr(i, j - i);
        } else {
            while (j < w.size() && w[j] != ' ' && w[j] != '-') j++;
            for (char c : w.substr(i, j - i))
                if (!std::strchr("'()+-/[]{}", c)) word += c;
        }
        i = j;
        if (word.empty()) continue;
        bool stop = false;
        for (const char *s : STOP_WORDS) stop = stop || word == s;
        if (stop) continue;
        if (static_cast<int>(terms.size()) == SEARCH_TERMS_MAX) terms.back().text = word;
        else terms.push_back({word, false});
    }
    return terms;
}

// Display width of old help-file text: "@@" and "^^" count one, a single
// caret nothing, a link "@target!text@" only its text.
int help_width(const std::string &s) {
    int w = 0;
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if ((c == '@' || c == '^') && i + 1 < s.size() && s[i + 1] == c) {
            w++;
            i++;
        } else if (c == '^') {
        } else if (c == '@') {
            size_t end = s.find('@', i + 1);
            if (end == std::string::npos) end = s.size();
            std::string link = s.substr(i + 1, end - i - 1);
            size_t bang = link.rfind('!');
            std::string shown = bang == std::string::npos ? link : link.substr(bang + 1);
            w += utf8_display_width(shown.c_str(), static_cast<int>(shown.size()));
            i = end;
        } else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
            w++;
        }
    }
    return w;
}

// Link and emphasis markup removed: the words an entry name is matched by.
std::string plain_of(const std::string &s) {
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (c == '^') continue;
        if (c == '@') {
            size_t end = s.find('@', i + 1);
            if (end == std::string::npos) end = s.size();
            std::string link = s.substr(i + 1, end - i - 1);
            size_t bang = link.rfind('!');
            r += bang == std::string::npos ? link : link.substr(bang + 1);
            i = end;
            continue;
        }
        r += c;
    }
    return r;
}

// Marks the terms that a word matches: a term must be a prefix of the word
// and at least min_len long.
void mark_word(Query &q, const std::string &word, size_t min_len) {
    for (Term &t : q.terms)
        if (t.text.size() >= min_len && word.compare(0, t.text.size(), t.text) == 0 &&
            t.text.size() <= word.size())
            t.marked = true;
}

void mark_words(Query &q, const std::string &text) {
    std::string s = lower(text);
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && !std::isalnum(static_cast<unsigned char>(s[i]))) i++;
        size_t j = i;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) j++;
        if (j > i) {
            std::string w = s.substr(i, j - i);
            mark_word(q, w, q.exact ? w.size() : 1);
        }
        i = j;
    }
}

void mark_keywords(Query &q, const std::string &text) {
    std::string s = lower(text);
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') j++;
        std::string k = s.substr(i, j - i);
        i = j;
        if (k.empty()) continue;
        size_t dash = k.find('-');
        std::string word;
        for (char c : k)
            if (c != '-') word += c;
        size_t min_len = q.exact || dash == std::string::npos ? word.size() : dash;
        mark_word(q, word, min_len);
    }
}

bool qualifies(const Query &q) {
    if (q.terms.empty()) return true;
    bool all = true, any = false;
    for (const Term &t : q.terms) {
        all = all && t.marked;
        any = any || t.marked;
    }
    return q.any ? any : all;
}

bool class_passes(const Query &q, const std::string &cls) {
    if (q.cls.empty()) return true;
    if (cls.empty()) return false;
    if ((q.cls == "kj" || q.cls == "ktb") && (cls == "kj" || cls == "ktb")) return true;
    return q.cls == cls;
}

// Dot leaders from column col to the right-aligned text.
void right_align(int col, bool padded, const std::string &text) {
    std::string lead;
    if (!padded) {
        lead += ' ';
        col++;
    }
    if (col % 2) {
        lead += ' ';
        col++;
    }
    int w = help_width(text);
    while (col < SEARCH_RIGHT_EDGE - w) {
        if (col == SEARCH_RIGHT_EDGE - 1 - w) {
            lead += ' ';
            col++;
            break;
        }
        lead += ". ";
        col += 2;
    }
    out_text(lead.c_str());
    out_tagl(text.c_str());
}

int list_entry(Query &q, const Entry &e) {
    q.matches++;
    if (q.matches == 1 || q.separate) out_newline();
    size_t sp = e.e.find(' ');
    std::string first = e.e.substr(0, sp), rest = sp == std::string::npos ? "" : e.e.substr(sp + 1);
    int col = help_width(first);
    out_tagl(first.c_str());
    bool padded = false;
    if (col < ENTRY_PAD) {
        out_spaces(ENTRY_PAD - col);
        col = ENTRY_PAD;
        padded = true;
    } else {
        out_text(" ");
        col++;
    }
    if (!rest.empty()) {
        out_tagl(rest.c_str());
        col += help_width(rest);
        padded = false;
    }
    if (!e.t.empty()) right_align(col, padded, e.t);
    out_newline();
    if (!e.o.empty() || !e.a.empty()) {
        out_spaces(ENTRY_PAD);
        col = ENTRY_PAD;
        padded = true;
        if (!e.o.empty()) {
            std::string h = "(help " + e.o + ")";
            out_tagl(h.c_str());
            col += help_width(h);
            padded = false;
        }
        if (!e.a.empty()) right_align(col, padded, e.a);
        out_newline();
    }
    return out_break;
}

void detail_line(const std::string &line) {
    std::string l = line;
    if (!l.empty() && l[0] == '.') l.erase(0, 1);
    size_t b = l.find_first_not_of(' ');
    if (b != std::string::npos && l.compare(b, 4, "FAQS") == 0) {
        std::string target = std::string(FAQ_BASE) + l.substr(b + 4);
        l = l.substr(0, b) + "@browser:" + target + "!" + target + "@";
    }
    out_tagl(l.c_str());
    out_newline();
}

std::string expand_tabs(const std::string &s) {
    std::string r;
    for (char c : s) {
        if (c == '\t') {
            do r += ' ';
            while (r.size() % TAB_STOP);
        } else {
            r += c;
        }
    }
    return r;
}

// "extra .x line" (letter given) or "bad line" warnings, in the text class.
void warn(int letter, long lineno, const char *path) {
    char b[64];
    if (letter)
        std::snprintf(b, sizeof b, "extra .%c line %ld of ", letter, lineno);
    else
        std::snprintf(b, sizeof b, "bad line %ld of ", lineno);
    out_class = OUT_TEXT;
    out_apply_class();
    out_text(b);
    out_text(path);
    out_newline();
}

int search_file(Query &q, const char *path) {
    FILE *f = std::fopen(path, "rb");
    if (!f) return file_error_report(603, path);
    auto close_f = on_scope_exit([&] { std::fclose(f); });
    for (Term &t : q.terms) t.marked = false;
    out_tagl("{k6hlp}\n");
    auto reset = on_scope_exit([] { out_tagl_reset(); });
    Entry e;
    long lineno = 0;
    std::string raw;
    auto finish_entry = [&]() -> int {
        int rc = 0;
        if (!e.skipping && !e.listed && !e.e.empty() && qualifies(q) && class_passes(q, e.c))
            rc = list_entry(q, e);
        e.clear();
        for (Term &t : q.terms) t.marked = false;
        return rc;
    };
    int c;
    bool eof = false;
    while (!eof) {
        raw.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n' && c != '\r') raw += static_cast<char>(c);
        if (c == '\r') {
            int d = std::fgetc(f);
            if (d != '\n' && d != EOF) std::ungetc(d, f);
        }
        if (c == EOF) {
            eof = true;
            if (raw.empty()) break;
        }
        lineno++;
        std::string line = expand_tabs(raw);
        if (static_cast<int>(line.size()) > SEARCH_LINE_MAX) {
            char b[64];
            std::snprintf(b, sizeof b, "line %ld too long in ", lineno);
            out_error(b);
            out_text(path);
            out_newline();
            return 611;
        }
        bool blank = line.find_first_not_of(' ') == std::string::npos;
        if (blank) {
            if (int rc = finish_entry()) return rc;
            continue;
        }
        if (e.skipping) continue;
        if (e.in_detail) {
            if (q.detail && e.listed) detail_line(line);
            if (out_break) return out_break;
            continue;
        }
        if (line.size() >= 2 && line[0] == '.' && std::isalpha(static_cast<unsigned char>(line[1]))) {
            int letter = std::tolower(static_cast<unsigned char>(line[1]));
            std::string text = line.size() > 2 ? line.substr(line[2] == ' ' ? 3 : 2) : "";
            if (text.size() > static_cast<size_t>(SEARCH_FIELD_MAX)) text.resize(SEARCH_FIELD_MAX);
            std::string *slot = letter == 'e' ? &e.e : letter == 't' ? &e.t : letter == 'o' ? &e.o
                                : letter == 'a' ? &e.a : nullptr;
            if (slot) {
                if (!slot->empty()) warn(letter, lineno, path);
                *slot = text;
                if (letter == 'e') {
                    q.entries++;
                    if (q.field == FIELD_ENTRY) mark_words(q, plain_of(text));
                }
                if (letter == 'a' && q.field == FIELD_AUTHOR) mark_words(q, text);
                if (((letter == 'e' && q.field == FIELD_ENTRY) ||
                     (letter == 'a' && q.field == FIELD_AUTHOR)) && !qualifies(q))
                    e.skipping = true;
                continue;
            }
            if (letter == 'c') {
                if (!e.c.empty()) {
                    warn(letter, lineno, path);
                    e.skipping = true;
                    continue;
                }
                e.c = lower(text);
                continue;
            }
            if (letter == 'k') {
                if (q.field == FIELD_KEYWORDS) mark_keywords(q, text);
                continue;
            }
            if (letter == 'z') {
                if (!q.historical) e.skipping = true;
                continue;
            }
            if (letter == 'x') {
                if (!e.e.empty() && qualifies(q) && class_passes(q, e.c)) {
                    if (int rc = list_entry(q, e)) return rc;
                    e.listed = true;
                    if (q.detail) {
                        if (!text.empty()) detail_line(text);
                    }
                }
                e.in_detail = true;
                if (!q.detail || !e.listed) e.skipping = true;
                continue;
            }
        }
        warn(0, lineno, path);
        e.skipping = true;
    }
    return finish_entry();
}

}  // namespace

int search_cmd(int) {
    std::string rest = tok_rest(&cmd_tok);
    size_t comma = rest.find(',');
    std::string words = rest.substr(0, comma);
    size_t a = words.find_first_not_of(' '), b = words.find_last_not_of(' ');
    words = a == std::string::npos ? "" : words.substr(a, b - a + 1);
    if (words.empty() || words.size() > static_cast<size_t>(SEARCH_WORDS_MAX)) return error(198);
    tok_init(&cmd_tok, cmd_tok.c_ptr + (comma == std::string::npos ? rest.size() : comma));

    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Query q;
    q.detail = opt_switch(&cmd_tok, rec, "detail", 1, 1) == 1;
    q.any = opt_switch(&cmd_tok, rec, "or", 2, 0) == 1;
    bool all = opt_switch(&cmd_tok, rec, "all", 2, 0) == 1;
    bool net = !all && opt_switch(&cmd_tok, rec, "net", 1, 0) == 1;
    bool local = !all && !net && opt_switch(&cmd_tok, rec, "local", 1, 0) == 1;
    char using_file[PATH_BUF_SIZE] = "";
    bool narrowed = false;
    if (!all && !net) {
        if (opt_switch(&cmd_tok, rec, "author", 1, 0) == 1) q.field = FIELD_AUTHOR, narrowed = true;
        if (opt_switch(&cmd_tok, rec, "entry", 3, 0) == 1) q.field = FIELD_ENTRY, narrowed = true;
        if (opt_switch(&cmd_tok, rec, "historical", 1, 0) == 1) q.historical = narrowed = true;
        q.separate = opt_switch(&cmd_tok, rec, "separate", 3, 1) == 1;
        q.exact = opt_switch(&cmd_tok, rec, "exact", 2, 0) == 1;
        char cls[SEARCH_CLASS_MAX + 2] = "";
        opt_text(&cmd_tok, rec, "class", 1, cls, sizeof cls);
        for (const char *c : {"manual", "ktb", "faq", "kj"})
            if (opt_switch(&cmd_tok, rec, c, c[0] == 'm' ? 3 : static_cast<int>(std::strlen(c)), 0) == 1)
                str_copy_bounded(cls, c, sizeof cls);
        if (cls[0]) q.cls = lower(cls), narrowed = true;
        opt_text(&cmd_tok, rec, "using", 5, using_file, PATH_SIZE);
        if (using_file[0]) narrowed = true;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    bool do_local, do_web;
    if (all) do_local = do_web = true;
    else if (net) do_local = false, do_web = true;
    else if (local || narrowed) do_local = true, do_web = false;
    else {
        do_local = searchdefault != 2;
        do_web = searchdefault != 1;
    }
    q.terms = parse_terms(words);

    rresult_clear();
    rresult_set_scalar("matches", MissingValue::DOUBLE_DOT, 0);
    rresult_set_scalar("entries", MissingValue::DOUBLE_DOT, 0);
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_apply_class();
    int rc = 0;
    if (do_local) {
        out_newline();
        out_tagl("{title:Search of official help files, FAQs, Examples, KJs, and KTBs}\n");
        if (using_file[0]) {
            std::string u = using_file;
            if (u.size() >= 2 && u.front() == '"' && u.back() == '"') u = u.substr(1, u.size() - 2);
            char path[PATH_SERVICE_BUF];
            if (u.find('/') == std::string::npos) {
                if (adopath_find_file(u.c_str(), u.find('.') == std::string::npos ? "key" : nullptr, 1,
                                      path) != 1)
                    return file_error_report(601, u.c_str());
            } else {
                str_copy_bounded(path, u.c_str(), sizeof path);
                path_complete_ext(path, sizeof path, "key");
            }
            rc = search_file(q, path);
        } else {
            char name[32], path[PATH_SERVICE_BUF];
            for (int i = 1; i <= SEARCH_DEFAULT_FILES + 2 && !rc; i++) {
                if (i <= SEARCH_DEFAULT_FILES)
                    std::snprintf(name, sizeof name, "kelvo%d", i);
                else
                    str_copy_bounded(name, i == SEARCH_DEFAULT_FILES + 1 ? "site" : "user", sizeof name);
                if (adopath_find_file(name, "key", 1, path) == 1) rc = search_file(q, path);
            }
        }
        if (rc) return rc;
    }
    if (do_web) {
        out_newline();
        out_tagl("{title:Web resources from Kelvo and other users}\n");
        out_newline();
        out_text("(the web search service is not available)\n");
    }
    out_newline();
    out_text("(end of search)\n");
    rresult_replace_scalar("matches", static_cast<double>(q.matches), 0);
    rresult_replace_scalar("entries", static_cast<double>(q.entries), 0);
    return 0;
}
