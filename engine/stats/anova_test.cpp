#include "engine/stats/anova_test.h"

#include <cctype>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/anova_design.h"
#include "engine/stats/anova_table.h"

namespace {

// Words of a term text: names, and the single characters # | /.
std::vector<std::string> words_of(const std::string &text) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#' || c == '*' || c == '|' || c == '/') {
            w.emplace_back(1, c);
            ++i;
        } else {
            size_t e = i;
            while (e < text.size() && std::string(" \t#*|/").find(text[e]) == std::string::npos)
                ++e;
            w.push_back(text.substr(i, e - i));
            i = e;
        }
    }
    return w;
}

bool looks_like_terms(const std::vector<std::string> &w) {
    for (const std::string &s : w) {
        if (s == "#" || s == "*" || s == "|" || s == "/") continue;
        const unsigned char c0 = static_cast<unsigned char>(s[0]);
        if (!(std::isalpha(c0) || c0 == '_')) return false;
        for (char ch : s)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.')) return false;
    }
    return true;
}

int find_var(const YanovaDesign &d, const std::string &name, int *slot) {
    int hit = -1, prefixes = 0;
    for (size_t s = 0; s < d.names.size(); ++s) {
        if (d.names[s] == name) {
            *slot = static_cast<int>(s);
            return 0;
        }
        if (d.names[s].compare(0, name.size(), name) == 0) {
            hit = static_cast<int>(s);
            ++prefixes;
        }
    }
    if (prefixes > 1) return name_error(4, name.c_str());
    if (prefixes == 0) {
        out_class = OUT_ERROR;
        out_text("anova variable ");
        return err_not_found(name.c_str());
    }
    *slot = hit;
    return 0;
}

// Terms from words[i] up to "/" or the end.
int parse_terms(const YanovaDesign &d, const std::vector<std::string> &w, size_t *i, TermSelection *s) {
    while (*i < w.size() && w[*i] != "/") {
        AnovaTerm t;
        for (;;) {
            if (*i >= w.size() || w[*i] == "#" || w[*i] == "*" || w[*i] == "|" || w[*i] == "/") return error(198);
            std::string nm = w[*i];
            uint8_t kind = ANOVA_KIND_FACTOR;
            if (d.old) {
                // Below version 11 each variable has one kind in the model.
            } else if (nm.compare(0, 2, "c.") == 0) {
                kind = ANOVA_KIND_CONT;
                nm.erase(0, 2);
            } else if (nm.compare(0, 2, "i.") == 0) {
                nm.erase(0, 2);
            }
            int slot = 0;
            if (int rc = find_var(d, nm, &slot)) return rc;
            if (d.old && d.use[static_cast<size_t>(slot)] == 1) kind = ANOVA_KIND_CONT;
            t.slots.push_back(slot);
            t.kinds.push_back(kind);
            ++*i;
            if (*i < w.size() && (w[*i] == "#" || w[*i] == "*" || w[*i] == "|")) {
                t.ops.push_back(w[*i] == "|" ? ANOVA_OP_NEST : ANOVA_OP_CROSS);
                ++*i;
                continue;
            }
            t.ops.push_back(ANOVA_OP_END);
            break;
        }
        s->terms.push_back(std::move(t));
    }
    return 0;
}

}  // namespace

bool anova_test_route(int anova, int *rc) {
    const YanovaDesign *d = anova_current();
    if (!d) {
        if (!anova) return false;
        *rc = error(301);
        return true;
    }
    std::string text = cmd_tok.c_ptr ? cmd_tok.c_ptr : "";
    std::string opts;
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        opts = text.substr(comma + 1);
        text.resize(comma);
    }
    const std::vector<std::string> w = words_of(text);
    if (w.empty()) return false;
    if (!anova && !looks_like_terms(w)) return false;
    for (char ch : opts)
        if (ch != ' ' && ch != '\t') {
            if (!anova) return false;
            *rc = err_line(("option " + opts.substr(opts.find_first_not_of(" \t")) + " not allowed").c_str(), 198);
            return true;
        }
    rresult_reset();
    if (w[0] == "/") {
        *rc = error(198);
        return true;
    }
    TermSelection tested, err;
    size_t i = 0;
    if ((*rc = parse_terms(*d, w, &i, &tested))) return true;
    if ((*rc = termsel_match_design(*d, &tested))) return true;
    if (i < w.size()) {
        ++i;
        if ((*rc = parse_terms(*d, w, &i, &err))) return true;
        if (err.terms.empty() || i < w.size()) {
            *rc = error(198);
            return true;
        }
        if ((*rc = termsel_match_design(*d, &err))) return true;
    }
    *rc = anova_term_test(*d, tested, err);
    return true;
}
