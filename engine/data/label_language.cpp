#include "engine/data/label_language.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/utf8.h"

namespace {

constexpr const char *DTA = "_dta";
constexpr const char *LIST = "_lang_list";
constexpr const char *CURRENT = "_lang_c";
constexpr const char *DEFAULT = "default";
constexpr const char *VLAB_PREFIX = "_lang_v_";
constexpr const char *VALUE_PREFIX = "_lang_l_";
constexpr int CURRENT_TEXT_MAX = 99;
constexpr int VLAB_NAME_MAX = 128;
constexpr int DATA_LABEL_MAX = 320;
constexpr int VAR_LABEL_BUF = 400;

size_t utf8_chars(const std::string &s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool valid_name(const std::string &n) {
    return !n.empty() && utf8_chars(n) <= static_cast<size_t>(LANG_NAME_MAX) && name_check(n.c_str(), false) == 0;
}

void ensure_chars() {
    if (!char_get(DTA, CURRENT) || !char_get(DTA, LIST)) {
        char_set(DTA, CURRENT, DEFAULT);
        char_set(DTA, LIST, DEFAULT);
    }
}

std::vector<std::string> list_read() {
    std::vector<std::string> out;
    const char *t = char_get(DTA, LIST);
    std::string text = t ? t : "";
    size_t p = 0;
    while (p < text.size() && static_cast<int>(out.size()) < LANG_MAX) {
        while (p < text.size() && text[p] == ' ') ++p;
        const size_t b = p;
        while (p < text.size() && text[p] != ' ') ++p;
        if (p > b) {
            const std::string w = text.substr(b, p - b);
            if (valid_name(w)) out.push_back(w);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string join(const std::vector<std::string> &v) {
    if (v.empty()) return DEFAULT;
    std::string s;
    for (const std::string &w : v) s += (s.empty() ? "" : " ") + w;
    return s;
}

void list_write(const std::vector<std::string> &v) { char_set(DTA, LIST, join(v).c_str()); }

bool exists(const std::string &name) {
    const auto v = list_read();
    return std::find(v.begin(), v.end(), name) != v.end();
}

std::string current() {
    const char *c = char_get(DTA, CURRENT);
    std::string s = c ? c : "";
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    if (s.size() > static_cast<size_t>(CURRENT_TEXT_MAX) || !valid_name(s)) {
        char_set(DTA, CURRENT, DEFAULT);
        char_set(DTA, LIST, DEFAULT);
        return DEFAULT;
    }
    return s;
}

void set_current(const std::string &name) { char_set(DTA, CURRENT, name.c_str()); }

std::string var_name(int v) { return dsa_var_name(dsa_current, v); }

void lang_save(const std::string &L) {
    char buf[VAR_LABEL_BUF];
    for (int v = 1; v <= cur_K; ++v) {
        const std::string n = var_name(v);
        char_set(n.c_str(), (VLAB_PREFIX + L).c_str(), var_label_get(v, buf));
        char_set(n.c_str(), (VALUE_PREFIX + L).c_str(), dsa_var_vlabel(dsa_current, v));
    }
    char_set(DTA, (VLAB_PREFIX + L).c_str(), dataset_label);
}

void lang_restore(const std::string &L) {
    for (int v = 1; v <= cur_K; ++v) {
        const std::string n = var_name(v);
        const char *lab = char_get(n.c_str(), (VLAB_PREFIX + L).c_str());
        var_label_set(v, lab ? lab : "", nullptr);
        const char *vl = char_get(n.c_str(), (VALUE_PREFIX + L).c_str());
        const bool ok = vl && std::strlen(vl) <= static_cast<size_t>(VLAB_NAME_MAX);
        std::snprintf(dsa_var_vlabel(dsa_current, v), DSA_LBL_SIZE, "%s", ok ? vl : "");
    }
    const char *d = char_get(DTA, (VLAB_PREFIX + L).c_str());
    std::snprintf(dataset_label, sizeof dataset_label, "%s",
                  d && std::strlen(d) <= static_cast<size_t>(DATA_LABEL_MAX) ? d : "");
}

void lang_clear_current() {
    for (int v = 1; v <= cur_K; ++v) {
        var_label_set(v, "", nullptr);
        dsa_var_vlabel(dsa_current, v)[0] = 0;
    }
    dataset_label[0] = 0;
}

void lang_drop_saved(const std::string &L) {
    for (int v = 1; v <= cur_K; ++v) {
        const std::string n = var_name(v);
        char_set(n.c_str(), (VLAB_PREFIX + L).c_str(), nullptr);
        char_set(n.c_str(), (VALUE_PREFIX + L).c_str(), nullptr);
    }
    char_set(DTA, (VLAB_PREFIX + L).c_str(), nullptr);
}

int err_text(const std::string &text, int rc) {
    const uint8_t cls = out_class;
    out_class = OUT_ERROR;
    out_text(text.c_str());
    out_newline();
    out_class = cls;
    return rc;
}

void text(const char *s) {
    out_class = OUT_TEXT;
    out_tagl(s);
}
void result(const std::string &s) {
    out_class = OUT_RESULT;
    out_text(s.c_str());
}

void now_current_note(const std::string &name) {
    const OutputStateGuard saved;
    text("(language ");
    result(name);
    text(" now current language)\n");
}

int listing() {
    rresult_clear();
    ensure_chars();
    const std::string cur = current();
    const auto langs = list_read();
    const OutputState saved = out_state_save();
    out_newline();
    text("{title:Language for variable and value labels}\n");
    out_newline();
    if (langs.size() <= 1) {
        text("{p 4 4 2}\nIn this dataset, value and variable labels\nhave been defined in only one\nlanguage:  ");
        result(langs.empty() ? cur : langs[0]);
        out_newline();
        text("{p_end}\n");
    } else {
        text("    Available languages:\n");
        for (const std::string &l : langs) {
            text("            ");
            result(l);
            out_newline();
            if (out_break) {
                out_state_restore(saved);
                return out_break;
            }
        }
        out_newline();
        text("{col 5}Currently set is:{col 37}");
        result(". label language " + cur);
        out_newline();
        out_newline();
        text("{col 5}To select different language:{col 37}");
        result(". label language <");
        out_class = OUT_RESULT;
        out_tagl("{it:name}>\n");
    }
    out_newline();
    text("{col 5}To create new language:{col 37}");
    out_class = OUT_RESULT;
    out_tagl(". label language <{it:name}>, new\n");
    text("{col 5}To rename current language:{col 37}");
    out_class = OUT_RESULT;
    out_tagl(". label language <{it:name}>, rename\n");
    out_state_restore(saved);
    const int k = static_cast<int>(std::max<size_t>(langs.size(), 1));
    rresult_set_scalar("k", k, 0);
    rresult_set_macro("language", cur.c_str(), static_cast<int>(cur.size()));
    const std::string all = join(langs);
    rresult_set_macro("languages", all.c_str(), static_cast<int>(all.size()));
    return 0;
}

int select_language(const std::string &name) {
    ensure_chars();
    const std::string cur = current();
    if (name == cur) {
        const OutputStateGuard saved;
        text("(");
        result(name);
        text(" already current language)\n");
        return 0;
    }
    if (!exists(name)) return err_text("language " + name + " not defined", 111);
    lang_save(cur);
    lang_restore(name);
    lang_drop_saved(name);
    set_current(name);
    return 0;
}

}  // namespace

bool lang_vlab_in_use(const char *lblname) {
    for (int v = 1; v <= cur_K; ++v)
        if (std::strcmp(dsa_var_vlabel(dsa_current, v), lblname) == 0) return true;
    if (list_read().size() < 2) return false;
    char owner[CHAR_NAME_SIZE * 2], name[CHAR_NAME_SIZE];
    const char *contents = nullptr;
    for (void *p = char_iterate(nullptr, nullptr, owner, name, &contents); p;
         p = char_iterate(p, nullptr, owner, name, &contents)) {
        if (std::strncmp(name, VALUE_PREFIX, std::strlen(VALUE_PREFIX)) != 0 || !contents) continue;
        std::string w(contents);
        w = w.substr(0, w.find(' ')).substr(0, VLAB_NAME_MAX);
        if (w == lblname) return true;
    }
    return false;
}

int label_language_cmd() {
    const std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return listing();
    if (name == ",") {
        tok_unget(&cmd_tok);
        return listing();
    }
    if (!valid_name(name)) {
        name_error(1, name.c_str());
        return 198;
    }
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    const bool rename = opt_switch(t, rec, "rename", 3, 0) == 1;
    const bool make_new = opt_switch(t, rec, "new", 3, 0) == 1;
    const bool copy = opt_switch(t, rec, "copy", 4, 0) == 1;
    const bool del = opt_switch(t, rec, "delete", 6, 0) == 1;
    if (int rc = opt_check_leftover(t, rec)) return rc;
    if (rename + make_new + del > 1)
        return err_text("options -delete-, -new-, and -rename- may be not be combined", 198);
    ensure_chars();
    if (make_new) {
        if (exists(name)) return err_text("language " + name + " already exists", 110);
        auto langs = list_read();
        if (static_cast<int>(langs.size()) >= LANG_MAX)
            return err_text("cannot create new language; too many languages", 1000);
        const std::string cur = current();
        langs.push_back(name);
        list_write(langs);
        lang_save(cur);
        lang_drop_saved(name);
        set_current(name);
        if (!copy) lang_clear_current();
        now_current_note(name);
        return 0;
    }
    if (copy) err_text("option -copy- may only be specified with option -new-", 0);
    if (rename) {
        if (exists(name)) return err_text("language " + name + " already exists", 110);
        const std::string cur = current();
        auto langs = list_read();
        for (std::string &l : langs)
            if (l == cur) l = name;
        list_write(langs);
        set_current(name);
        lang_drop_saved(name);
        const OutputStateGuard saved;
        text("(language ");
        result(cur);
        text(" renamed ");
        result(name);
        text(")\n");
        return 0;
    }
    if (del) {
        if (!exists(name)) return err_text("language " + name + " not defined", 111);
        if (name == current()) {
            std::string other;
            for (const std::string &l : list_read())
                if (l != name) {
                    other = l;
                    break;
                }
            if (other.empty())
                return err_text("language " + name + " is the only language defined; it may not be deleted", 119);
            lang_restore(other);
            lang_drop_saved(other);
            set_current(other);
            now_current_note(other);
        }
        auto langs = list_read();
        langs.erase(std::remove(langs.begin(), langs.end(), name), langs.end());
        list_write(langs);
        lang_drop_saved(name);
        return 0;
    }
    return select_language(name);
}
