// Dataset files: save then load keeps every storage type, missing code,
// label, format and the sort order; a failed replace keeps the old file;
// damaged files are refused with their codes and leave memory empty.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dta_descriptors.h"
#include "engine/data/dta_format.h"
#include "engine/data/merge_engine.h"
#include "engine/data/dta_stream.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/save_cmd.h"
#include "engine/data/strl.h"
#include "engine/data/use_cmd.h"
#include "engine/data/vlab_edit.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

double mv(int k) { return MissingValue::of_double(k); }   // 0 ".", 1 ".a" .. 26 ".z"

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

int files_in(const std::string &dir)
{
    int n = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' || std::strlen(e->d_name) > 2) {
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
            }
        closedir(d);
    }
    return n;
}

class DtaTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    std::string dir, path;
    void SetUp() override
    {
        pool_free_all();
        s = dsa_create(true, false);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        char tmpl[] = "/tmp/dtatestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/d.dta";
        dfile_fail_after_bytes = -1;
    }
    void TearDown() override
    {
        dfile_fail_after_bytes = -1;
        dsa_destroy(s);
        dsa_current = nullptr;
        pool_free_all();
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cleanup";
    }
    int add(StorageType t, const char *name, const char *fmt = "%9.0g")
    {
        EXPECT_EQ(dsa_add_var(s, t, name, fmt), 0);
        return static_cast<int>(s->K);
    }
    int save(int release, bool replace = false)
    {
        SaveOptions o{};
        o.replace = replace;
        o.label = 1;
        o.release = static_cast<uint8_t>(release);
        return save_dataset_path(path.c_str(), &o);
    }
    int load() { return dta_load_path(path.c_str(), 1, 1); }
    // Numbers of every type with all missing codes, strings, strLs (one
    // shared), labels and a sort order.
    void build()
    {
        int b = add(ST_BYTE, "b", "%8.0g"), i = add(ST_INT, "i");
        add(ST_LONG, "l");
        add(ST_FLOAT, "f", "%9.2f");
        int d = add(ST_DOUBLE, "d", "%10.3e");
        int st = add(5, "s", "%5s"), sl = add(ST_STRL, "L", "%9s");
        ASSERT_EQ(dsa_add_obs(s, 30, true), 0);
        const double vals[] = {1, -100, 100000, 0.5, 1.0 / 3};
        for (int r = 1; r <= 30; ++r) {
            for (int v = b; v <= d; ++v) {
                double x = r <= 27 ? mv(r - 1) : vals[v - 1] * r;
                dsa_set_num(s, v, r, x);
            }
            dsa_set_str(s, st, r, r % 2 ? "abcde" : "");
        }
        const char big[] = "a long text that is well past the short-string limit";
        ASSERT_EQ(dsa_set_strl_bytes(s, sl, 1, GSO_TEXT, sizeof big, big), 0);
        ASSERT_EQ(strl_share_cells(s, sl, 5, sl, 1), 0);
        const unsigned char bin[] = {0, 1, 2, 255};
        ASSERT_EQ(dsa_set_strl_bytes(s, sl, 3, GSO_BINARY, 4, bin), 0);
        var_label_set(d, "the double", nullptr);
        ValueLabel *vl = vlab_alloc("yn", 0, 0);
        vl = vlab_insert(vl, 0, 0, "no");
        vl = vlab_insert(vl, 1, 1, "yes");
        ASSERT_NE(vl, nullptr);
        std::snprintf(dsa_var_vlabel(s, b), DSA_LBL_SIZE, "yn");
        s->srt[0] = static_cast<int16_t>(i);
        s->srt[1] = static_cast<int16_t>(b);
        s->srt[2] = 0;
        std::snprintf(dataset_label, sizeof dataset_label, "test data");
    }
};

// Bytes of earlier names, formats and string values left in the tables and
// cells after their terminators never reach the file.
TEST_F(DtaTest, EarlierBytesDoNotReachTheFile)
{
    int v = add(20, "a_rather_long_name", "%20s");
    ASSERT_EQ(dsa_add_obs(s, 1, true), 0);
    dsa_set_str(s, v, 1, "a long secret value");
    dsa_set_str(s, v, 1, "x");
    std::snprintf(dsa_var_name(s, v), 3, "nm");
    std::snprintf(dsa_var_format(s, v), 5, "%%3s");
    ASSERT_EQ(save(118), 0);
    const std::string bytes = slurp(path);
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    EXPECT_EQ(bytes.find("long_name"), std::string::npos);
    EXPECT_EQ(bytes.find("%20s"), std::string::npos);
}

