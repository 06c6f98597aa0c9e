// Cells as string values, loading strL cells, strL column measures, drops
// of strL columns, history printing and the lost-store state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_history.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/strl.h"
#include "engine/expr/str_value.h"
#include "engine/matrix/stored_results.h"
#include "tests/unit/interp/output_capture.h"

namespace {

std::string text_of(const StrValue *v) {
    return std::string(reinterpret_cast<const char *>(strval_data(v)), static_cast<size_t>(strval_len(v)));
}

class StrvalTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    int str5 = 0, strl = 0, num = 0, strl2 = 0;
    void SetUp() override {
        s = dsa_create(true, false);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        str5 = add(5, "s");
        strl = add(ST_STRL, "l");
        num = add(ST_DOUBLE, "x");
        strl2 = add(ST_STRL, "m");
        ASSERT_EQ(dsa_add_obs(s, 4, true), 0);
    }
    void TearDown() override { dsa_destroy(s); }
    int add(StorageType t, const char *name) {
        EXPECT_EQ(dsa_add_var(s, t, name), 0);
        return static_cast<int>(s->K);
    }
    // Takes a getter's value, checks no error, returns the text and frees it.
    static std::string take(StrValue *v, int err) {
        EXPECT_EQ(err, 0);
        std::string t = text_of(v);
        strtemp_free(v);
        return t;
    }
    std::string cell(int v, int i, int n = -1) {
        int err = 0;
        return take(n < 0 ? dsa_get_strval(s, v, i, &err) : dsa_get_strval_n(s, v, i, n, &err), err);
    }
};

TEST_F(StrvalTest, GettersByType) {
    dsa_set_str(s, str5, 1, "abcde");
    dsa_set_str(s, str5, 2, "ab");
    std::string big(3000, 'q');
    ASSERT_EQ(dsa_set_string_bytes(s, strl, 1, GSO_TEXT, 3001, big.c_str()), 0);
    dsa_set_num(s, num, 1, 7);

    EXPECT_EQ(cell(str5, 1), "abcde");   // full width, no NUL in the cell
    EXPECT_EQ(cell(str5, 2), "ab");
    EXPECT_EQ(cell(str5, 1, 3), "abc");
    EXPECT_EQ(cell(strl, 1), big);       // beyond the short form
    EXPECT_EQ(cell(strl, 1, 10), std::string(10, 'q'));
    EXPECT_EQ(cell(strl, 2), "");        // empty cell
    EXPECT_EQ(cell(num, 1), "");

    int err = 0;
    EXPECT_EQ(take(dsa_get_strl_strval(s, str5, 1, &err), err), "");
    EXPECT_EQ(take(dsa_get_str_strval(s, strl, 1, &err), err), "");
    EXPECT_EQ(take(dsa_get_str_strval(s, str5, 1, &err), err), "abcde");
    EXPECT_EQ(take(dsa_get_strl_strval_n(s, strl, 1, 2, &err), err), "qq");
    EXPECT_EQ(take(dsa_get_str_prefix(s, str5, 1, 2, &err), err), "ab");
    dsa_set_str(s, str5, 4, "\xC3\xA9t\xC3\xA9");   // two-byte letters count once
    EXPECT_EQ(take(dsa_get_str_prefix(s, str5, 4, 2, &err), err), "\xC3\xA9t");

    StrValue *out = nullptr;
    EXPECT_EQ(dsa_strl_strval_n(&out, dsa_get_strl_ref(s, strl, 1), 4), 0);
    EXPECT_EQ(text_of(out), "qqqq");
    strtemp_free(out);
    EXPECT_EQ(dsa_strl_strval_n(&out, nullptr, 4), 0);
    EXPECT_EQ(strval_len(out), 0);
    strtemp_free(out);
}

