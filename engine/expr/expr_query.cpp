#include "engine/expr/expr_query.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"

namespace {

// Growth step of the item array.
constexpr int kGrowBy = 100;

}  // namespace

ExprVarList *exprvarlist_new() {
    auto *list = static_cast<ExprVarList *>(std::malloc(sizeof(ExprVarList)));
    if (list == nullptr) return nullptr;
    list->capacity = 0;
    list->count = 0;
    list->items = nullptr;
    return list;
}

void exprvarlist_compact(ExprVarList *list) {
    if (list == nullptr || list->count == 0) return;
    std::sort(list->items, list->items + list->count);
    list->count = static_cast<int>(std::unique(list->items, list->items + list->count) -
                                   list->items);
}

int exprvarlist_add(ExprVarList *list, int varno) {
    if (list == nullptr) return 1;
    if (list->capacity <= list->count + 1) exprvarlist_compact(list);
    if (list->capacity <= list->count + 1) {
        const int capacity = list->capacity + kGrowBy;
        auto *items = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(capacity)));
        if (items == nullptr) return 1;
        if (list->count > 0)
            std::memcpy(items, list->items, sizeof(int) * static_cast<size_t>(list->count));
        std::free(list->items);
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = varno;
    return 0;
}

void exprvarlist_reset(ExprVarList *list, bool free_items) {
    if (list == nullptr) return;
    if (free_items) {
        std::free(list->items);
        list->items = nullptr;
    }
    list->capacity = 0;
    list->count = 0;
}

void exprvarlist_free(ExprVarList *list) {
    if (list == nullptr) return;
    std::free(list->items);
    std::free(list);
}

int expr_query_varnames(ExprVarList *list) {
    exprvarlist_compact(list);
    if (list == nullptr || list->count == 0) return rresult_set_macro("varnames", " ", 1);
    std::string text;
    for (int i = 0; i < list->count; ++i) {
        const int v = list->items[i];
        if (v < 1 || v > cur_K) continue;
        if (!text.empty()) text += ' ';
        text += cur_tables.nam + static_cast<size_t>(v - 1) * DSA_NAME_SIZE;
    }
    if (rresult_set_macro("varnames", text.c_str(), static_cast<int>(text.size())) != 0)
        return error(909);
    return 0;
}

// The standard parse has no collecting compile, so the command reads its
// one clause itself: an optional "=", the expression, and nothing after it.
int expr_query_cmd(int) {
    // The equals sign may be left out.
    Tokenizer *tok = &cmd_tok;
    char *rest = tok_rest(tok);
    while (*rest == ' ') ++rest;
    if (*rest == '=' && rest[1] != '=') ++rest;
    tok_init(tok, rest);
    while (*rest == ' ') ++rest;
    if (*rest == 0) return err_required("expression");
    ExprProgram *prog = static_cast<ExprProgram *>(std::malloc(sizeof(ExprProgram)));
    if (prog == nullptr) return error(909);
    expr_prog_clear(prog);
    int rc = expr_compile_collect(tok, prog, EXPR_NUM_OR_STR, false, false, nullptr, 0);
    if (rc == 0) {
        // Nothing may follow the expression: no if, in or options.
        const char *after = tok_rest(tok);
        while (*after == ' ') ++after;
        auto word = [after](const char *w) {
            const size_t n = std::strlen(w);
            return std::strncmp(after, w, n) == 0 && (after[n] == ' ' || after[n] == 0);
        };
        if (word("if") || word("in"))
            rc = err_not_allowed(after[1] == 'f' ? "if" : "in");
        else if (*after == ',')
            rc = err_not_allowed("options");
        else if (*after != 0)
            rc = error(198);
    }
    if (rc == 0) {
        rresult_clear();
        rc = expr_query_varnames(prog->varlist);
        const char *type = "unknown";
        switch (prog->result_type) {
        case EXPR_RESULT_NUMERIC: type = "numeric"; break;
        case EXPR_RESULT_STRING: type = "string"; break;
        case EXPR_RESULT_MATRIX: type = "matrix"; break;
        default: break;
        }
        if (rc == 0) rc = rresult_set_macro("type", type, static_cast<int>(std::strlen(type)));
    }
    exprvarlist_free(prog->varlist);
    prog->varlist = nullptr;
    expr_prog_destroy(prog);
    std::free(prog);
    return rc;
}