TEST_F(DtaTest, RoundTripKeepsEverythingInEachRelease)
{
    for (int release : {118, 117, 116}) {
        SCOPED_TRACE(release);
        dataset_clear(true);
        build();
        std::vector<double> before;
        for (int r = 1; r <= 30; ++r)
            for (int v = 1; v <= 5; ++v) before.push_back(dsa_get_num(s, v, r));
        output_capture::Capture cap;
        ASSERT_EQ(save(release, true), 0);
        EXPECT_NE(cap.text().find("file " + path + " saved"), std::string::npos);
        EXPECT_EQ(ds_changed, 0);
        dataset_clear(true);
        ASSERT_EQ(load(), 0);
        DsaStore *c = dsa_current;
        ASSERT_EQ(cur_K, 7);
        ASSERT_EQ(cur_N, 30);
        const StorageType types[] = {ST_BYTE, ST_INT, ST_LONG, ST_FLOAT, ST_DOUBLE, 5, ST_STRL};
        for (int v = 1; v <= 7; ++v) EXPECT_EQ(c->typ[v - 1], types[v - 1]);
        size_t k = 0;
        for (int r = 1; r <= 30; ++r)
            for (int v = 1; v <= 5; ++v, ++k) {
                double x = dsa_get_num(c, v, r);
                EXPECT_EQ(std::memcmp(&x, &before[k], sizeof x), 0) << "var " << v << " obs " << r;
            }
        char buf[64];
        EXPECT_STREQ(dsa_get_str(c, 6, 1, buf), "abcde");
        EXPECT_STREQ(dsa_get_str(c, 6, 2, buf), "");
        GSO *g1, *g5, *g3, *g2;
        Dsablob *r1, *r5, *r3, *r2;
        dsa_get_strl_gso(&r1, &g1, c, 7, 1);
        dsa_get_strl_gso(&r5, &g5, c, 7, 5);
        dsa_get_strl_gso(&r3, &g3, c, 7, 3);
        dsa_get_strl_gso(&r2, &g2, c, 7, 2);
        EXPECT_STREQ(reinterpret_cast<const char *>(gso_data(g1)),
                     "a long text that is well past the short-string limit");
        EXPECT_EQ(r1->igso, r5->igso);   // still one shared value
        EXPECT_EQ(g3->type, GSO_BINARY);
        ASSERT_EQ(g3->storlen, 4);
        EXPECT_EQ(gso_data(g3)[3], 255);
        EXPECT_EQ(gso_content_len(g2->type, g2->storlen), 0);
        EXPECT_STREQ(dsa_var_format(c, 4), "%9.2f");
        EXPECT_STREQ(dsa_var_format(c, 5), "%10.3e");
        EXPECT_STREQ(dsa_var_vlabel(c, 1), "yn");
        char lab[VARLABEL_SIZE];
        EXPECT_STREQ(var_label_get(5, lab), "the double");
        ValueLabel *vl = vlab_find("yn");
        ASSERT_NE(vl, nullptr);
        EXPECT_EQ(vlab_value_text(vl, 1, buf, -1, sizeof buf), 1);
        EXPECT_STREQ(buf, "yes");
        EXPECT_EQ(c->srt[0], 2);
        EXPECT_EQ(c->srt[1], 1);
        EXPECT_EQ(c->srt[2], 0);
        EXPECT_STREQ(dataset_label, "test data");
        EXPECT_STREQ(macro_value("S_FN"), path.c_str());
        EXPECT_EQ(ds_changed, 0);
    }
}

TEST_F(DtaTest, HiddenSampleMarkerIsLeftOutUnlessAll)
{
    add(ST_BYTE, "(e)");
    add(ST_INT, "x");
    ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
    dsa_set_num(s, 2, 2, 42);
    output_capture::Capture cap;
    ASSERT_EQ(save(118), 0);
    EXPECT_STREQ(dsa_var_name(s, 2), "(e)");   // moved to the end, still in memory
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(cur_K, 1);
    EXPECT_EQ(dsa_get_num(dsa_current, 1, 2), 42);
    add(ST_BYTE, "(e)");
    SaveOptions o{};
    o.replace = 1;
    o.all = 1;
    o.label = 1;
    ASSERT_EQ(save_dataset_path(path.c_str(), &o), 0);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(cur_K, 2);
}

TEST_F(DtaTest, ExistingFileNeedsReplace)
{
    build();
    output_capture::Capture cap;
    ASSERT_EQ(save(118), 0);
    EXPECT_EQ(save(118), 602);
    EXPECT_NE(cap.text().find("already exists"), std::string::npos);
    EXPECT_EQ(save(118, true), 0);
}

TEST_F(DtaTest, FailedReplaceKeepsTheOldFile)
{
    build();
    output_capture::Capture cap;
    ASSERT_EQ(save(118), 0);
    std::string old = slurp(path);
    ASSERT_FALSE(old.empty());
    dsa_set_num(s, 2, 28, 77);
    for (int64_t after : {int64_t{0}, int64_t{100}, int64_t{2000}}) {
        dfile_fail_after_bytes = after;
        EXPECT_EQ(save(118, true), 693) << after;
        dfile_fail_after_bytes = -1;
        EXPECT_TRUE(slurp(path) == old);
        EXPECT_EQ(files_in(dir), 1);   // no temporary file left behind
    }
    EXPECT_NE(cap.text().find("I/O error writing .dta file"), std::string::npos);
    // A Break while the rows are written is a failure like any other.
    const int saved_poll = pollrate_coarse;
    pollrate_coarse = 1;
    out_break = 1;
    EXPECT_EQ(save(118, true), 1);
    out_break = 0;
    pollrate_coarse = saved_poll;
    EXPECT_TRUE(slurp(path) == old);
    EXPECT_EQ(files_in(dir), 1);
}

