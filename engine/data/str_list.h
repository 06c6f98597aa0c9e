// StrList: a growable list of strings held in the named-object pool, so
// that the pool frees every list of a kind at once.
//
// Needs: the named-object pool (pool.h).
#pragma once

constexpr int STR_LIST_POOL_KIND = 57;
constexpr int STR_LIST_GROW = 16;
struct StrList {
    int capacity;
    int count;
    char **slots;
};
// NULL when memory is short.
StrList *str_list_new(const char *pool_name);
// 0 (also for a NULL text, nothing added), 950 for a NULL list or no memory.
int str_list_add(StrList *list, const char *text);
const char *str_list_get(const StrList *list, int i);
int str_list_count(const StrList *list);
void str_list_free(StrList *list);
void str_list_free_all();
