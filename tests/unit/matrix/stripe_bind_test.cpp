// Binding term lists to the terms of coefficient names: selected and
// left-out levels, base levels, the balanced test, the special factor
// _eqns, the failures, and the design matrix that _post_fvinfo posts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/post_fvinfo_cmd.h"
#include "engine/matrix/stripe_bind.h"

namespace {

MsBindStripe stripe(const std::vector<std::string> &names, const std::vector<double> &sumw = {},
                    const std::vector<std::string> &eqs = {}) {
    Stripe s;
    for (size_t i = 0; i < names.size(); ++i) s.push_back(StripeElem{i < eqs.size() ? eqs[i] : "", names[i], ""});
    MsBindStripe b;
    b.T = ms_terms_build(s);
    b.equations = stripe_equation_count(s);
    if (!sumw.empty()) {
        b.w.known = true;
        b.w.sumw = sumw;
        b.w.means.assign(sumw.size(), 0.5);
        b.w.total = 10;
    }
    return b;
}

struct Bound {
    int rc = 0;
    int balanced = -1;
    FvToc toc;
    MsBinding b;
    std::string text;
};

// Parses list against the names and binds it.
Bound bind_list(const MsBindStripe &s, const std::vector<std::string> &names, const char *list, bool need_base = false,
           bool allow_continuous = true) {
    Bound r;
    FvNameScope scope(names);
    EXPECT_EQ(fv_toc_parse(list, &r.toc), 0) << list;
    r.rc = matstripe_bind_varlist(s, r.toc, &r.b, allow_continuous, need_base, &r.balanced);
    if (r.rc == 0) r.text = ms_bind_columns_text(r.toc, r.b, need_base);
    return r;
}

const std::vector<std::string> A3 = {"1b.a", "2.a", "3.a", "x", "_cons"};
const std::vector<std::string> NAMES = {"a", "x", "_eqns"};

TEST(StripeBind, SelectedLevelsAndBase) {
    const MsBindStripe s = stripe(A3);
    struct Case {
        const char *list;
        bool need_base;
        std::vector<uint8_t> left_out;
        int base;
        const char *text;
    } cases[] = {
        {"2.a", false, {1, 0, 1}, 0, "2.a"},
        {"i.a", false, {0, 0, 0}, 0, "1b.a 2.a 3.a"},
        {"i(2 3).a", true, {1, 0, 0}, 0, "1b.a 2.a 3.a"},
        {"i(2 3).a", false, {1, 0, 0}, 0, "2.a 3.a"},
        {"ib3.a", false, {0, 0, 0}, 2, "1.a 2.a 3b.a"},
        {"ib(last).a", false, {0, 0, 0}, 2, "1.a 2.a 3b.a"},
        {"ibn.a", false, {0, 0, 0}, -1, "1.a 2.a 3.a"},
    };
    for (const Case &c : cases) {
        const Bound r = bind_list(s, NAMES, c.list, c.need_base);
        ASSERT_EQ(r.rc, 0) << c.list;
        const MsBoundFactor &f = r.b.factors[0];
        EXPECT_TRUE(f.bound) << c.list;
        EXPECT_EQ(f.levels, (std::vector<double>{1, 2, 3})) << c.list;
        EXPECT_EQ(f.left_out, c.left_out) << c.list;
        EXPECT_EQ(f.base, c.base) << c.list;
        EXPECT_EQ(r.text, c.text) << c.list;
    }
}

TEST(StripeBind, Failures) {
    const MsBindStripe s = stripe(A3);
    struct Case {
        const char *list;
        bool need_base;
        bool allow_continuous;
        int rc;
    } cases[] = {
        {"4.a", false, true, 111},      // level not in the term
        {"i.x", false, true, 111},      // not a factor term
        {"c.a#i.x", false, true, 111},  // a continuous member that is no plain term
        {"ibn.a", true, true, 198},     // a base level is required
        {"x", false, false, 198},       // plain variables refused
        {"c.x#c.x", false, false, 198}, // interactions without factors refused
        {"ib9.a", false, true, 175},    // base level not among the levels
    };
    for (const Case &c : cases) EXPECT_EQ(bind_list(s, NAMES, c.list, c.need_base, c.allow_continuous).rc, c.rc) << c.list;
}

TEST(StripeBind, InteractionMembersAndCells) {
    const std::vector<std::string> names = {"1b.a", "2.a", "x", "1b.a#c.x", "2.a#c.x", "_cons"};
    const MsBindStripe s = stripe(names, {4, 6, 10, 4, 6, 10});
    const Bound r = bind_list(s, NAMES, "a#c.x");
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.b.conts[0][0].bound);
    EXPECT_EQ(r.b.conts[0][0].value, 0.5);
    EXPECT_EQ(r.text, "1b.a#c.x 2.a#c.x");
    EXPECT_EQ(r.b.factors[0].sumw, (std::vector<double>{4, 6}));
}