TEST_F(DtaTest, DamagedFilesAreRefusedAndLeaveMemoryEmpty)
{
    build();
    {
        output_capture::Capture cap;
        ASSERT_EQ(save(118), 0);
    }
    const std::string good = slurp(path);
    auto with = [&](size_t at, const std::string &bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    size_t vl_at = good.find("<lbl>");
    size_t strls_at = good.find("<strls>");
    std::string shifted_map = good;
    shifted_map[good.find("<map>") + 5 + 8 * 9] += 1;
    ASSERT_NE(vl_at, std::string::npos);
    struct Case {
        const char *what;
        std::string bytes;
        int rc;
        const char *message;
    } cases[] = {
        {"not a dataset", "hello world, this is text", 610, "not Kelvo format"},
        {"too modern", with(28, "119"), 610, ".dta too modern"},
        {"bad release", with(28, "11x"), 688, "invalid header"},
        {"negative K", with(70, std::string("\xff\xff", 2)), 688, "invalid header"},
        {"huge N", with(79, std::string("\xd0\xff\xff\x7f\0\0\0\0", 8)), 612, "ended before"},
        {"N past the largest count", with(79, std::string("\xff\xff\xff\x7f\0\0\0\0", 8)), 1001, nullptr},
        {"N above 2^32", with(79, std::string("\0\0\0\0\1\0\0\0", 8)), 1001, "too many observations"},
        {"truncated", good.substr(0, good.size() - 40), 612, nullptr},
        {"map disagrees with data", shifted_map, 612, "<data>"},
        {"map entry past any position", with(good.find("<map>") + 5 + 8 * 2 + 7, "\xff"), 909, "file too big"},
        {"map entry past 4 GiB", with(good.find("<map>") + 5 + 8 * 3 + 4, "\x01"), 612, "<varnames>"},
        {"negative label length", with(vl_at + 5, std::string("\0\0\0\x80", 4)), 688, nullptr},
        {"label length past the file", with(vl_at + 5, std::string("\0\0\0\x7f", 4)), 612, nullptr},
        {"label table inconsistent", with(vl_at + 5 + 4 + 132, std::string("\xff\0\0\0", 4)), 688, nullptr},
        {"strL length past the file", with(strls_at + 7 + 3 + 4 + 8 + 1, std::string("\0\0\0\x7f", 4)), 612, nullptr},
        {"negative strL length", with(strls_at + 7 + 3 + 4 + 8 + 1, std::string("\0\0\0\x80", 4)), 688, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        spit(path, c.bytes);
        dataset_clear(true);
        build();
        output_capture::Capture cap;
        EXPECT_EQ(load(), c.rc);
        if (c.message) {
            EXPECT_NE(cap.text().find(c.message), std::string::npos) << cap.text();
        }
        EXPECT_EQ(cur_K, 0);
        EXPECT_EQ(cur_N, 0);
        EXPECT_EQ(vlab_find("yn"), nullptr);
        EXPECT_EQ(macro_value("S_FN"), nullptr);
    }
}

TEST_F(DtaTest, ForwardStrlReferenceIsCorrupt)
{
    build();
    {
        output_capture::Capture cap;
        ASSERT_EQ(save(117), 0);
    }
    std::string b = slurp(path);
    // Observation 1's strL cell: point it at observation 2 (a later one).
    size_t row1 = b.find("<data>") + 6;
    size_t cell = row1 + 1 + 2 + 4 + 4 + 8 + 5;
    b.replace(cell, 8, std::string("\7\0\0\0\2\0\0\0", 8));
    spit(path, b);
    output_capture::Capture cap;
    EXPECT_EQ(load(), 688);
    EXPECT_NE(cap.text().find("that had not yet been defined."), std::string::npos) << cap.text();
    EXPECT_EQ(cur_K, 0);
}

TEST_F(DtaTest, MissingFileAndChangedData)
{
    build();
    ds_changed = 3;
    output_capture::Capture cap;
    EXPECT_EQ(dta_load_path(path.c_str(), 0, 1), 4);
    EXPECT_EQ(cur_K, 7);   // untouched
    EXPECT_EQ(dta_load_path(path.c_str(), 1, 1), 601);
    EXPECT_NE(cap.text().find("not found"), std::string::npos);
    EXPECT_EQ(cur_K, 7);   // a file that cannot be opened leaves the data
}

void rev(std::string &b, size_t at, int n)
{
    std::reverse(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + n);
}

// A release-117 file of (byte, int, double, strL) turned into its MSF twin.
std::string to_msf_117(std::string b, int K, int N)
{
    b.replace(b.find("LSF"), 3, "MSF");
    rev(b, b.find("<K>") + 3, 2);
    rev(b, b.find("<N>") + 3, 4);
    for (int e = 0; e < 14; ++e) rev(b, b.find("<map>") + 5 + 8 * e, 8);
    for (int k = 0; k < K; ++k) rev(b, b.find("<variable_types>") + 16 + 2 * k, 2);
    for (int k = 0; k <= K; ++k) rev(b, b.find("<sortlist>") + 10 + 2 * k, 2);
    size_t row = b.find("<data>") + 6;
    for (int i = 0; i < N; ++i, row += 1 + 2 + 8 + 8) {
        rev(b, row + 1, 2);
        rev(b, row + 3, 8);
        rev(b, row + 11, 4);
        rev(b, row + 15, 4);
    }
    for (size_t at = b.find("GSO", b.find("<strls>")); at != std::string::npos && at < b.find("</strls>");
         at = b.find("GSO", at + 3)) {
        rev(b, at + 3, 4);
        rev(b, at + 7, 4);
        uint32_t len = static_cast<unsigned char>(b[at + 12]) | static_cast<unsigned char>(b[at + 13]) << 8;
        rev(b, at + 12, 4);
        at += 16 + len - 3;
    }
    return b;
}

TEST_F(DtaTest, MsfFileLoadsLikeItsLsfTwin)
{
    add(ST_BYTE, "b");
    add(ST_INT, "i");
    add(ST_DOUBLE, "d");
    add(ST_STRL, "L");
    ASSERT_EQ(dsa_add_obs(s, 3, true), 0);
    for (int r = 1; r <= 3; ++r) {
        dsa_set_num(s, 1, r, r == 2 ? mv(3) : -r);
        dsa_set_num(s, 2, r, 1000 * r);
        dsa_set_num(s, 3, r, 1.0 / (r + 6));
    }
    ASSERT_EQ(dsa_set_strl_bytes(s, 4, 1, GSO_TEXT, 6, "hello"), 0);
    ASSERT_EQ(strl_share_cells(s, 4, 3, 4, 1), 0);
    s->srt[0] = 2;
    s->srt[1] = 0;
    output_capture::Capture cap;
    ASSERT_EQ(save(117), 0);
    spit(path, to_msf_117(slurp(path), 4, 3));
    dataset_clear(true);
    ASSERT_EQ(load(), 0) << cap.text();
    DsaStore *c = dsa_current;
    for (int r = 1; r <= 3; ++r) {
        double x = dsa_get_num(c, 1, r), want = r == 2 ? mv(3) : -r;
        EXPECT_EQ(std::memcmp(&x, &want, sizeof x), 0);
        EXPECT_EQ(dsa_get_num(c, 2, r), 1000 * r);
        EXPECT_EQ(dsa_get_num(c, 3, r), 1.0 / (r + 6));
    }
    char buf[64];
    EXPECT_STREQ(dsa_get_str(c, 4, 1, buf), "hello");
    EXPECT_STREQ(dsa_get_str(c, 4, 2, buf), "");
    EXPECT_STREQ(dsa_get_str(c, 4, 3, buf), "hello");
    EXPECT_EQ(c->srt[0], 2);
}

// Appending the MSF twin gives what appending the file itself gives.
TEST_F(DtaTest, MsfFileAppendsLikeItsLsfTwin)
{
    add(ST_BYTE, "b");
    add(ST_INT, "i");
    add(ST_DOUBLE, "d");
    add(ST_STRL, "L");
    ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
    for (int r = 1; r <= 2; ++r) {
        dsa_set_num(s, 1, r, r == 2 ? mv(3) : -r);
        dsa_set_num(s, 2, r, 1000 * r);
        dsa_set_num(s, 3, r, 1.0 / (r + 6));
    }
    ASSERT_EQ(dsa_set_strl_bytes(s, 4, 2, GSO_TEXT, 6, "hello"), 0);
    output_capture::Capture cap;
    ASSERT_EQ(save(117), 0);
    const std::string lsf = slurp(path);
    for (int order = 0; order < 2; ++order) {
        spit(path, order ? to_msf_117(lsf, 4, 2) : lsf);
        // The master: one observation of b alone; i, d and L come in new.
        dataset_clear(true);
        add(ST_BYTE, "b");
        ASSERT_EQ(dsa_add_obs(dsa_current, 1, true), 0);
        dsa_set_num(dsa_current, 1, 1, 9);
        MergeContext c;
        c.path = path;
        int rc = merge_engine(c);
        if (!rc) rc = append_rows(c);
        if (!rc) rc = merge_complete(c);
        ASSERT_EQ(merge_cleanup(c, rc), 0) << cap.text();
        DsaStore *m = dsa_current;
        ASSERT_EQ(cur_K, 4);
        ASSERT_EQ(cur_N, 3);
        EXPECT_EQ(dsa_get_num(m, 1, 1), 9);
        EXPECT_GE(dsa_get_num(m, 2, 1), MissingValue::DOUBLE_DOT);
        for (int r = 1; r <= 2; ++r) {
            double x = dsa_get_num(m, 1, r + 1), want = r == 2 ? mv(3) : -r;
            EXPECT_EQ(std::memcmp(&x, &want, sizeof x), 0) << order;
            EXPECT_EQ(dsa_get_num(m, 2, r + 1), 1000 * r) << order;
            EXPECT_EQ(dsa_get_num(m, 3, r + 1), 1.0 / (r + 6)) << order;
        }
        char buf[64];
        EXPECT_STREQ(dsa_get_str(m, 4, 2, buf), "") << order;
        EXPECT_STREQ(dsa_get_str(m, 4, 3, buf), "hello") << order;
    }
}

TEST_F(DtaTest, ScanRecordsTheDescriptorSections)
{
    build();
    output_capture::Capture cap;
    ASSERT_EQ(save(118), 0);
    const std::string b = slurp(path);
    int rc;
    DataFile *f = dfile_open(path.c_str(), DFILE_READ, DFILE_BUF_DTA, 1, &rc);
    ASSERT_NE(f, nullptr);
    DtaHeader h{};
    DtaSectionIndex idx{};
    EXPECT_EQ(dta_scan_sections(f, &h, &idx), 0);
    const char *tags[] = {"<variable_types>", "<varnames>", "<sortlist>", "<formats>",
                          "<value_label_names>", "<variable_labels>", "<characteristics>"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(idx.start[i + 1], static_cast<int64_t>(b.find(tags[i]))) << tags[i];
        EXPECT_EQ(idx.body[i + 1], idx.start[i + 1] + static_cast<int64_t>(std::strlen(tags[i])));
    }
    EXPECT_EQ(h.K, 7);
    EXPECT_EQ(h.N, 30);
    EXPECT_EQ(dfile_close(f), 0);
}

TEST_F(DtaTest, OlderReleasesRefuseWhatTheyCannotHold)
{
    struct Case {
        const char *what;
        int release;
        std::function<void()> setup;
        int rc;
        const char *message;
    } cases[] = {
        {"long dataset label", 117,
         [] { std::memset(dataset_label, 'x', 81); dataset_label[81] = '\0'; }, 459,
         "dataset label too long to be saved in old Kelvo format"},
        {"long dataset label kept in 118", 118,
         [] { std::memset(dataset_label, 'x', 81); dataset_label[81] = '\0'; }, 0, nullptr},
        {"long variable name", 117,
         [this] { std::memset(dsa_var_name(s, 1), 'v', 40); dsa_var_name(s, 1)[40] = '\0'; }, 459,
         "too long for old .dta format"},
        {"name with a full stop", 116,
         [this] { std::snprintf(dsa_var_name(s, 1), DSA_NAME_SIZE, "a.b"); }, 459,
         "does not meet the restrictions of"},
        {"release 119", 119, [] {}, 198, "cannot write .dta format 119 files"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dataset_clear(true);
        add(ST_DOUBLE, "x");
        ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
        c.setup();
        output_capture::Capture cap;
        EXPECT_EQ(save(c.release, true), c.rc);
        if (c.message) {
            EXPECT_NE(cap.text().find(c.message), std::string::npos) << cap.text();
        }
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.rc == 0);
        std::remove(path.c_str());
    }
}

TEST_F(DtaTest, PostedRowsExtendAFile)
{
    add(ST_INT, "n");
    ASSERT_EQ(dsa_add_obs(s, 10, true), 0);
    for (int r = 1; r <= 10; ++r) dsa_set_num(s, 1, r, r);
    output_capture::Capture cap;
    ASSERT_EQ(save(118), 0);
    int rc;
    DataFile *f = dfile_open_existing(path.c_str(), DFILE_WRITE, DFILE_BUF_POST, 1, &rc);
    ASSERT_NE(f, nullptr);
    DtaHeader h{};
    dta_header_reset(&h);
    ASSERT_EQ(dta_hdr_replace_N(f, &h, 5), 0);
    for (int16_t r = 11; r <= 15; ++r) {
        unsigned char b[2] = {static_cast<unsigned char>(r), 0};
        ASSERT_EQ(dta_write_bytes(f, b, 2), 0);
    }
    ASSERT_EQ(dta_write_tail(f, &h), 0);
    ASSERT_EQ(dfile_close(f), 0);
    std::string b = slurp(path);
    EXPECT_EQ(static_cast<unsigned char>(b[79]), 15);
    dataset_clear(true);
    ASSERT_EQ(load(), 0) << cap.text();
    ASSERT_EQ(cur_N, 15);
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(dsa_get_num(dsa_current, 1, r), r);
    EXPECT_EQ(dta_hdr_replace_N(nullptr, &h, 0), 9);
}

TEST_F(DtaTest, Release115RoundTripAndBinaryHeaders)
{
    add(ST_BYTE, "b");
    add(ST_DOUBLE, "d", "%10.2f");
    add(8, "s", "%300s");
    ASSERT_EQ(dsa_add_obs(s, 3, true), 0);
    for (int r = 1; r <= 3; ++r) {
        dsa_set_num(s, 1, r, r == 3 ? mv(5) : r);
        dsa_set_num(s, 2, r, r * 1.25);
        dsa_set_str(s, 3, r, "text");
    }
    ValueLabel *vl = vlab_insert(vlab_alloc("lb", 0, 0), 0, 1, "one");
    ASSERT_NE(vl, nullptr);
    std::snprintf(dsa_var_vlabel(s, 1), DSA_LBL_SIZE, "lb");
    var_label_set(2, "dee", nullptr);
    std::memset(dataset_label, 'x', 90);
    dataset_label[90] = '\0';
    output_capture::Capture cap;
    ASSERT_EQ(save(115), 0) << cap.text();
    const std::string file = slurp(path);
    EXPECT_EQ(static_cast<unsigned char>(file[0]), 115);
    for (int release : {115, 114}) {
        SCOPED_TRACE(release);
        std::string b = file;
        b[0] = static_cast<char>(release);
        spit(path, b);
        dataset_clear(true);
        ASSERT_EQ(load(), 0) << cap.text();
        DsaStore *c = dsa_current;
        ASSERT_EQ(cur_K, 3);
        ASSERT_EQ(cur_N, 3);
        double x = dsa_get_num(c, 1, 3), want = mv(5);
        EXPECT_EQ(std::memcmp(&x, &want, sizeof x), 0);
        EXPECT_EQ(dsa_get_num(c, 2, 2), 2.5);
        char buf[64];
        EXPECT_STREQ(dsa_get_str(c, 3, 1, buf), "text");
        EXPECT_STREQ(dsa_var_format(c, 3), "%244s");
        EXPECT_EQ(std::strlen(dataset_label), 80u);
        ASSERT_NE(vlab_find("lb"), nullptr);
        EXPECT_STREQ(var_label_get(2, buf), "dee");
    }
    struct Bad {
        unsigned char first;
        int rc;
        const char *message;
    } bad[] = {{109, 610, "not Kelvo format"}, {119, 610, "from more recent version of Kelvo"}, {0, 610, "not Kelvo format"}};
    for (const Bad &c : bad) {
        std::string b = file;
        b[0] = static_cast<char>(c.first);
        spit(path, b);
        EXPECT_EQ(load(), c.rc);
        EXPECT_NE(cap.text().find(c.message), std::string::npos);
        EXPECT_EQ(cur_K, 0);
    }
    std::string b = file;
    b[108] = 'x';   // the timestamp must end with a NUL
    spit(path, b);
    EXPECT_EQ(load(), 610);
    dataset_clear(true);
    add(300, "wide");
    EXPECT_EQ(save(115, true), 459);
    EXPECT_NE(cap.text().find("data cannot be saved in old format"), std::string::npos);
}

TEST_F(DtaTest, NolabelLoadsNoValueLabels)
{
    build();
    output_capture::Capture cap;
    ASSERT_EQ(save(118), 0);
    dataset_clear(true);
    ASSERT_EQ(dta_load_path(path.c_str(), 1, 0), 0);
    EXPECT_EQ(vlab_find("yn"), nullptr);
    EXPECT_STREQ(dsa_var_vlabel(dsa_current, 1), "yn");   // the name stays attached
}

// A release-105 file built by hand: a short header, a name with a full
// stop, the old missing double in a sort key, and the oldest value labels.
TEST_F(DtaTest, Release105RenamesAndOldMissing)
{
    auto field = [](const std::string &text, size_t width) {
        std::string f = text;
        f.resize(width, '\0');
        return f;
    };
    auto i16 = [](int v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; };
    std::string b;
    b += std::string("\x69\x02\x01\x00", 4) + i16(2) + std::string("\x02\x00\x00\x00", 4);
    b += field("tiny", 32) + field("01 Jan 1990 10:00", 18);
    b += "dd";
    b += field("a.b", 9) + field("a_b", 9);
    b += i16(1) + i16(0) + i16(0);                                  // sorted by a.b
    b += field("%9.0g", 12) + field("%9.0g", 12);
    b += field("yn", 9) + field("", 9);
    b += std::string(2 * 32, '\0');
    b += "\x01" + i16(21) + field("_dta", 9) + field("src", 9) + std::string("ab\0", 3);
    b += "\x02" + i16(21) + field("_dta", 9) + field("skip", 9) + std::string("no\0", 3);
    b += std::string(3, '\0');                                      // characteristics end
    double v1 = 2.5, old_missing = 0x1p333, v3 = 7;
    auto dbl = [](double x) { return std::string(reinterpret_cast<const char *>(&x), 8); };
    b += dbl(v1) + dbl(v3) + dbl(old_missing) + dbl(v3);
    b += i16(2) + field("yn", 10) + i16(1) + i16(0) + field("yes", 8) + field("no", 8);
    spit(path, b);
    output_capture::Capture cap;
    ASSERT_EQ(load(), 0) << cap.text();
    DsaStore *c = dsa_current;
    EXPECT_STREQ(dsa_var_name(c, 1), "a1b");
    EXPECT_NE(cap.text().find("Warning:  renamed a.b to a1b"), std::string::npos) << cap.text();
    EXPECT_EQ(c->typ[0], ST_DOUBLE);
    EXPECT_EQ(dsa_get_num(c, 1, 1), 2.5);
    double x = dsa_get_num(c, 1, 2), dot = MissingValue::DOUBLE_DOT;
    EXPECT_EQ(std::memcmp(&x, &dot, sizeof x), 0);
    EXPECT_NE(cap.text().find("old-format data was sorted by a1b"), std::string::npos);
    EXPECT_EQ(c->srt[0], 0);
    char buf[16];
    ValueLabel *vl = vlab_find("yn");
    ASSERT_NE(vl, nullptr);
    EXPECT_EQ(vlab_value_text(vl, 0, buf, -1, sizeof buf), 1);
    EXPECT_STREQ(buf, "no");
    EXPECT_STREQ(char_get("_dta", "src"), "ab");
    EXPECT_EQ(char_get("_dta", "skip"), nullptr);
    // A 16-bit length with its top bit set is a negative one.
    const size_t at = b.find(std::string("\x01\x15\x00_dta", 7));
    ASSERT_NE(at, std::string::npos);
    b[at + 2] = static_cast<char>(0x80);
    spit(path, b);
    EXPECT_EQ(load(), 688);
    EXPECT_NE(cap.text().find("characteristics too short"), std::string::npos);
}

TEST_F(DtaTest, Release102HeaderWithoutByteOrder)
{
    auto field = [](const std::string &text, size_t width) {
        std::string f = text;
        f.resize(width, '\0');
        return f;
    };
    std::string b;
    b += std::string("\x66\x00\x01\x00\x01\x00\x03\x00", 8);       // 102, K 1, N 3
    b += field("first", 32);
    b += "i";
    b += field("n", 9) + std::string(4, '\0') + field("%8.0g", 7) + field("", 9) + field("", 32);
    b += std::string("\x05\x00\xff\x7f\xfe\xff", 6);                // 5, legacy missing, -2
    spit(path, b);
    output_capture::Capture cap;
    ASSERT_EQ(load(), 0) << cap.text();
    ASSERT_EQ(cur_N, 3);
    EXPECT_EQ(dsa_current->typ[0], ST_INT);
    EXPECT_EQ(dsa_get_num(dsa_current, 1, 1), 5);
    EXPECT_TRUE(MissingValue::is_missing(dsa_get_num(dsa_current, 1, 2)));
    EXPECT_EQ(dsa_get_num(dsa_current, 1, 3), -2);
    EXPECT_STREQ(dsa_var_format(dsa_current, 1), "%8.0g");
}

// A release-110 file built by hand: letter type codes, 12-byte formats and
// legacy numeric types that become the current ones after loading.
TEST_F(DtaTest, Release110LettersAndLegacyTypes)
{
    auto field = [](const std::string &text, size_t width) {
        std::string f = text;
        f.resize(width, '\0');
        return f;
    };
    std::string b;
    b += std::string("\x6e\x02\x01\x00", 4);                 // 110, LSF, dataset
    b += std::string("\x03\x00", 2);                            // K 3
    b += std::string("\x02\x00\x00\x00", 4);                    // N 2
    b += field("old data", 81) + field("01 Jan 2000 10:00", 18);
    b += std::string("d") + "b" + std::string(1, static_cast<char>(127 + 4));   // double, byte, str4
    b += field("x", 33) + field("y", 33) + field("s", 33);
    b += std::string(8, '\0');                                     // sort list
    b += field("%9.0g", 12) + field("%8.0g", 12) + field("%4s", 12);
    b += std::string(3 * 33, '\0') + std::string(3 * 81, '\0');
    b += std::string(5, '\0');                                     // no characteristics
    double one = 1.5, legacy_missing = 0x1p1023;
    std::string row1(reinterpret_cast<const char *>(&one), 8);
    row1 += std::string("\x7f", 1) + "abcd";                         // legacy byte missing is 127
    std::string row2(reinterpret_cast<const char *>(&legacy_missing), 8);
    row2 += std::string("\x05", 1) + std::string("ab\0\0", 4);
    b += row1 + row2;
    spit(path, b);
    output_capture::Capture cap;
    ASSERT_EQ(load(), 0) << cap.text();
    DsaStore *c = dsa_current;
    ASSERT_EQ(cur_K, 3);
    EXPECT_EQ(c->typ[0], ST_DOUBLE);
    EXPECT_EQ(c->typ[1], ST_BYTE);
    EXPECT_EQ(c->typ[2], 4);
    EXPECT_EQ(dsa_get_num(c, 1, 1), 1.5);
    EXPECT_TRUE(MissingValue::is_missing(dsa_get_num(c, 1, 2)));
    EXPECT_TRUE(MissingValue::is_missing(dsa_get_num(c, 2, 1)));
    EXPECT_EQ(dsa_get_num(c, 2, 2), 5);
    char buf[16];
    EXPECT_STREQ(dsa_get_str(c, 3, 2, buf), "ab");
    EXPECT_STREQ(dataset_label, "old data");
    EXPECT_NE(cap.text().find("(old data)"), std::string::npos);
    // A letter that is no type code.
    b[109 + 1] = 'q';
    spit(path, b);
    EXPECT_EQ(load(), 610);
    EXPECT_NE(cap.text().find("1 invalid storage-type code."), std::string::npos) << cap.text();
    EXPECT_NE(cap.text().find("other than code 0."), std::string::npos) << cap.text();
}

// Characteristics and notes of the dataset and of variables come back from
// every release written.
TEST_F(DtaTest, CharacteristicsAndNotesSurviveEachRelease)
{
    const std::string longtext(3000, 'c');
    for (int release : {118, 117, 115}) {
        SCOPED_TRACE(release);
        dataset_clear(true);
        add(ST_BYTE, "x");
        add(ST_DOUBLE, "weight");
        ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
        ASSERT_EQ(char_set("_dta", "note0", "2"), 0);
        ASSERT_EQ(char_set("_dta", "note1", "first note"), 0);
        ASSERT_EQ(char_set("_dta", "note2", "second note"), 0);
        ASSERT_EQ(char_set("weight", "unit", "kg"), 0);
        ASSERT_EQ(char_set("weight", "note0", "1"), 0);
        ASSERT_EQ(char_set("weight", "note1", "weighed twice"), 0);
        ASSERT_EQ(char_set("x", "long", longtext.c_str()), 0);
        output_capture::Capture cap;
        ASSERT_EQ(save(release, true), 0) << cap.text();
        dataset_clear(true);
        EXPECT_EQ(char_get("weight", "unit"), nullptr);
        ASSERT_EQ(load(), 0) << cap.text();
        char buf[4000];
        EXPECT_STREQ(char_get_n("_dta", "note0", buf, sizeof buf), "2");
        EXPECT_STREQ(char_get_n("_dta", "note1", buf, sizeof buf), "first note");
        EXPECT_STREQ(char_get_n("_dta", "note2", buf, sizeof buf), "second note");
        EXPECT_STREQ(char_get_n("weight", "unit", buf, sizeof buf), "kg");
        EXPECT_STREQ(char_get_n("weight", "note1", buf, sizeof buf), "weighed twice");
        EXPECT_EQ(char_get_n("x", "long", buf, sizeof buf), longtext);
    }
}

// With a variable list, only _dta and variables in memory receive the
// file's characteristics, and ones they already have stay; held ones wait
// for the commit.
TEST_F(DtaTest, CharacteristicsAttachedOnlyAndHeld)
{
    add(ST_BYTE, "weight");
    add(ST_BYTE, "x");
    ASSERT_EQ(char_set("_dta", "a", "file"), 0);
    ASSERT_EQ(char_set("weight", "unit", "kg"), 0);
    ASSERT_EQ(char_set("weight", "scale", "metric"), 0);
    ASSERT_EQ(char_set("x", "c", "xc"), 0);
    output_capture::Capture cap;
    ASSERT_EQ(save(118), 0);
    auto read_chars = [&](int attached_only, int hold) {
        int rc;
        DataFile *f = dfile_open(path.c_str(), DFILE_READ, DFILE_BUF_DTA, 1, &rc);
        EXPECT_NE(f, nullptr);
        if (!f) return -1;
        DtaHeader h{};
        DtaSectionIndex idx{};
        EXPECT_EQ(dta_scan_sections(f, &h, &idx), 0);
        EXPECT_EQ(dta_seek(f, idx.start[7], SEEK_SET), 0);
        rc = dta_chars_read(f, &h, attached_only, hold);
        dfile_close(f);
        return rc;
    };
    dataset_clear(true);
    add(ST_BYTE, "other");
    add(ST_BYTE, "weight");
    ASSERT_EQ(char_set("_dta", "a", "mem"), 0);
    ASSERT_EQ(char_set("weight", "unit", "old"), 0);
    ASSERT_EQ(read_chars(1, 0), 0);
    EXPECT_STREQ(char_get("_dta", "a"), "mem");
    EXPECT_STREQ(char_get("weight", "unit"), "old");
    EXPECT_STREQ(char_get("weight", "scale"), "metric");
    EXPECT_EQ(char_get("x", "c"), nullptr);

    dataset_clear(true);
    add(ST_BYTE, "weight");
    ASSERT_EQ(read_chars(0, 1), 0);
    EXPECT_EQ(char_get("weight", "unit"), nullptr);
    ASSERT_EQ(char_stage_commit(false, false), 0);
    EXPECT_STREQ(char_get("weight", "unit"), "kg");
    EXPECT_STREQ(char_get("_dta", "a"), "file");
    EXPECT_EQ(char_get("x", "c"), nullptr);
}

// A file's entry lengths are not trusted: outside the release's bounds the
// load stops with 688; an entry of another type is stepped over.
TEST_F(DtaTest, CharacteristicEntriesAreChecked)
{
    for (int release : {118, 115}) {
        SCOPED_TRACE(release);
        dataset_clear(true);
        add(ST_BYTE, "x");
        ASSERT_EQ(char_set("_dta", "zzfirst", "one"), 0);
        ASSERT_EQ(char_set("x", "zzsecond", "two"), 0);
        {
            output_capture::Capture cap;
            ASSERT_EQ(save(release, true), 0);
        }
        const std::string good = slurp(path);
        const size_t field = release >= 118 ? 129 : 33;
        const size_t at = good.find("zzfirst");
        ASSERT_NE(at, std::string::npos);
        const size_t len_at = at - field - 4;
        const int32_t lo = release >= 118 ? 259 : 67, hi = release >= 118 ? 68042 : 67850;
        struct Case {
            int32_t len;
            const char *message;
        } cases[] = {{lo - 1, "characteristics too short"}, {hi + 1, "characteristics too long"},
                     {-5, "characteristics too short"}, {INT32_MIN, "characteristics too short"}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.len);
            std::string b = good;
            std::memcpy(&b[len_at], &c.len, 4);
            spit(path, b);
            output_capture::Capture cap;
            EXPECT_EQ(load(), 688);
            EXPECT_NE(cap.text().find(c.message), std::string::npos) << cap.text();
            EXPECT_EQ(cur_K, 0);
        }
        // An entry of another type than 1 is read and ignored.
        if (release >= 116) continue;
        std::string b = good;
        b[len_at - 1] = 2;   // type byte
        spit(path, b);
        dataset_clear(true);
        output_capture::Capture cap;
        ASSERT_EQ(load(), 0) << cap.text();
        EXPECT_EQ(char_get("_dta", "zzfirst"), nullptr);
        ASSERT_NE(char_get("x", "zzsecond"), nullptr);
        EXPECT_STREQ(char_get("x", "zzsecond"), "two");
    }
}

// Releases below 118 hold owner and characteristic names of 32 bytes.
TEST_F(DtaTest, OldReleasesRefuseLongCharacteristicNames)
{
    add(ST_BYTE, "x");
    const std::string name(40, 'n');
    ASSERT_EQ(char_set("x", name.c_str(), "v"), 0);
    output_capture::Capture cap;
    EXPECT_EQ(save(117, true), 459);
    EXPECT_EQ(save(115, true), 459);
    ASSERT_EQ(save(118, true), 0);
    dataset_clear(true);
    ASSERT_EQ(load(), 0);
    EXPECT_STREQ(char_get("x", name.c_str()), "v");
}

// Without characteristics: five zero bytes below 116, the bare tags above.
TEST_F(DtaTest, EmptyCharacteristicsSection)
{
    add(ST_BYTE, "x");
    output_capture::Capture cap;
    ASSERT_EQ(save(117, true), 0);
    EXPECT_NE(slurp(path).find("<characteristics></characteristics>"), std::string::npos);
}

// Damage anywhere in a file never crashes a load: each mutated copy either
// loads or is refused with one of the file codes and leaves memory empty.
TEST_F(DtaTest, MutatedFilesNeverCrash)
{
    for (int release : {118, 117, 115}) {
        SCOPED_TRACE(release);
        dataset_clear(true);
        if (release == 115) {
            add(ST_INT, "n");
            add(10, "s");
            ASSERT_EQ(dsa_add_obs(s, 5, true), 0);
            ValueLabel *vl = vlab_insert(vlab_alloc("lb", 0, 0), 0, 1, "one");
            ASSERT_NE(vl, nullptr);
            std::snprintf(dsa_var_vlabel(s, 1), DSA_LBL_SIZE, "lb");
        } else {
            build();
        }
        {
            output_capture::Capture cap;
            ASSERT_EQ(save(release, true), 0);
        }
        const std::string good = slurp(path);
        uint32_t seed = 12345;
        auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
        const int allowed[] = {0, 9, 459, 601, 609, 610, 612, 688, 692, 900, 909, 950, 1001, 9765};
        output_capture::Capture cap;
        for (int round = 0; round < 500; ++round) {
            std::string b = good;
            int changes = 1 + static_cast<int>(next() % 4);
            for (int k = 0; k < changes; ++k) {
                size_t at = next() % b.size();
                switch (next() % 3) {
                case 0: b[at] = static_cast<char>(next()); break;
                case 1: b[at] = static_cast<char>(0xff); break;
                default: b.resize(at); break;
                }
                if (b.empty()) b = "x";
            }
            spit(path, b);
            dataset_clear(true);
            int rc = load();
            EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), rc), std::end(allowed)) << rc;
            if (rc) {
                EXPECT_EQ(cur_K, 0);
                EXPECT_EQ(cur_N, 0);
            }
        }
    }
}

