#include "engine/matrix/result_listing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_list.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

constexpr int NAME_COLUMN_WIDTH = 17;
constexpr int MACRO_SHOWN_MIN = 10;
constexpr int MACRO_SHOWN_MAX = 256;
constexpr int MACRO_SHOWN_MARGIN = 29;
constexpr int STAMP_VERSION_MIN = 100;
constexpr int STAMP_VERSION_MAX = 9999;
constexpr int STAMP_TEXT_MAX = 80;

struct Category {
    int stamp;
    bool scalars = false, macros = false, matrices = false, functions = false;
};

char store_letter(int store) { return store == STORE_R ? 'r' : store == STORE_E ? 'e' : 's'; }

int width_of(const char *s, int len) {
    int w = utf8_display_width(s, len);
    return w < 0 ? len : w;
}

Category &category(std::vector<Category> &cats, int stamp) {
    for (Category &c : cats)
        if (c.stamp == stamp) return c;
    cats.push_back(Category{stamp});
    return cats.back();
}

void collect_kind(std::vector<Category> &cats, int kind, bool Category::*flag) {
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, kind, nullptr); p; p = pool_next(p, name, kind, nullptr))
        category(cats, pool_entry(p)->tag2).*flag = true;
}

bool sample_marker() { return est_kind != 0 && var_find("(e)") > 0; }

std::vector<Category> collect(int store) {
    std::vector<Category> cats;
    if (store == STORE_S) {
        if (pool_next(nullptr, nullptr, SKIND_MACRO, nullptr)) category(cats, STAMP_VISIBLE).macros = true;
        return cats;
    }
    const bool r = store == STORE_R;
    char name[POOL_NAME_SIZE];
    double value;
    for (int i = 0; (r ? rresult_slot(i, name, &value) : eresult_slot(i, name, &value)); ++i) {
        (r ? rresult_find(name) : eresult_find(name));
        category(cats, result_last_stamp()).scalars = true;
    }
    collect_kind(cats, r ? RKIND_SCALAR : EKIND_SCALAR, &Category::scalars);
    collect_kind(cats, r ? RKIND_MACRO : EKIND_MACRO, &Category::macros);
    char mname[POOL_NAME_SIZE];
    const int mk = r ? MATNS_R : MATNS_E;
    for (void *p = pool_next(nullptr, mname, mk, nullptr); p; p = pool_next(p, mname, mk, nullptr))
        category(cats, matrix_stamp(p)).matrices = true;
    if (!r) {
        if (estim_matrix_exists('b') || estim_matrix_exists('V') || estim_matrix_exists('C'))
            category(cats, STAMP_VISIBLE).matrices = true;
        if (sample_marker()) category(cats, STAMP_VISIBLE).functions = true;
    }
    return cats;
}

int write_number(double x) {
    char num[64];
    result_number_text(num, x);
    out_class = OUT_RESULT;
    out_text(num);
    return out_newline();
}