TEST_F(StrvalTest, PutConsumesCopyDoesNot) {
    // str#: cut at the width.
    EXPECT_EQ(dsa_put_strval(s, str5, 1, strtemp_from_text(STRVAL_KIND_TEXT, 8, "1234567")), 0);
    EXPECT_EQ(cell(str5, 1), "12345");
    // strL from a short form and from an object the cell takes over.
    EXPECT_EQ(dsa_put_strval(s, strl, 1, strtemp_from_text(STRVAL_KIND_TEXT, 4, "abc")), 0);
    EXPECT_EQ(cell(strl, 1), "abc");
    std::string big(2500, 'z');
    StrValue *obj = strtemp_from_text(STRVAL_KIND_TEXT, 2501, big.c_str());
    ASSERT_FALSE(strval_is_short(obj));
    EXPECT_EQ(dsa_put_strl_strval(s, strl, 2, obj), 0);
    EXPECT_EQ(dsa_get_strl_ref(s, strl, 2)->igso->gso, reinterpret_cast<GSO *>(obj));
    EXPECT_EQ(cell(strl, 2), big);
    // Copy leaves the value with its owner.
    StrValue *keep = strtemp_from_text(STRVAL_KIND_TEXT, 6, "kept!");
    EXPECT_EQ(dsa_copy_strval(s, strl, 3, keep), 0);
    EXPECT_EQ(dsa_copy_strval(s, str5, 3, keep), 0);
    EXPECT_EQ(text_of(keep), "kept!");
    EXPECT_EQ(cell(strl, 3), "kept!");
    EXPECT_EQ(cell(str5, 3), "kept!");
    strtemp_free(keep);
    // An empty value empties the cell; binary values keep their bytes.
    EXPECT_EQ(dsa_put_strval(s, strl, 1, strtemp_empty()), 0);
    EXPECT_EQ(dsa_get_strl_ref(s, strl, 1), nullptr);
    const char bin[] = {'a', '\0', 'b'};
    EXPECT_EQ(dsa_put_strval(s, strl, 4, strtemp_from_bytes(STRVAL_KIND_BINARY, 3, bin)), 0);
    EXPECT_EQ(cell(strl, 4), std::string(bin, 3));
    // Numeric cells only free the value.
    EXPECT_EQ(dsa_put_strval(s, num, 1, strtemp_from_text(STRVAL_KIND_TEXT, 2, "x")), 0);
}

TEST_F(StrvalTest, SharingAndMeasures) {
    ASSERT_EQ(dsa_set_string_bytes(s, strl, 1, GSO_TEXT, 6, "hello"), 0);
    ASSERT_EQ(dsa_set_string_bytes(s, strl, 2, GSO_TEXT, 4, "abc"), 0);
    EXPECT_EQ(dsa_share_strl(s, strl, 3, strl, 1), 0);
    EXPECT_EQ(dsa_share_strl(s, strl2, 1, strl, 1), 0);
    EXPECT_EQ(dsa_share_strl(s, str5, 1, strl, 1), 1);   // not strL: nothing
    EXPECT_EQ(dsa_get_strl_ref(s, strl, 1)->igso->linkcnt, 3u);

    EXPECT_EQ(dsa_strl_maxlen(s, nullptr, strl, 0), 5);
    EXPECT_EQ(dsa_strl_maxlen(s, nullptr, strl, 2), 5);
    // 4 cells of 8 bytes, 3 references, 2 value records with their values.
    EXPECT_EQ(dsa_strl_memsize(s, strl), 4u * 8 + 3 * 12 + 2 * 28 + (8 + 6) + (8 + 4));
    EXPECT_EQ(dsa_get_strl_ref(s, strl, 3)->igso->gsono_obs, 1);

    // Writing a shared cell copies it; the others keep the old value.
    ASSERT_EQ(dsa_set_string_bytes(s, strl, 3, GSO_TEXT, 4, "new"), 0);
    EXPECT_EQ(cell(strl, 1), "hello");
    EXPECT_EQ(cell(strl2, 1), "hello");
    EXPECT_EQ(cell(strl, 3), "new");
}

