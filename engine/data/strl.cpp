// strL values: objects, references, shared records and their accounting.
// See strl.h.
#include "engine/data/strl.h"

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/system/memory.h"

GSO *gso_empty = nullptr;
Dsaigso *igso_empty = nullptr;
uint32_t strl_n_blobs = 0;
uint32_t strl_n_igso = 0;
uint32_t strl_n_gso = 0;
uint32_t strl_bytes = 0;

namespace {

DsaStore *strl_stores[STRL_MAX_STORES];
int strl_store_count = 0;
int strl_free_slot = 0;     // lowest free slot, -1 when none

Dsablob *blob_code(int code) { return reinterpret_cast<Dsablob *>(static_cast<uintptr_t>(code)); }

uint32_t gso_size(const GSO *g) { return g ? GSO_HEADER_BYTES + static_cast<uint32_t>(g->storlen) : 0; }

Dsaigso *igso_new() {
    Dsaigso *r = static_cast<Dsaigso *>(mem_alloc(sizeof(Dsaigso)));
    if (!r) return nullptr;
    *r = Dsaigso{nullptr, 0, 0, 0, GSO_TEXT, 0, 0};
    strl_n_igso++;
    return r;
}

// A new reference to igso_empty linked right after the head.
Dsablob *blob_new(Dsablob *head) {
    Dsablob *b = static_cast<Dsablob *>(mem_alloc(sizeof(Dsablob)));
    if (!b) return nullptr;
    b->igso = igso_empty;
    igso_empty->linkcnt++;
    b->prev = head;
    b->next = head->next;
    if (head->next) head->next->prev = b;
    head->next = b;
    strl_n_blobs++;
    return b;
}

// b drops its record; the record goes when nothing refers to it.
void blob_drop_record(Dsablob *b) {
    Dsaigso *r = b->igso;
    b->igso = nullptr;
    if (r) {
        r->linkcnt--;
        dsaigso_release(r);
    }
}

bool ensure_init() { return igso_empty || strl_init() == 0; }

void paragraph(std::initializer_list<const char *> texts) {
    out_tagl("{p 4 4 2}\n");
    for (const char *t : texts) out_tagl(t);
    out_tagl("{p_end}\n");
}

}  // namespace

// The maker's support page named in the 9377 message ("" = no link).
const char *strl_support_url = "";

GSO *gso_new(int type, int storlen, const void *src) {
    if (type > GSO_TEXT || type == 128) type = GSO_BINARY;
    if (storlen < 0) storlen = 0;
    if (type == GSO_TEXT && storlen == 0) storlen = 1;
    GSO *g = static_cast<GSO *>(mem_alloc(GSO_HEADER_BYTES + static_cast<size_t>(storlen)));
    if (!g) return nullptr;
    *g = GSO{static_cast<uint8_t>(type), 0, 0, 0, storlen};
    unsigned char *d = gso_data(g);
    if (type == GSO_TEXT) {
        if (src) std::memcpy(d, src, static_cast<size_t>(storlen - 1));
        d[storlen - 1] = '\0';
    } else if (src && storlen) {
        std::memcpy(d, src, static_cast<size_t>(storlen));
    }
    return g;
}

GSO *gso_new_raw(int type, int storlen, const void *src) {
    if (storlen < 0) storlen = 0;
    GSO *g = static_cast<GSO *>(mem_alloc(GSO_HEADER_BYTES + static_cast<size_t>(storlen)));
    if (!g) return nullptr;
    *g = GSO{static_cast<uint8_t>(type), 0, 0, 0, storlen};
    if (src && storlen) std::memcpy(gso_data(g), src, static_cast<size_t>(storlen));
    return g;
}

GSO *gso_make(int type, int len, const void *src) {
    if (type == GSO_TEXT && len <= 1) return nullptr;
    GSO *g = gso_new(type, len, src);
    return g ? g : gso_code(1);
}

GSO *gso_make_raw(int type, int len, const void *src) {
    if (type == GSO_TEXT && len <= 1) return nullptr;
    GSO *g = gso_new_raw(type, len, src);
    return g ? g : gso_code(1);
}

int gso_free(GSO *g) {
    if (!g || gso_is_code(g)) return 0;
    if (g->flags & (GSO_HELD | GSO_PINNED)) return g->flags;
    std::free(g);
    return 0;
}

int gso_content_len(int type, int storlen) {
    int n = type == GSO_TEXT ? storlen - 1 : storlen;
    return n < 0 ? 0 : n;
}

int gso_storlen(int type, int length) { return type == GSO_TEXT ? length + 1 : length; }