TEST(StripeBind, BalancedTest) {
    // Levels without observations before the first observed one do not count.
    struct Case {
        std::vector<double> sumw;
        int balanced;
    } cases[] = {{{0, 5, 5}, 1}, {{5, 0, 5}, 0}, {{5, 5, 5}, 1}, {{5, 5, 4}, 0}, {{0, 0, 0}, 1}};
    for (const Case &c : cases) {
        std::vector<double> w = c.sumw;
        w.push_back(7), w.push_back(15);
        const Bound r = bind_list(stripe(A3, w), NAMES, "i.a");
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.balanced, c.balanced) << c.sumw[0] << " " << c.sumw[1] << " " << c.sumw[2];
    }
    // Unknown sums of weights leave the list balanced.
    EXPECT_EQ(bind_list(stripe(A3), NAMES, "i.a").balanced, 1);
}

TEST(StripeBind, SpecialFactorEqns) {
    const MsBindStripe s = stripe({"x", "_cons", "x", "_cons"}, {10, 10, 10, 10}, {"y1", "y1", "y2", "y2"});
    Bound r = bind_list(s, NAMES, "2._eqns");
    ASSERT_EQ(r.rc, 0);
    const MsBoundFactor &f = r.b.factors[0];
    EXPECT_EQ(f.levels, (std::vector<double>{1, 2}));
    EXPECT_EQ(f.means, (std::vector<double>{1, 1}));
    EXPECT_EQ(f.sumw, (std::vector<double>{10, 10}));
    EXPECT_EQ(f.left_out, (std::vector<uint8_t>{1, 0}));
    r = bind_list(s, NAMES, "i._eqns");
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.b.factors[0].whole);
    EXPECT_EQ(r.b.factors[0].left_out, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(bind_list(s, NAMES, "3._eqns").rc, 175);
    EXPECT_EQ(bind_list(s, NAMES, "iL._eqns").rc, 101);  // the time-series refusal
    EXPECT_EQ(bind_list(s, NAMES, "ibn._eqns").rc, 198);
}

TEST(StripeBind, FindLevelShared) {
    const MsBindStripe s = stripe({"1b.alpha", "2.alpha", "1b.alps", "x"});
    int t = -1, pos = -1;
    EXPECT_EQ(ms_bind_find_level(s.T, "", "alpha", false, 2, &t, &pos), MS_BIND_FOUND);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(ms_bind_find_level(s.T, "", "alpha", false, 3, &t, &pos), MS_BIND_NO_LEVEL);
    EXPECT_EQ(ms_bind_find_level(s.T, "", "alp", true, 1, &t, &pos), MS_BIND_AMBIGUOUS);
    EXPECT_EQ(ms_bind_find_level(s.T, "", "x", false, 1, &t, &pos), MS_BIND_NO_TERM);
}

// The square matrix becomes the estimation design matrix H; the user's own
// plain matrix named H is left alone.
TEST(PostFvinfo, PostsDenseCopyAsH) {
    matrix_namespace = MATNS_PLAIN;
    const std::vector<double> m = {1, 2, 3, 4}, h = {9};
    ASSERT_NE(matrix_put_dense("M", m.data(), 2, 2), nullptr);
    ASSERT_NE(matrix_put_dense("H", h.data(), 1, 1), nullptr);
    char line[] = "M";
    tok_init(&cmd_tok, line);
    EXPECT_EQ(post_fvinfo_cmd(0), 0);
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView v;
    ASSERT_NE(matrix_find("H", &v), nullptr);
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(matrix_elem(&v, 1, 0), 3);
    matrix_namespace = MATNS_PLAIN;
    ASSERT_NE(matrix_find("H", &v), nullptr);
    EXPECT_EQ(v.rows, 1);
    pool_free_type(MATNS_PLAIN);
    pool_free_type(MATNS_ESTIMATION);
}

}  // namespace
