// The strL consistency checks find broken lists and records and accept
// sound ones; a looped list ends the walk.
#include "engine/data/strl_check.h"

#include <gtest/gtest.h>

#include "engine/data/strl.h"

namespace {

struct Chain {
    GSO gso{GSO_TEXT, 0, 0, 0, 4};
    Dsaigso rec{&gso, 0, 0, 0, GSO_TEXT, 4, 2};
    Dsablob head{nullptr, nullptr, nullptr};
    Dsablob a{&rec, nullptr, nullptr};
    Dsablob b{&rec, nullptr, nullptr};
    uint32_t saved_blobs = strl_n_blobs;

    Chain() {
        head.next = &a;
        a.prev = &head;
        a.next = &b;
        b.prev = &a;
        strl_n_blobs = 3;
    }
    ~Chain() { strl_n_blobs = saved_blobs; }
};

TEST(StrlCheck, SoundListPasses) {
    Chain c;
    EXPECT_EQ(strl_list_check(&c.head), 0);
    c.a.next = nullptr;  // a list of one
    EXPECT_EQ(strl_list_check(&c.head), 0);
}

TEST(StrlCheck, DamageIsFound) {
    struct Case {
        const char *what;
        void (*damage)(Chain &);
    } cases[] = {
        {"back link", [](Chain &c) { c.b.prev = &c.head; }},
        {"loop", [](Chain &c) { c.b.next = &c.a; c.a.prev = &c.b; }},
        {"no record", [](Chain &c) { c.b.igso = nullptr; }},
        {"fewer links than references", [](Chain &c) { c.rec.linkcnt = 1; }},
        {"no links", [](Chain &c) { c.rec.linkcnt = 0; }},
        {"value is a failure code", [](Chain &c) { c.rec.gso = gso_code(1); }},
        {"value type", [](Chain &c) { c.gso.type = 7; }},
        {"head with a predecessor", [](Chain &c) { c.head.prev = &c.b; }},
    };
    for (const Case &k : cases) {
        Chain c;
        k.damage(c);
        EXPECT_EQ(strl_list_check(&c.head), STRL_CHECK_FAILED) << k.what;
    }
    EXPECT_EQ(strl_list_check(nullptr), STRL_CHECK_FAILED);
}

}  // namespace