// Without strL cells the rows are read in chunks: an MSF file of (byte,
// int, double) over more rows than one chunk holds loads like its twin.
TEST_F(DtaTest, MsfFileWithoutStrlLoadsInChunks)
{
    add(ST_BYTE, "b");
    add(ST_INT, "i");
    add(ST_DOUBLE, "d");
    const int N = 200000;
    ASSERT_EQ(dsa_add_obs(s, N, true), 0);
    auto want_b = [](int r) { return r % 7 == 0 ? mv(r % 27) : static_cast<double>(r % 100 - 50); };
    for (int r = 1; r <= N; ++r) {
        dsa_set_num(s, 1, r, want_b(r));
        dsa_set_num(s, 2, r, r % 30000);
        dsa_set_num(s, 3, r, 1.0 / r);
    }
    output_capture::Capture cap;
    ASSERT_EQ(save(117), 0);
    std::string b = slurp(path);
    b.replace(b.find("LSF"), 3, "MSF");
    rev(b, b.find("<K>") + 3, 2);
    rev(b, b.find("<N>") + 3, 4);
    for (int e = 0; e < 14; ++e) rev(b, b.find("<map>") + 5 + 8 * e, 8);
    for (int k = 0; k < 3; ++k) rev(b, b.find("<variable_types>") + 16 + 2 * k, 2);
    for (int k = 0; k <= 3; ++k) rev(b, b.find("<sortlist>") + 10 + 2 * k, 2);
    size_t row = b.find("<data>") + 6;
    for (int i = 0; i < N; ++i, row += 1 + 2 + 8) {
        rev(b, row + 1, 2);
        rev(b, row + 3, 8);
    }
    spit(path, b);
    dataset_clear(true);
    ASSERT_EQ(load(), 0) << cap.text();
    DsaStore *c = dsa_current;
    ASSERT_EQ(dsa_N(c), N);
    for (int r = 1; r <= N; ++r) {
        const double x = dsa_get_num(c, 1, r), want = want_b(r);
        ASSERT_EQ(std::memcmp(&x, &want, sizeof x), 0) << r;
        ASSERT_EQ(dsa_get_num(c, 2, r), r % 30000) << r;
        ASSERT_EQ(dsa_get_num(c, 3, r), 1.0 / r) << r;
    }
}

}  // namespace
