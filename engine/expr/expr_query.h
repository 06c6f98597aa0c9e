// The list of variables an expression refers to, and the expr_query_cmd
// command that reports it.
//
// An `ExprVarList` collects 1-based variable numbers in the order the
// compiler meets them (repeats allowed) while it is attached to a program's
// `varlist` (expr_compile_collect). Before it grows the list is compacted
// (sorted, de-duplicated), so many references to few variables stay small.
//
// expr_query_cmd compiles one expression without running it and posts
// r(type) ("numeric", "string", "matrix") and r(varnames) (the names in
// dataset order, or a single blank).
//
// Needs: the compiler, the tokenizer of the command line, the dataset's
// name table, the r() store.
#pragma once

struct ExprVarList {
    int capacity;  // entries allocated in items
    int count;     // entries in use
    int *items;
};

// NULL when memory is refused.
ExprVarList *exprvarlist_new();
// 0, or 1 when list is NULL or memory is refused.
int exprvarlist_add(ExprVarList *list, int varno);
void exprvarlist_compact(ExprVarList *list);
void exprvarlist_reset(ExprVarList *list, bool free_items);
void exprvarlist_free(ExprVarList *list);

// Posts r(varnames); 0 or 909.
int expr_query_varnames(ExprVarList *list);
// The command (dispatcher handler).
int expr_query_cmd(int mode);
