#include "engine/data/strcell_text.h"

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"

std::string strcell_text(int v, int i, int max) {
    const StorageType t = cur_tables.typ[v - 1];
    if (vartype_is_str(t)) {
        char buf[ST_STR_MAX + 1];
        dsa_get_str_n(dsa_current, v, i, buf, sizeof buf);
        std::string s = buf;
        if (static_cast<int>(s.size()) > max) s.resize(static_cast<size_t>(max));
        return s;
    }
    Dsablob *ref = nullptr;
    GSO *g = nullptr;
    dsa_get_strl_gso_or_null(&ref, &g, dsa_current, v, i);
    if (!g || gso_is_code(g)) return std::string();
    const unsigned char *d = gso_data(g);
    int32_t len = static_cast<int32_t>(g->storlen);
    if (g->type == GSO_TEXT) {
        int32_t n = 0;
        while (n < len && d[n]) ++n;
        len = n;
    }
    if (len > max) len = max;
    return std::string(reinterpret_cast<const char *>(d), static_cast<size_t>(len));
}
