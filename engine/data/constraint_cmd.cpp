#include "engine/data/constraint_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/numlist.h"
#include "engine/system/settings.h"

namespace {

std::string key(int n) { return std::to_string(n); }

void drop(int n) {
    if (void *p = pool_find(key(n).c_str(), POOL_CONSTRAINT)) pool_free(p);
}

// An integer word within 1..CONSTRAINT_MAX: 0, or 198 (range reported).
int read_number(const char *word, int *n) {
    if (text_to_int_strict(word, n)) return error(198);
    if (*n < 1 || *n > CONSTRAINT_MAX) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "constraint number must be between 1 and %d", CONSTRAINT_MAX);
        out_error(buf);
        out_newline();
        return 198;
    }
    return 0;
}

int define(const char *word) {
    int n;
    if (int rc = read_number(word, &n)) return rc;
    tok_skip_blanks(&cmd_tok);
    const char *text = tok_rest(&cmd_tok);
    if (*text == '\0') {
        drop(n);
        return 0;
    }
    const size_t len = std::strlen(text);
    if (text[0] == '"' || len + 1 > static_cast<size_t>(line_max)) return error(198);
    drop(n);
    if (!pool_create_from(key(n).c_str(), POOL_CONSTRAINT, static_cast<int32_t>(len + 1), text,
                          static_cast<int32_t>(len + 1)))
        return 950;
    return 0;
}

// The numbers named by the rest of the line; all when it is empty or _all.
int numbers(std::vector<int32_t> *out, bool *all) {
    tok_skip_blanks(&cmd_tok);
    std::string text = tok_rest(&cmd_tok);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    *all = text.empty() || text == "_all";
    if (*all) return 0;
    out->resize(INTLIST_MAX);
    int32_t count = 0;
    if (int rc = intlist_parse(&cmd_tok, text.c_str(), &count, out->data())) return rc;
    out->resize(static_cast<size_t>(count));
    return 0;
}

int list() {
    std::vector<int32_t> nums;
    bool all;
    if (int rc = numbers(&nums, &all)) return rc;
    if (all)
        for (int n = 1; n <= CONSTRAINT_MAX; ++n) nums.push_back(n);
    for (int32_t n : nums) {
        const char *text = constraint_text(n);
        if (!text) continue;
        char num[16];
        std::snprintf(num, sizeof num, "%6d", n);
        out_class = OUT_TEXT;
        out_text(num);
        out_text(":  ");
        out_class = OUT_RESULT;
        out_text(text);
        out_newline();
        pump_gui_events();
        if (out_break) return 1;
    }
    return 0;
}

int drop_cmd() {
    tok_skip_blanks(&cmd_tok);
    if (*tok_rest(&cmd_tok) == '\0') return error(198);
    std::vector<int32_t> nums;
    bool all;
    if (int rc = numbers(&nums, &all)) return rc;
    if (all) {
        pool_free_type(POOL_CONSTRAINT);
        return 0;
    }
    for (int32_t n : nums) drop(n);
    return 0;
}

int free_cmd() {
    rresult_clear();
    for (int n = CONSTRAINT_MAX; n >= 1; --n) {
        if (!constraint_text(n)) {
            std::string s = key(n);
            return rresult_set_macro("free", s.c_str(), static_cast<int>(s.size()));
        }
    }
    out_error("no free constraints");
    out_newline();
    return 1000;
}

int get_cmd() {
    rresult_clear();
    std::string word = tok_get(&cmd_tok, tok_delims_nopm);
    int n;
    if (text_to_int_strict(word.c_str(), &n) || n < 1 || n > CONSTRAINT_MAX) return error(198);
    if (*tok_get(&cmd_tok, tok_delims) != '\0') return error(198);
    if (const char *text = constraint_text(n)) {
        rresult_set_macro("contents", text, static_cast<int>(std::strlen(text)));
        return rresult_set_scalar("defined", 1, 0);
    }
    return rresult_set_scalar("defined", 0, 0);
}

}  // namespace

const char *constraint_text(int n) {
    return static_cast<const char *>(pool_find(key(n).c_str(), POOL_CONSTRAINT));
}

int constraint_cmd(int) {
    std::string word = tok_get(&cmd_tok, tok_delims_nopm);
    const char *w = word.c_str();
    if (abbrev_match(w, "define", 2)) return define(tok_get(&cmd_tok, tok_delims_nopm));
    if (abbrev_match(w, "dir", 1) || abbrev_match(w, "list", 1)) return list();
    if (abbrev_match(w, "drop", 4)) return drop_cmd();
    if (abbrev_match(w, "free", 4)) return free_cmd();
    if (abbrev_match(w, "get", 3)) return get_cmd();
    int n;
    if (text_to_int_strict(w, &n) == 0) return define(w);
    return error(198);
}