int gso_init_empty() {
    if (gso_empty) return 0;
    GSO *g = gso_new(GSO_TEXT, 1, nullptr);
    if (!g) return 1;
    g->flags = GSO_PINNED;
    gso_empty = g;
    return 0;
}

GSO *dsaigso_gso(Dsaigso *r) { return r ? r->gso : nullptr; }

uint32_t dsaigso_release(Dsaigso *r) {
    if (!r || r->linkcnt) return r ? r->linkcnt : 0;
    if (r->gso) {
        strl_n_gso--;
        strl_bytes -= gso_size(r->gso);
        r->gso->flags &= static_cast<uint8_t>(~GSO_HELD);
        gso_free(r->gso);
    }
    std::free(r);
    strl_n_igso--;
    return 0;
}

int dsaigso_set_gso(Dsaigso *r, GSO *g) {
    if (gso_is_code(g)) return static_cast<int>(reinterpret_cast<uintptr_t>(g));
    if (r->linkcnt > 1) {
        gso_free(g);
        return 1;
    }
    uint32_t new_size = gso_size(g), old_size = gso_size(r->gso);
    if (dsa_max_memory) {
        uint32_t total = STRL_BLOB_BYTES * strl_n_blobs + dsa_seg_bytes + STRL_IGSO_BYTES * strl_n_igso +
                         strl_bytes + new_size - old_size - 40u;
        if (total > dsa_max_memory) {
            gso_free(g);
            return 1;
        }
    }
    if (g && (g->flags & GSO_PINNED)) {
        g = gso_new_raw(g->type, g->storlen, gso_data(g));
        if (!g) return 1;
    }
    if (r->gso) {
        strl_n_gso--;
        strl_bytes -= old_size;
        r->gso->flags &= static_cast<uint8_t>(~GSO_HELD);
        gso_free(r->gso);
        r->gso = nullptr;
    }
    r->GSOtype = GSO_TEXT;
    r->GSOstorlen = 0;
    if (g) {
        g->flags |= GSO_HELD;
        strl_n_gso++;
        strl_bytes += new_size;
        r->gso = g;
        r->GSOtype = g->type;
        r->GSOstorlen = g->storlen;
    }
    return 0;
}

Dsablob *strl_cell_assign(Dsablob *head, Dsablob *b, GSO *g) {
    if (gso_is_code(g)) return reinterpret_cast<Dsablob *>(g);
    if (!g) {
        if (b) blob_release(b);
        return nullptr;
    }
    if (!ensure_init()) {
        gso_free(g);
        return blob_code(1);
    }
    bool made = false;
    if (!b) {
        b = blob_new(head);
        if (!b) {
            gso_free(g);
            return blob_code(1);
        }
        made = true;
    }
    if (b->igso->linkcnt != 1) {
        Dsaigso *fresh = igso_new();
        if (!fresh) {
            if (made) blob_release(b);
            gso_free(g);
            return blob_code(1);
        }
        blob_drop_record(b);
        fresh->linkcnt = 1;
        b->igso = fresh;
    }
    int rc = dsaigso_set_gso(b->igso, g);
    if (rc) {
        if (made) blob_release(b);
        return blob_code(rc);
    }
    return b;
}

Dsablob *strl_share(Dsablob *head, Dsablob *dst, Dsablob *src) {
    if (!src || (src->igso->GSOtype == GSO_TEXT &&
                 gso_content_len(GSO_TEXT, src->igso->GSOstorlen) == 0)) {
        if (dst) blob_release(dst);
        return nullptr;
    }
    if (!dst) {
        dst = blob_new(head);
        if (!dst) return blob_code(1);
    }
    if (dst->igso != src->igso) {
        Dsaigso *r = src->igso;
        r->linkcnt++;   // first, so that a shared record is not freed on the way
        blob_drop_record(dst);
        dst->igso = r;
    }
    return dst;
}

void blob_release(Dsablob *b) {
    if (!b) return;
    b->prev->next = b->next;
    if (b->next) b->next->prev = b->prev;
    blob_drop_record(b);
    std::free(b);
    strl_n_blobs--;
}

int dsa_set_strl_gso(DsaStore *s, int v, int i, GSO *g) {
    Dsablob *b = dsa_get_strl_ref(s, v, i);
    if (!s->blobs) {
        gso_free(g);
        return g ? 1 : 0;
    }
    Dsablob *r = strl_cell_assign(s->blobs, b, g);
    uintptr_t code = reinterpret_cast<uintptr_t>(r);
    if (code >= 1 && code <= 3) return static_cast<int>(code);
    if (r != b) dsa_set_strl_ref(s, v, i, r);
    return 0;
}