TEST_F(StrvalTest, LoadingCellsHoldFileReferences) {
    s->typ[strl2 - 1] = ST_STRL_LOADING;
    dsa_set_strl_pos(s, strl2, 1, 123456);
    EXPECT_EQ(dsa_get_strl_pos(s, strl2, 1), 123456);
    EXPECT_EQ(dsa_get_strl_pos(s, strl, 1), 0);
    struct Case {
        int release, v;
        int64_t o, v_back, o_back;
    } cases[] = {
        {117, 7, 99999, 7, 99999},
        {118, 40000, (int64_t{1} << 40) + 5, 40000, (int64_t{1} << 40) + 5},
        {116, 3, 4, 0, 0},
    };
    for (const Case &c : cases) {
        dsa_set_strl_vo(s, strl2, 2, c.v, c.o, c.release);
        int v_out = -1;
        int64_t o_out = -1;
        dsa_get_strl_vo(s, strl2, 2, &v_out, &o_out, c.release);
        EXPECT_EQ(v_out, c.v_back) << c.release;
        EXPECT_EQ(o_out, c.o_back) << c.release;
    }
    // The loaded value replaces the reference.
    EXPECT_EQ(dsa_put_loading_strl(s, strl2, 2, strtemp_from_text(STRVAL_KIND_TEXT, 5, "load")), 0);
    Dsablob *ref;
    GSO *g;
    dsa_get_strl_gso_or_null(&ref, &g, s, strl2, 2);
    s->typ[strl2 - 1] = ST_STRL;
    EXPECT_EQ(cell(strl2, 2), "load");
    dsa_set_strl_ref(s, strl2, 1, nullptr);
}

TEST_F(StrvalTest, DroppingStrlColumnsReleasesOnlyTheirValues) {
    uint32_t blobs0 = strl_n_blobs;
    for (int i = 1; i <= 4; i++) {
        std::string t = "v" + std::to_string(i);
        ASSERT_EQ(dsa_set_string_bytes(s, strl, i, GSO_TEXT, 3, t.c_str()), 0);
        ASSERT_EQ(dsa_set_string_bytes(s, strl2, i, GSO_TEXT, 3, t.c_str()), 0);
    }
    dsa_swap_obs(s, 1, 2);   // row 0 now holds copies of references
    EXPECT_EQ(strl_n_blobs, blobs0 + 8);
    ASSERT_EQ(dsa_drop_var(s, strl, false), 0);
    EXPECT_EQ(s->K, 3u);
    EXPECT_EQ(s->K_strL, 1u);
    EXPECT_EQ(strl_n_blobs, blobs0 + 4);
    int m = 3;
    EXPECT_EQ(cell(m, 1), "v2");
    EXPECT_EQ(cell(m, 4), "v4");
    EXPECT_EQ(dsa_get_strl_ref(s, m, 0), nullptr);
    // Masked drop of the rest but x: the strL values all go.
    unsigned char mask[3] = {1, 0, 1};
    ASSERT_EQ(dsa_drop_vars_masked(s, mask, false), 0);
    EXPECT_EQ(s->K, 1u);
    EXPECT_EQ(s->K_strL, 0u);
    EXPECT_EQ(strl_n_blobs, blobs0);
}

TEST_F(StrvalTest, DroppingMarkedObservationsReleasesTheirStrl) {
    uint32_t blobs0 = strl_n_blobs;
    int mark = add(ST_BYTE, "mark");
    for (int i = 1; i <= 4; i++) {
        std::string t = "r" + std::to_string(i);
        ASSERT_EQ(dsa_set_string_bytes(s, strl, i, GSO_TEXT, 3, t.c_str()), 0);
        dsa_set_byte(s, mark, i, i % 2);   // rows 1 and 3 go
    }
    ASSERT_EQ(dsa_share_strl(s, strl2, 2, strl, 1), 0);   // shares a value that goes
    dsa_drop_obs_marked(s, mark);
    EXPECT_EQ(dsa_N(s), 2);
    EXPECT_EQ(cell(strl, 1), "r2");
    EXPECT_EQ(cell(strl, 2), "r4");
    EXPECT_EQ(cell(strl2, 1), "r1");
    EXPECT_EQ(strl_n_blobs, blobs0 + 3);
}

