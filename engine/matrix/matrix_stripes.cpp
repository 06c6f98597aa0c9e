#include "engine/matrix/matrix_stripes.h"

#include <cstring>

#include "engine/data/pool.h"
#include "engine/matrix/matrix_store.h"

namespace {

constexpr int16_t STRIPE_TAG1 = 15;

void *find(const char *name, int kind) { return kind > 0 ? pool_find(name, kind) : nullptr; }

}  // namespace

int stripe_get(const char *name, int kind, Stripe *out) {
    out->clear();
    void *p = find(name, kind);
    if (p == nullptr) return 1;
    const PoolObject *o = pool_entry(p);
    const char *b = static_cast<const char *>(p);
    const char *end = b + o->used;
    const bool prefixed = o->tag2 == STRIPE_TAG2_PREFIXED;
    for (int i = 0; i < o->user && b < end; ++i) {
        StripeElem e;
        e.eq = b;
        b += e.eq.size() + 1;
        if (b >= end) break;
        e.name = b;
        b += e.name.size() + 1;
        if (prefixed && b < end) {
            e.prefix = b;
            b += e.prefix.size() + 1;
        }
        out->push_back(std::move(e));
    }
    return 0;
}

int stripe_put(const char *name, int kind, const Stripe &s) {
    if (kind <= 0) return 0;
    bool prefixed = false;
    for (const StripeElem &e : s) prefixed = prefixed || !e.prefix.empty();
    std::string bytes;
    for (const StripeElem &e : s) {
        bytes.append(e.eq).push_back('\0');
        bytes.append(e.name).push_back('\0');
        if (prefixed) bytes.append(e.prefix).push_back('\0');
    }
    if (bytes.empty()) bytes.push_back('\0');
    void *p = pool_replace(name, kind, static_cast<int32_t>(s.size()), STRIPE_TAG1,
                           prefixed ? STRIPE_TAG2_PREFIXED : -1, static_cast<int32_t>(bytes.size()));
    if (p == nullptr) return 950;
    std::memcpy(p, bytes.data(), bytes.size());
    PoolObject *o = pool_entry(p);
    o->used = static_cast<int32_t>(bytes.size());
    o->user = static_cast<int32_t>(s.size());
    return 0;
}

void stripe_drop(const char *name, int kind) {
    if (void *p = find(name, kind)) pool_free(p);
}

void stripe_move(const char *dst, int dst_kind, const char *src, int src_kind) {
    if (dst_kind == src_kind && std::strcmp(dst, src) == 0) return;
    stripe_drop(dst, dst_kind);
    void *p = find(src, src_kind);
    if (p == nullptr || dst_kind <= 0) return;
    pool_rename(p, dst);
    if (dst_kind != src_kind) pool_set_type(p, dst_kind);
}

int stripe_copy(const char *dst, int dst_kind, const char *src, int src_kind) {
    Stripe s;
    if (stripe_get(src, src_kind, &s) != 0) {
        stripe_drop(dst, dst_kind);
        return 0;
    }
    return stripe_put(dst, dst_kind, s);
}

Stripe stripe_default(const char *prefix, int n) {
    Stripe s(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)].name = prefix + std::to_string(i + 1);
    return s;
}

int matrix_default_stripes(const char *name, int matrix_kind) {
    const int saved = matrix_namespace;
    matrix_namespace = matrix_kind;
    MatrixView v;
    matrix_find(name, &v);
    matrix_namespace = saved;
    if (int rc = stripe_put(name, matrix_rowstripe_type(matrix_kind), stripe_default("r", v.rows)))
        return rc;
    return stripe_put(name, matrix_colstripe_type(matrix_kind), stripe_default("c", v.cols));
}

bool stripe_has_eqnames(const Stripe &s) {
    for (const StripeElem &e : s)
        if (!e.eq.empty()) return true;
    return false;
}

void stripe_elem_parts(const StripeElem &e, std::string *eq, std::string *op, std::string *name) {
    *eq = e.eq;
    // The operator part ends at the last dot outside an interaction's
    // later members: "L2.x" splits as L2 / x, "1.a#2.b" keeps the whole
    // text as the name (interactions are listed as written).
    const size_t hash = e.name.find('#');
    const std::string head = hash == std::string::npos ? e.name : e.name.substr(0, hash);
    const size_t dot = head.rfind('.');
    if (hash == std::string::npos && dot != std::string::npos && dot > 0) {
        *op = e.name.substr(0, dot);
        *name = e.name.substr(dot + 1);
    } else {
        op->clear();
        *name = e.name;
    }
}

std::string stripe_elem_text(const StripeElem &e, bool with_eq) {
    if (with_eq && !e.eq.empty()) return e.eq + ":" + e.name;
    return e.name;
}

bool stripe_elem_equal(const StripeElem &a, const StripeElem &b) {
    return a.eq == b.eq && a.name == b.name;
}

int stripe_equation_count(const Stripe &s) {
    if (s.empty()) return 0;
    int n = 1;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i].eq != s[i - 1].eq) ++n;
    return n;
}