int strl_share_cells(DsaStore *s, int v, int i, int w, int j) {
    if (!s->blobs) return 1;
    Dsablob *dst = dsa_get_strl_ref(s, v, i);
    Dsablob *r = strl_share(s->blobs, dst, dsa_get_strl_ref(s, w, j));
    uintptr_t code = reinterpret_cast<uintptr_t>(r);
    if (code >= 1 && code <= 3) return static_cast<int>(code);
    if (r != dst) dsa_set_strl_ref(s, v, i, r);
    return 0;
}

Dsablob *strl_list_new() {
    if (!ensure_init()) return nullptr;
    Dsablob *head = static_cast<Dsablob *>(mem_alloc(sizeof(Dsablob)));
    if (!head) return nullptr;
    head->igso = igso_empty;
    igso_empty->linkcnt++;
    head->prev = nullptr;
    head->next = nullptr;
    strl_n_blobs++;
    return head;
}

void strl_list_clear(Dsablob *head) {
    if (!head) return;
    while (head->next) blob_release(head->next);
}

void strl_list_free(Dsablob *head) {
    if (!head) return;
    strl_list_clear(head);
    blob_drop_record(head);
    std::free(head);
    strl_n_blobs--;
}

int strl_attach(DsaStore *s) {
    if (strl_free_slot < 0) return 1;
    Dsablob *head = strl_list_new();
    if (!head) return 1;
    s->blobs = head;
    strl_stores[strl_free_slot] = s;
    strl_store_count++;
    int next = -1;
    for (int k = strl_free_slot + 1; k < STRL_MAX_STORES; k++)
        if (!strl_stores[k]) {
            next = k;
            break;
        }
    strl_free_slot = next;
    return 0;
}

void strl_detach(DsaStore *s) {
    for (int k = 0; k < STRL_MAX_STORES; k++)
        if (strl_stores[k] == s) {
            strl_stores[k] = nullptr;
            strl_store_count--;
            if (strl_free_slot < 0 || k < strl_free_slot) strl_free_slot = k;
            break;
        }
    strl_list_free(s->blobs);
    s->blobs = nullptr;
}

void strl_forget(DsaStore *s) { s->blobs = nullptr; }

int strl_init() {
    // A store attached before the engine start-up ran this already.
    if (igso_empty) return gso_init_empty();
    strl_n_blobs = strl_n_igso = strl_n_gso = strl_bytes = 0;
    std::memset(strl_stores, 0, sizeof strl_stores);
    strl_store_count = 0;
    strl_free_slot = 0;
    igso_empty = igso_new();
    if (!igso_empty) return 1;
    igso_empty->linkcnt = 1;
    if (gso_init_empty() != 0) {
        std::free(igso_empty);
        igso_empty = nullptr;
        strl_n_igso = 0;
        return 1;
    }
    return 0;
}

void strl_shutdown() {
    for (DsaStore *&s : strl_stores)
        if (s) {
            DsaStore *store = s;
            dsa_shutdown(store);
            dsa_destroy(store);
            s = nullptr;
        }
    if (igso_empty) {
        std::free(igso_empty);
        igso_empty = nullptr;
        strl_n_igso--;
    }
}

int strl_storage_error(int code) {
    if (code == 0) return 0;
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    const std::initializer_list<const char *> paragraph_a = {
        "If you just issued a {bf:replace} command or any\n",
        "other command that changes {it:existing} values\n",
        "in the data, the change may be partially made.\n",
        "You need to check or to assume the worst.\n"};
    const std::initializer_list<const char *> paragraph_b = {
        "In any case, you are pushing the limits\n", "and this error is likely to reoccur.\n"};
    int rc;
    switch (code) {
    case 1:
        rc = 950;
        out_text("insufficient memory\n");
        paragraph({"Kelvo could not obtain sufficient memory either because\n",
                   "{bf:set max_memory} is set too low or because\n",
                   "the operating system said no.  Kelvo needed more memory\n",
                   "to process character strings, probably {bf:strL}s.\n"});
        paragraph(paragraph_a);
        paragraph(paragraph_b);
        break;
    case 2:
        rc = 699;
        out_text("insufficient temporary disk space\n");
        paragraph({"Kelvo ran out of disk space for storing {bf:strL}s.\n",
                   "Kelvo stores {bf:strL}s on disk when memory\n",
                   "is tight.  Perhaps your temporary folder should\n",
                   "be moved to a larger disk by your system administrator.\n"});
        paragraph(paragraph_a);
        paragraph(paragraph_b);
        break;
    case 3:
        rc = 691;
        out_text("I/O error\n");
        paragraph({"Kelvo got an I/O error from the temporary file\n", "on disk that Kelvo uses for\n",
                   "storing {bf:strL}s when memory is tight.\n"});
        paragraph(paragraph_a);
        break;
    default:
        rc = 9377;
        out_text("system failure\n");
        paragraph({"Evidently there's a bug in Kelvo because something\n",
                   "happened that should not.  Check that Kelvo is\n",
                   "up to date.  If it is not, update Kelvo.\n", "If it is, please inform Kelvo's\n",
                   "Technical Services of the problem.\n",
                   "Tell them that there is an unallocated-error code\n",
                   " in DSA having to do with {bf:strL}s\n"});
        paragraph({"To check that Kelvo is up to date, type\n",
                   "{bf:update query} at the Kelvo prompt.\n",
                   "If Kelvo is not up to date, {bf:update query} will\n",
                   "tell you how to update it.\n"});
        paragraph({"Perhaps you should do that after restarting Kelvo.\n"});
        out_tagl("{p 4 4 2}\n");
        out_tagl("To contact Technical Services, see\n");
        if (*strl_support_url) {
            char link[512];
            std::snprintf(link, sizeof link, "{browse \"%s\"}\n", strl_support_url);
            out_tagl(link);
        }
        out_tagl("{p_end}\n");
        break;
    }
    return rc;
}

