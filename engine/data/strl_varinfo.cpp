#include "engine/data/strl_varinfo.h"

#include <algorithm>
#include <cstdlib>

#include "engine/data/dsa_store.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/memory.h"

namespace {

// Room for room entries and the arrays asked for; NULL when memory is short.
StrlVarInfo *varinfo_alloc(int room, bool with_handles, bool with_stores)
{
    const size_t n = static_cast<size_t>(std::max(room, 0));
    auto *info = static_cast<StrlVarInfo *>(mem_alloc(sizeof(StrlVarInfo)));
    if (info == nullptr)
        return nullptr;
    *info = StrlVarInfo{0, nullptr, nullptr, nullptr};
    info->vars = static_cast<int16_t *>(mem_alloc(n * sizeof(int16_t)));
    if (with_handles)
        info->handles = static_cast<uint32_t *>(mem_alloc(n * sizeof(uint32_t)));
    if (with_stores)
        info->stores = static_cast<void **>(mem_alloc(n * sizeof(void *)));
    if (info->vars == nullptr || (with_handles && info->handles == nullptr) ||
        (with_stores && info->stores == nullptr)) {
        strl_varinfo_free(info);
        return nullptr;
    }
    return info;
}

// The values of every strL variable live in the dataset store; there are no
// per-variable handles, so a handle is 0.
void varinfo_push(StrlVarInfo *info, int var)
{
    const int i = info->count++;
    info->vars[i] = static_cast<int16_t>(var);
    if (info->handles)
        info->handles[i] = 0;
    if (info->stores)
        info->stores[i] = dsa_current;
}

}  // namespace

StrlVarInfo *strl_varinfo_new(bool with_handles, bool with_stores)
{
    const DsaStore *ds = dsa_current;
    const int listed = cmd_parse.vl_vr ? cmd_parse.nvars : 0;
    const int strls = ds ? static_cast<int>(ds->K_strL) : 0;
    const int room = std::min(listed, strls);
    StrlVarInfo *info = varinfo_alloc(room, with_handles, with_stores);
    if (info == nullptr || ds == nullptr)
        return info;
    for (int i = 0; i < listed && info->count < room; ++i) {
        const int v = cmd_parse.vl_vr[i];
        if (v >= 1 && static_cast<uint32_t>(v) <= ds->K && ds->typ[v - 1] == ST_STRL)
            varinfo_push(info, v);
    }
    return info;
}

StrlVarInfo *strl_varinfo_range(StorageType code, int first, int last, bool with_handles,
                                bool with_stores)
{
    const DsaStore *ds = dsa_current;
    const int k = ds ? static_cast<int>(ds->K) : 0;
    first = std::max(first, 1);
    last = std::min(last, k);
    int room = 0;
    if (code == ST_STRL) {
        room = ds ? static_cast<int>(ds->K_strL) : 0;
    } else {
        for (int v = first; v <= last; ++v)
            if (ds->typ[v - 1] == ST_STRL_LOADING)
                ++room;
    }
    StrlVarInfo *info = varinfo_alloc(room, with_handles, with_stores);
    if (info == nullptr)
        return nullptr;
    for (int v = first; v <= last && info->count < room; ++v)
        if (ds->typ[v - 1] == code)
            varinfo_push(info, v);
    return info;
}

void strl_varinfo_free(StrlVarInfo *info)
{
    if (info == nullptr)
        return;
    std::free(info->vars);
    std::free(info->handles);
    std::free(info->stores);
    std::free(info);
}