TEST_F(StrvalTest, HistoryPrintsSummaryAndRing) {
    dsa_hist_reset(s);
    s->n_repart_wider_s = 2;
    s->n_repart_longer_s = 3;
    dsa_hist_add(s, 3, 9);
    output_capture::Capture cap;
    EXPECT_EQ(dsa_hist_print(s, true, true), 0);
    EXPECT_EQ(cap.text(),
              "\n  history, summary:\n"
              "    success repart (wider, longer, total) = 2  3  5\n"
              "    fail    repart (wider, longer, total) = 0  0  0\n"
              "    success adjS   (incr,  decr,   total) = 0  0  0\n"
              "    fail    adjS   (incr,  decr,   total) = 0  0  0\n"
              "\n  history, detail:\n"
              "    1. hist_on 0 (S=" + std::to_string(s->S) + " _No_=5 w=" + std::to_string(s->lwidth) +
                  " l=" + std::to_string(s->lrec) + ")\n"
              "    2. init 0 (S=" + std::to_string(s->S) + " _No_=5 w=" + std::to_string(s->lwidth) +
                  " l=" + std::to_string(s->lrec) + ")\n"
              "    3. other3 9 (S=" + std::to_string(s->S) + " _No_=5 w=" + std::to_string(s->lwidth) +
                  " l=" + std::to_string(s->lrec) + ")");
    EXPECT_EQ(rresult_find("repart_longer_s"), RESULT_SCALAR);
    // After 250 events the ring holds the newest 200, oldest first.
    dsa_hist_reset(s);
    for (int k = 0; k < 248; k++) dsa_hist_add(s, DSA_EV_DROP, k);
    output_capture::Capture cap2;
    dsa_hist_print(s, true, false);
    const auto &lines = cap2.lines();
    ASSERT_GE(lines.size(), 200u);
    EXPECT_EQ(lines[lines.size() - 200].rfind("    51. drop 48 ", 0), 0u) << lines[lines.size() - 200];
}

TEST_F(StrvalTest, DumpsAndMarks) {
    ASSERT_EQ(dsa_set_string_bytes(s, strl, 1, GSO_TEXT, 3, "hi"), 0);
    Dsablob *b = dsa_get_strl_ref(s, strl, 1);
    b->igso->gsono_var = 2;
    b->igso->gsono_obs = 1;
    strl_vo_clear_all(s->blobs);
    EXPECT_EQ(b->igso->gsono_var, 0);
    EXPECT_EQ(b->igso->gsono_obs, 0);
    output_capture::Capture cap;
    dsablob_dump(b, true);
    std::string out = cap.text();
    for (const char *part : {"Dsablob at ", "  linkcnt      1\n", "  type         130\n",
                             "  size         11\n", "  contents    |hi|"})
        EXPECT_NE(out.find(part), std::string::npos) << part;
    std::string big(50, 'b');
    GSO *g = gso_new(GSO_TEXT, 51, big.c_str());
    output_capture::Capture cap2;
    gso_dump(g);
    EXPECT_NE(cap2.text().find("  contents     <not shown>"), std::string::npos);
    gso_free(g);
}

TEST_F(StrvalTest, LostStoreRefusesEveryChange) {
    ASSERT_EQ(cur_K, 4);
    EXPECT_EQ(dsa_lost_track(s, 3), DSA_RC_LOST);
    EXPECT_EQ(cur_K, 0);
    EXPECT_EQ(cur_N, 0);
    EXPECT_EQ(dsa_add_var(s, ST_BYTE, "y"), DSA_RC_LOST);
    EXPECT_EQ(dsa_add_obs(s, 1, true), DSA_RC_LOST);
    EXPECT_EQ(dsa_drop_var(s, 1, false), DSA_RC_LOST);
    dsa_keep_obs(s, 1);
    EXPECT_EQ(s->No, 5u);
    EXPECT_EQ(dsa_add_scratch_var(s, true), nullptr);
    dsa_make_current(nullptr);
    dsa_make_current(s);
    EXPECT_EQ(cur_K, 0);
    // Its memory can be given back, but it never runs again.
    dsa_shutdown(s);
    EXPECT_EQ(s->state, DSA_LOST);
    EXPECT_EQ(dsa_restart(s), 9621);
}

TEST_F(StrvalTest, ScratchVariableBeyondMaxvar) {
    dsa_current->K_max = 4;
    dsa_publish(s);
    ScratchVarTicket *t = dsa_add_scratch_var(s, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->var, 5);
    EXPECT_EQ(s->typ[4], ST_BYTE);
    EXPECT_EQ(s->K_max, 5);
    dsa_drop_scratch_var(s, t);
    EXPECT_EQ(s->K, 4u);
    EXPECT_EQ(s->K_max, 4);
}

}  // namespace