void strl_vo_clear_all(Dsablob *head) {
    if (!head) return;
    for (Dsablob *b = head->next; b; b = b->next)
        if (b->igso) b->igso->gsono_var = b->igso->gsono_obs = 0;
}

namespace {

// One "label value" line of a dump.
template <typename... Args>
void dump_line(const char *fmt, Args... args) {
    char line[128];
    std::snprintf(line, sizeof line, fmt, args...);
    out_text(line);
}

}  // namespace

void gso_dump(const GSO *g) {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    dump_line("GSO     at %p\n", static_cast<const void *>(g));
    if (g && !gso_is_code(g)) {
        dump_line("  type         %d\n", g->type);
        dump_line("  style        %d\n", g->style);
        dump_line("  flags        %x\n", g->flags);
        dump_line("  unused       %d\n", g->unused);
        dump_line("  storlen      %d\n", g->storlen);
        dump_line("  size         %lld\n", static_cast<long long>(GSO_HEADER_BYTES) + g->storlen);
        dump_line("  bytes to con %d\n", GSO_HEADER_BYTES);
        if (g->type == GSO_TEXT && g->storlen < GSO_DUMP_TEXT_MAX) {
            out_text("  contents    |");
            char text[GSO_DUMP_TEXT_MAX + 1];
            size_t n = strnlen(reinterpret_cast<const char *>(gso_data(g)),
                               static_cast<size_t>(g->storlen > 0 ? g->storlen : 0));
            std::memcpy(text, gso_data(g), n);
            text[n] = '\0';
            out_text(text);
            out_text("|\n");
        } else {
            out_text("  contents     <not shown>\n");
        }
    }
    out_flush();
}

void dsablob_dump(const Dsablob *b, bool with_record) {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    dump_line("Dsablob at %p\n", static_cast<const void *>(b));
    if (b) {
        dump_line("  prev Dsablob %p\n", static_cast<const void *>(b->prev));
        dump_line("  next Dsablob %p\n", static_cast<const void *>(b->next));
        dump_line("       Dsaigso %p\n", static_cast<const void *>(b->igso));
        const Dsaigso *r = b->igso;
        if (with_record && r) {
            dump_line("Dsaigso at %p\n", static_cast<const void *>(r));
            dump_line("  GSO          %p\n", static_cast<const void *>(r->gso));
            dump_line("  Filepos      %u\n", r->Filepos);
            dump_line("  gsono_var    %d\n", r->gsono_var);
            dump_line("  gsono_obs    %d\n", r->gsono_obs);
            dump_line("  GSOtype      %d\n", r->GSOtype);
            dump_line("  GSOstorlen   %d\n", r->GSOstorlen);
            dump_line("  linkcnt      %u\n", r->linkcnt);
            gso_dump(r->gso);
        }
    }
}

void strl_list_dump(const Dsablob *head) {
    for (const Dsablob *b = head; b; b = b->next) dsablob_dump(b, false);
}

uint64_t strl_list_bytes(const Dsablob *head) {
    if (!head) return 0;
    std::unordered_set<const Dsaigso *> seen;
    uint64_t bytes = 0;
    for (const Dsablob *b = head; b; b = b->next) {
        bytes += STRL_BLOB_BYTES;
        const Dsaigso *r = b->igso;
        if (!r || r == igso_empty || !seen.insert(r).second) continue;
        bytes += STRL_IGSO_BYTES;
        if (r->gso) bytes += GSO_HEADER_BYTES + static_cast<uint64_t>(r->gso->storlen);
    }
    return bytes;
}
