#include "engine/expr/matrix_subscript.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_ops.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/settings.h"

namespace {

constexpr int INDEX_LAST = 32767;   // "." as an index: the last row or column
constexpr int INDEX_LIMIT = 32768;

struct Scanner {
    std::string s;
    size_t p = 0;
    void blanks() {
        while (p < s.size() && s[p] == ' ') ++p;
    }
    bool eat(char c) {
        blanks();
        if (p < s.size() && s[p] == c) {
            ++p;
            return true;
        }
        return false;
    }
    bool at_end() {
        blanks();
        return p >= s.size();
    }
};

// Positions (1-based) of a stripe element: "name", "eq:name" or "eq:".
bool find_name(const Stripe &st, const std::string &text, int *first, int *last) {
    *first = *last = 0;
    const size_t colon = text.find(':');
    for (size_t i = 0; i < st.size(); ++i) {
        bool hit;
        if (colon == std::string::npos) hit = st[i].name == text;
        else if (colon + 1 == text.size()) hit = st[i].eq == text.substr(0, colon);
        else hit = st[i].eq == text.substr(0, colon) && st[i].name == text.substr(colon + 1);
        if (!hit) continue;
        if (*first == 0) *first = static_cast<int>(i) + 1;
        *last = static_cast<int>(i) + 1;
    }
    return *first > 0;
}

// One index: a number, "." (the last) or a quoted name (a range when it
// names an equation; *whole is then set).
int read_index(Scanner &sc, const Stripe &st, int *first, int *last, bool *whole) {
    sc.blanks();
    *whole = false;
    if (sc.eat('"')) {
        const size_t close = sc.s.find('"', sc.p);
        if (close == std::string::npos) return error(198);
        const std::string name = sc.s.substr(sc.p, close - sc.p);
        sc.p = close + 1;
        if (!find_name(st, name, first, last)) return err_not_found(name.c_str());
        *whole = *first != *last || name.back() == ':';
        return 0;
    }
    if (sc.p < sc.s.size() && sc.s[sc.p] == '.' && (sc.p + 1 >= sc.s.size() || sc.s[sc.p + 1] != '.')) {
        ++sc.p;
        *first = *last = INDEX_LAST;
        return 0;
    }
    size_t start = sc.p;
    while (sc.p < sc.s.size() && std::isdigit(static_cast<unsigned char>(sc.s[sc.p]))) ++sc.p;
    if (start == sc.p) return error(198);
    const double x = std::strtod(sc.s.substr(start, sc.p - start).c_str(), nullptr);
    if (x < 1 || x >= INDEX_LIMIT) return error(198);
    if (x >= matsize) return error(908);
    *first = *last = static_cast<int>(x);
    return 0;
}

int read_range(Scanner &sc, const Stripe &st, int *first, int *last) {
    bool whole = false;
    int unused = 0;
    sc.blanks();
    // "." alone: every row or column.
    if (sc.p < sc.s.size() && sc.s[sc.p] == '.' && sc.p + 1 < sc.s.size()) {
        Scanner probe = sc;
        ++probe.p;
        probe.blanks();
        if (probe.p < probe.s.size() && (probe.s[probe.p] == ',' || probe.s[probe.p] == ']')) {
            sc = probe;
            *first = 1;
            *last = INDEX_LAST;
            return 0;
        }
    }
    if (int rc = read_index(sc, st, first, last, &whole)) return rc;
    if (whole) return 0;
    sc.blanks();
    if (sc.s.compare(sc.p, 2, "..") == 0) {
        sc.p += 2;
        sc.blanks();
        int l = 0;
        if (int rc = read_index(sc, st, &unused, &l, &whole)) return rc;
        if (whole) return error(198);
        *last = l;
    }
    if (*last < *first) return error(198);
    return 0;
}

int resolve(int *first, int *last, int size) {
    if (*first == INDEX_LAST) *first = size;
    if (*last == INDEX_LAST) *last = size;
    if (*last > size || *first < 1 || *last < *first) return error(503);
    return 0;
}

}  // namespace

int matrix_subscript_try(const std::string &dst, bool *handled) {
    *handled = false;
    Scanner sc;
    sc.s = tok_rest(&cmd_tok);
    sc.blanks();
    size_t start = sc.p;
    while (sc.p < sc.s.size() && (std::isalnum(static_cast<unsigned char>(sc.s[sc.p])) || sc.s[sc.p] == '_')) ++sc.p;
    const std::string src = sc.s.substr(start, sc.p - start);
    if (src.empty() || !sc.eat('[')) return 0;
    // Only the whole-line form A[...] is a subscript; anything after "]"
    // makes it an expression.
    const size_t close = sc.s.rfind(']');
    if (close == std::string::npos || sc.s.find_first_not_of(' ', close + 1) != std::string::npos) return 0;
    if (pool_find(src.c_str(), MATNS_PLAIN) == nullptr) return 0;
    *handled = true;
    DenseMatrix a;
    if (int rc = matop_read(src.c_str(), &a)) return rc;
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    if (int rc = read_range(sc, a.rn, &r1, &r2)) return rc;
    if (!sc.eat(',')) return error(198);
    if (int rc = read_range(sc, a.cn, &c1, &c2)) return rc;
    if (!sc.eat(']') || !sc.at_end()) return error(198);
    if (int rc = resolve(&r1, &r2, a.rows)) return rc;
    if (int rc = resolve(&c1, &c2, a.cols)) return rc;
    DenseMatrix b;
    b.rows = r2 - r1 + 1;
    b.cols = c2 - c1 + 1;
    b.d.resize(static_cast<size_t>(b.rows) * b.cols);
    for (int i = 0; i < b.rows; ++i)
        for (int j = 0; j < b.cols; ++j) b.at(i, j) = a.at(r1 - 1 + i, c1 - 1 + j);
    b.rn.assign(a.rn.begin() + (r1 - 1), a.rn.begin() + r2);
    b.cn.assign(a.cn.begin() + (c1 - 1), a.cn.begin() + c2);
    if (int rc = matop_store_scratch("<mat1>", b)) return rc;
    matop_commit({{dst, "<mat1>"}});
    // The line is used up.
    while (tok_get(&cmd_tok, tok_delims)[0] != '\0') {
    }
    return 0;
}
