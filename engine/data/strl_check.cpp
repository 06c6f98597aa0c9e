#include "engine/data/strl_check.h"

#include <cstdio>
#include <unordered_map>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/strl.h"
#include "engine/interp/errors.h"

namespace {

int broken(const char *what) { return err_line(what, STRL_CHECK_FAILED); }

int record_check(const Dsaigso *r) {
    if (!r) return broken("strL reference without a value record");
    if (r->linkcnt == 0) return broken("strL value record with no links still referenced");
    if (!r->gso || gso_is_code(r->gso)) return broken("strL value record without a value");
    if ((r->gso->type != GSO_TEXT && r->gso->type != GSO_BINARY) || r->gso->storlen < 0)
        return broken("strL value object damaged");
    return 0;
}

std::string address(const void *p) {
    char b[32];
    std::snprintf(b, sizeof b, "%p", p);
    return b;
}

}  // namespace

int strl_list_check(const Dsablob *head) {
    if (!head) return broken("strL list has no head");
    if (head->prev) return broken("strL list head has a predecessor");
    // Every reference of every store is counted, so a longer walk loops.
    const uint64_t limit = static_cast<uint64_t>(strl_n_blobs) + 1;
    uint64_t steps = 0;
    std::unordered_map<const Dsaigso *, uint32_t> refs;
    for (const Dsablob *b = head; b->next; b = b->next) {
        if (++steps > limit) return broken("strL list loops");
        if (b->next->prev != b) return broken("strL list links disagree");
        if (int rc = record_check(b->next->igso)) return rc;
        refs[b->next->igso]++;
    }
    // A record with fewer links than references would be freed while in use.
    for (const auto &[r, n] : refs)
        if (r->linkcnt < n) return broken("strL value record has fewer links than references");
    return 0;
}

int strl_cell_check(const DsaStore *s, int v, int i) {
    const Dsablob *ref = dsa_get_strl_ref(s, v, i);
    if (!ref) return broken("strL cell without a reference");
    const uint64_t limit = static_cast<uint64_t>(strl_n_blobs) + 1;
    uint64_t steps = 0;
    const Dsablob *b = s->blobs;
    while (b && b != ref && ++steps <= limit) b = b->next;
    if (b != ref) return broken("strL cell reference is not on its store's list");
    return record_check(ref->igso);
}

std::string strl_cell_chain_text(const DsaStore *s, int v, int i) {
    const Dsablob *ref = dsa_get_strl_ref(s, v, i);
    std::string t = "Dsablob " + address(ref);
    if (!ref) return t;
    const Dsaigso *r = ref->igso;
    t += " -> Dsaigso " + address(r);
    if (!r) return t;
    t += " (linkcnt " + std::to_string(r->linkcnt) + ") -> GSO " + address(r->gso);
    return t;
}