int write_category(int store, const Category &c) {
    char buf[200];
    if (c.stamp != STAMP_VISIBLE) {
        out_class = OUT_RESULT;
        out_newline();
        if (c.stamp == STAMP_HIDDEN) {
            out_tagl("{title:Hidden; names and contents could change in future versions of Kelvo}\n");
        } else if (c.stamp == STAMP_HISTORICAL) {
            out_tagl("{title:Historical; may exist only under version control}\n");
        } else if (c.stamp >= STAMP_VERSION_MIN && c.stamp <= STAMP_VERSION_MAX) {
            char v[32];
            std::snprintf(buf, sizeof buf,
                          "{title:Historical; used before Kelvo %s, may exist only under version control}\n",
                          result_stamp_text(v, c.stamp));
            out_tagl(buf);
        } else {
            std::snprintf(buf, sizeof buf, "{title:Category %d}\n", c.stamp);
            out_tagl(buf);
        }
    }
    if (c.scalars) {
        out_class = OUT_TEXT;
        out_newline();
        out_text("scalars:\n");
        const bool r = store == STORE_R;
        char name[POOL_NAME_SIZE];
        double value;
        for (int i = 0; (r ? rresult_slot(i, name, &value) : eresult_slot(i, name, &value)); ++i) {
            (r ? rresult_find(name) : eresult_find(name));
            if (result_last_stamp() != c.stamp) continue;
            result_name_column(name, store, '=');
            out_text(" ");
            if (write_number(value)) return out_break;
        }
        const int kind = r ? RKIND_SCALAR : EKIND_SCALAR;
        for (void *p = pool_next(nullptr, name, kind, nullptr); p; p = pool_next(p, name, kind, nullptr)) {
            if (pool_entry(p)->tag2 != c.stamp) continue;
            double x;
            std::memcpy(&x, p, 8);
            result_name_column(name, store, '=');
            out_text(" ");
            if (write_number(x)) return out_break;
        }
    }
    if (c.macros) {
        out_class = OUT_TEXT;
        out_newline();
        out_text("macros:\n");
        const int kind = store == STORE_R ? RKIND_MACRO : store == STORE_E ? EKIND_MACRO : SKIND_MACRO;
        int shown = linesize - MACRO_SHOWN_MARGIN;
        shown = std::clamp(shown, MACRO_SHOWN_MIN, MACRO_SHOWN_MAX);
        char name[POOL_NAME_SIZE];
        for (void *p = pool_next(nullptr, name, kind, nullptr); p; p = pool_next(p, name, kind, nullptr)) {
            if (++out_suppressed_count >= pollrate) pump_gui_events();
            if (out_break) return out_break;
            if (pool_entry(p)->tag2 != c.stamp) continue;
            const char *text = static_cast<const char *>(p);
            const int len = static_cast<int>(std::strlen(text));
            result_name_column(name, store, ':');
            out_class = OUT_TEXT;
            out_text("\"");
            out_class = OUT_RESULT;
            if (width_of(text, len) <= shown) {
                out_text(text);
                out_class = OUT_TEXT;
                out_text("\"");
            } else {
                int cut = utf8_column_offset(text, len, shown - 1);
                if (cut < 0) cut = shown - 1;
                out_text(std::string(text, static_cast<size_t>(cut)).c_str());
                out_class = OUT_TEXT;
                out_text("..\"");
            }
            if (out_newline()) return out_break;
        }
    }
    if (c.matrices)
        if (int rc = result_list_matrices(store, store == STORE_R ? MATNS_R : MATNS_E, c.stamp)) return rc;
    if (store == STORE_E && c.stamp == STAMP_VISIBLE && sample_marker()) {
        out_class = OUT_TEXT;
        out_newline();
        out_text("functions:\n");
        result_name_column("sample", STORE_E, ' ');
        out_newline();
    }
    return out_break;
}

int list_named(int store, const std::vector<std::string> &names) {
    const char c = store_letter(store);
    for (const std::string &n : names) {
        if (int rc = name_check(n.c_str(), true)) return rc;
        if (result_find_in_class(store, n.c_str()) == RESULT_NONE) {
            char ref[200];
            std::snprintf(ref, sizeof ref, "%c(%s)", c, n.c_str());
            return err_not_found(ref);
        }
    }
    for (const std::string &n : names) {
        if (out_break) return out_break;
        const int hit = result_find_in_class(store, n.c_str());
        char ref[200];
        std::snprintf(ref, sizeof ref, "%c(%s)", c, n.c_str());
        const std::string pad(n.size() < 9 ? 9 - n.size() : 0, ' ');
        out_class = OUT_TEXT;
        if (hit == RESULT_SCALAR) {
            out_text("scalar ");
            out_text(ref);
            out_text((pad + "=  ").c_str());
            write_number(result_last_value());
        } else if (hit == RESULT_MACRO) {
            out_text("local ");
            out_text(ref);
            out_text((pad + ": \"").c_str());
            out_class = OUT_RESULT;
            out_text(result_last_macro());
            out_class = OUT_TEXT;
            out_text("\"");
            out_newline();
        } else {
            out_text("matrix ");
            out_text(ref);
            out_newline();
        }
    }
    return out_break;
}

}  // namespace

void result_name_column(const char *name, int store, char sep) {
    out_class = OUT_TEXT;
    const int len = static_cast<int>(std::strlen(name));
    const int w = width_of(name, len);
    const char c = store_letter(store);
    char buf[400];
    if (w <= NAME_COLUMN_WIDTH) {
        std::snprintf(buf, sizeof buf, "%*s%c(%s) %c ", 19 - w, "", c, name, sep);
        out_text(buf);
        return;
    }
    int cut = utf8_column_offset(name, len, NAME_COLUMN_WIDTH);
    if (cut < 0) cut = NAME_COLUMN_WIDTH;
    std::snprintf(buf, sizeof buf, "  %c(%.*s\n", c, cut, name);
    out_text(buf);
    const char *rest = name + cut;
    int pad = 18 - width_of(rest, static_cast<int>(std::strlen(rest)));
    std::snprintf(buf, sizeof buf, "    %s)%*s%c ", rest, pad > 0 ? pad : 0, "", sep);
    out_text(buf);
}

