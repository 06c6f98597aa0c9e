#include "engine/data/str_list.h"

#include <cstdlib>
#include <cstring>

#include "engine/data/pool.h"
#include "engine/system/memory.h"

namespace {

// Pool name of a list: the name its header block was made under.
const char *list_name(const StrList *list) { return pool_entry(list)->name; }

}  // namespace

StrList *str_list_new(const char *pool_name)
{
    auto *list = static_cast<StrList *>(
        pool_create(pool_name, POOL_STRING_LIST, 0, static_cast<int32_t>(sizeof(StrList))));
    if (list == nullptr)
        return nullptr;
    auto *slots = static_cast<char **>(pool_create(
        pool_name, POOL_STRING_LIST, 0, static_cast<int32_t>(STR_LIST_GROW * sizeof(char *))));
    if (slots == nullptr) {
        pool_free(list);
        return nullptr;
    }
    list->capacity = STR_LIST_GROW;
    list->count = 0;
    list->slots = slots;
    return list;
}

int str_list_add(StrList *list, const char *text)
{
    if (list == nullptr)
        return 950;
    if (text == nullptr)
        return 0;
    const char *name = list_name(list);
    if (list->count >= list->capacity) {
        const int cap = list->capacity + STR_LIST_GROW;
        auto *slots = static_cast<char **>(pool_create(
            name, POOL_STRING_LIST, 0, static_cast<int32_t>(cap * sizeof(char *))));
        if (slots == nullptr)
            return 950;
        std::memcpy(slots, list->slots, static_cast<size_t>(list->count) * sizeof(char *));
        pool_free(list->slots);
        list->slots = slots;
        list->capacity = cap;
    }
    const size_t len = std::strlen(text);
    if (len >= static_cast<size_t>(INT32_MAX))
        return 950;
    auto *copy = static_cast<char *>(
        pool_create_from(name, POOL_STRING_LIST, 0, text, static_cast<int32_t>(len + 1)));
    if (copy == nullptr)
        return 950;
    list->slots[list->count++] = copy;
    return 0;
}

const char *str_list_get(const StrList *list, int i)
{
    if (list == nullptr || i < 0 || i >= list->count)
        return nullptr;
    return list->slots[i];
}

int str_list_count(const StrList *list) { return list ? list->count : 0; }

void str_list_free(StrList *list)
{
    if (list == nullptr)
        return;
    for (int i = 0; i < list->count; ++i)
        pool_free(list->slots[i]);
    pool_free(list->slots);
    pool_free(list);
}

void str_list_free_all() { pool_free_type(POOL_STRING_LIST); }
