// The radix sort of key and observation pairs gives the order of a stable
// sort by value, and tells whether keys tie, whatever the keys' spread:
// parts finished by insertion, parts spread over several digits, long runs
// of equal keys, negative keys and -0, the stored missing values above
// every number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/data/sort_radix.h"

namespace {

struct Case {
    const char *name;
    size_t n;
    std::function<double(std::mt19937_64 &, size_t)> key;
};

double uniform(std::mt19937_64 &g) { return std::uniform_real_distribution<double>(0, 1)(g); }

TEST(SortRadix, OrdersAsAStableSortByValue) {
    const double missing_dot = std::ldexp(1.0, 1023);
    const Case cases[] = {
        {"empty", 0, [](std::mt19937_64 &, size_t) { return 1.0; }},
        {"one", 1, [](std::mt19937_64 &, size_t) { return 1.0; }},
        {"short, reversed", 20, [](std::mt19937_64 &, size_t k) { return -double(k); }},
        {"uniform", 300000, [](std::mt19937_64 &g, size_t) { return uniform(g); }},
        {"all equal", 70000, [](std::mt19937_64 &, size_t) { return 2.5; }},
        {"few values", 200000,
         [](std::mt19937_64 &g, size_t) { return std::floor(uniform(g) * 7); }},
        {"runs of ties", 200000,
         [](std::mt19937_64 &g, size_t) { return std::floor(uniform(g) * 70000) / 4; }},
        {"signs and zeros", 100000,
         [](std::mt19937_64 &g, size_t k) {
             if (k % 5 == 0) return k % 2 ? -0.0 : 0.0;
             return (uniform(g) - 0.5) * std::ldexp(1.0, int(k % 40) - 20);
         }},
        {"missing values", 100000,
         [missing_dot](std::mt19937_64 &g, size_t k) {
             // . < .a < .b as stored: the code sits above the top number.
             if (k % 3 == 0) return missing_dot * (1 + double(k % 27) / 4096);
             return std::floor(uniform(g) * 1e6) - 5e5;
         }},
        {"one tie among distinct keys", 100000,
         [](std::mt19937_64 &, size_t k) { return k == 77777 ? 3.0 : double(k) * 1.5; }},
        {"one low bit differs", 50000,
         [](std::mt19937_64 &g, size_t) { return 1.0 + (uniform(g) < 0.5 ? 0x1p-52 : 0); }},
        {"one crowded part", 100000,
         [](std::mt19937_64 &g, size_t k) {
             // Beside keys of many magnitudes, 8,000 sharing their top bits.
             if (k % 12 == 0) return 1 + uniform(g) * 0x1p-10;
             return std::floor(uniform(g) * 1e6) + 2;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 g(7);
        std::vector<SortPair> e(c.n), tmp(c.n);
        for (size_t k = 0; k < c.n; ++k) e[k] = SortPair{c.key(g, k), int(k)};
        std::vector<SortPair> want = e;
        std::stable_sort(want.begin(), want.end(),
                         [](const SortPair &a, const SortPair &b) { return a.x < b.x; });
        bool want_ties = false;
        for (size_t k = 1; k < c.n; ++k) want_ties |= want[k].x == want[k - 1].x;
        // The same order when the keys are read where they lie.
        std::vector<SortPair> walked(c.n);
        const std::vector<SortPair> input = e;
        auto walk = [&](const auto &f) {
            for (const SortPair &p : input) f(p.x, p.obs);
        };
        uint64_t diff = 0;
        for (const SortPair &p : input) diff |= sort_radix_key(p.x) ^ sort_radix_key(input[0].x);
        size_t asked = 0;
        auto room = [&](size_t m) {
            asked = m;
            tmp.assign(m, SortPair{});
            return tmp.data();
        };
        EXPECT_EQ(sort_radix_walk(walk, c.n, diff, walked.data(), room),
                  want_ties ? SORT_RADIX_TIES : SORT_RADIX_DISTINCT);
        EXPECT_LE(asked, c.n);
        tmp.assign(c.n, SortPair{});
        EXPECT_EQ(sort_radix_pairs(e.data(), tmp.data(), c.n), want_ties);
        size_t wrong = 0, wrong_walked = 0;
        for (size_t k = 0; k < c.n; ++k) {
            if (e[k].obs != want[k].obs || !(e[k].x == want[k].x)) ++wrong;
            if (walked[k].obs != want[k].obs || !(walked[k].x == want[k].x)) ++wrong_walked;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(wrong_walked, 0u);
    }
}

// Without room for its largest part the sort says so instead of going on.
TEST(SortRadix, WalkWithoutRoomReportsIt) {
    std::vector<SortPair> out(5000);
    auto walk = [](const auto &f) {
        for (int k = 0; k < 5000; ++k) f(double((k * 7919) % 5000), k);
    };
    auto none = [](size_t) { return static_cast<SortPair *>(nullptr); };
    EXPECT_EQ(sort_radix_walk(walk, 5000, ~uint64_t{0} >> 40, out.data(), none),
              SORT_RADIX_NO_MEMORY);
}

// NaN compares equal to nothing, itself included: two NaN keys of the same
// bits are no tie, and they keep their order after every number.
TEST(SortRadix, NanKeysNeverTie) {
    const double nan = std::nan("");
    for (size_t n : {size_t{4}, size_t{5000}}) {
        SCOPED_TRACE(n);
        std::vector<SortPair> e(n), tmp(n);
        for (size_t k = 0; k < n; ++k) e[k] = SortPair{k % 2 ? double(n - k) : nan, int(k)};
        EXPECT_FALSE(sort_radix_pairs(e.data(), tmp.data(), n));
        for (size_t k = 0; k < n / 2; ++k) EXPECT_EQ(e[k].x, double(2 * k + 1));
        for (size_t k = n / 2; k < n; ++k) {
            EXPECT_TRUE(std::isnan(e[k].x));
            EXPECT_EQ(e[k].obs, int(2 * (k - n / 2)));
        }
    }
}

}  // namespace