int result_list_matrix_line(int store, const char *name, int rows, int cols) {
    result_name_column(name, store, ':');
    char buf[64];
    std::snprintf(buf, sizeof buf, " %d x %d\n", rows, cols);
    out_class = OUT_RESULT;
    return out_text(buf);
}

int result_list_cmd(int store) {
    std::string w = tok_get(&cmd_tok, tok_delims);
    bool all = false;
    if (w == "all") {
        w = tok_get(&cmd_tok, tok_delims);
        if (!w.empty() && w != ",") return error(198);
    } else if (!w.empty() && w != ",") {
        std::vector<std::string> names;
        while (!w.empty()) {
            names.push_back(w);
            w = tok_get(&cmd_tok, tok_delims);
        }
        return list_named(store, names);
    }
    if (w == ",") {
        std::string o = tok_get(&cmd_tok, tok_delims);
        if (!o.empty()) {
            if (o != "all" || tok_get(&cmd_tok, tok_delims)[0] != '\0') {
                out_class = OUT_ERROR;
                out_text(("option " + o + " not allowed\n").c_str());
                return 198;
            }
            all = store != STORE_S;
        }
    }
    std::vector<Category> cats = collect(store);
    std::sort(cats.begin(), cats.end(), [](const Category &a, const Category &b) { return a.stamp < b.stamp; });
    int rc = 0;
    for (const Category &c : cats) {
        if (!all && c.stamp != STAMP_VISIBLE) break;
        if ((rc = write_category(store, c))) break;
        if (!all) break;
    }
    return rc;
}

char *result_stamp_text(char *buf, int stamp) {
    buf[0] = '\0';
    if (stamp == STAMP_VISIBLE) std::strcpy(buf, "visible");
    else if (stamp == STAMP_HIDDEN) std::strcpy(buf, "hidden");
    else if (stamp == STAMP_HISTORICAL) std::strcpy(buf, "historical");
    else if (stamp >= STAMP_VERSION_MIN && stamp <= STAMP_VERSION_MAX) {
        const int m = stamp % 100;
        if (m == 0) std::sprintf(buf, "%d", stamp / 100);
        else std::sprintf(buf, "%d.%d", stamp / 100, m % 10 == 0 ? m / 10 : m);
    }
    return buf;
}

int result_stamp_from_text(const char *text) {
    if (std::strcmp(text, "visible") == 0) return STAMP_VISIBLE;
    if (std::strcmp(text, "hidden") == 0) return STAMP_HIDDEN;
    if (std::strcmp(text, "historical") == 0) return STAMP_HISTORICAL;
    std::string t = text;
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return STAMP_NONE_FOUND;
    t = t.substr(a, t.find_last_not_of(' ') - a + 1);
    if (t.size() > static_cast<size_t>(STAMP_TEXT_MAX)) return STAMP_NONE_FOUND;
    const size_t dot = t.find('.');
    const std::string major = t.substr(0, dot), minor = dot == std::string::npos ? "" : t.substr(dot + 1);
    auto digits = [](const std::string &s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(major) || major.size() > 2 || (dot != std::string::npos && (!digits(minor) || minor.size() > 2)))
        return STAMP_NONE_FOUND;
    const int mj = std::atoi(major.c_str());
    if (mj < 1 || mj > 14) return STAMP_NONE_FOUND;
    int mn = minor.empty() ? 0 : std::atoi(minor.c_str());
    if (minor.size() == 1) mn *= 10;
    return mj * 100 + mn;
}

int result_stamp_parse(int *stamp, char *word, int wordsize) {
    *stamp = STAMP_VISIBLE;
    auto next = [&] { std::snprintf(word, static_cast<size_t>(wordsize), "%s", tok_get(&cmd_tok, tok_delims)); };
    if (abbrev_match(word, "visible", 3)) {
        next();
    } else if (abbrev_match(word, "hidden", 3)) {
        *stamp = STAMP_HIDDEN;
        next();
    } else if (abbrev_match(word, "historical", 4)) {
        next();
        if (std::strcmp(word, "(") != 0) {
            *stamp = STAMP_HISTORICAL;
            return 0;
        }
        const std::string v = tok_get(&cmd_tok, tok_delims);
        int s = result_stamp_from_text(v.c_str());
        if (s == STAMP_NONE_FOUND || s < STAMP_VERSION_MIN || s > STAMP_VERSION_MAX) return error(198);
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0) return error(198);
        *stamp = s;
        next();
    }
    return 0;
}
