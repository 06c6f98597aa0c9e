// Writes the fuzzer's seed corpus: small dataset files of releases 118, 117,
// 115 and 114 with every storage type, missing codes, strLs, value labels,
// variable labels, a sort order, characteristics and notes.
//
// Usage: fuzz_dta_seeds <folder>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/save_cmd.h"
#include "engine/data/strl.h"
#include "engine/data/vlab_edit.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"
#include "engine/system/numeric_limits.h"

namespace {

int drop_line(void *, RenderedLine *, int) { return 0; }

bool build(DsaStore *s, bool with_strl)
{
    const struct {
        StorageType type;
        const char *name, *format;
    } vars[] = {{ST_BYTE, "b", "%8.0g"}, {ST_INT, "i", "%8.0g"}, {ST_LONG, "l", "%12.0g"},
                {ST_FLOAT, "f", "%9.2f"}, {ST_DOUBLE, "d", "%10.3e"}, {6, "s", "%6s"}};
    for (const auto &v : vars)
        if (dsa_add_var(s, v.type, v.name, v.format)) return false;
    if (with_strl && dsa_add_var(s, ST_STRL, "L", "%9s")) return false;
    if (dsa_add_obs(s, 4, true)) return false;
    for (int r = 1; r <= 4; ++r) {
        for (int v = 1; v <= 5; ++v)
            dsa_set_num(s, v, r, r == 4 ? MissingValue::of_double(v) : r * (v == 5 ? 0.25 : 3));
        dsa_set_str(s, 6, r, r % 2 ? "abc" : "");
    }
    if (with_strl) {
        const char text[] = "a text long enough to be kept as a strL value";
        if (dsa_set_strl_bytes(s, 7, 1, GSO_TEXT, sizeof text, text)) return false;
        if (strl_share_cells(s, 7, 3, 7, 1)) return false;
        const unsigned char bin[] = {0, 1, 2, 255};
        if (dsa_set_strl_bytes(s, 7, 2, GSO_BINARY, 4, bin)) return false;
    }
    ValueLabel *vl = vlab_alloc("yn", 0, 0);
    vl = vlab_insert(vl, 0, 0, "no");
    vl = vlab_insert(vl, 1, 1, "yes");
    if (!vl) return false;
    std::snprintf(dsa_var_vlabel(s, 1), DSA_LBL_SIZE, "yn");
    var_label_set(5, "a double", nullptr);
    s->srt[0] = 2;
    s->srt[1] = 0;
    std::snprintf(dataset_label, sizeof dataset_label, "seed data");
    char_set("_dta", "note0", "1");
    char_set("_dta", "note1", "a note");
    char_set("d", "unit", "kg");
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_dta_seeds <folder>\n");
        return 2;
    }
    OutputStream *out = ostream_new(0);
    if (!out) return 1;
    ostream_set_line_callback(out, drop_line, nullptr);
    results_stream = out;
    DsaStore *s = dsa_create(true, false);
    if (!s || dsa_restart(s)) return 1;
    const std::string dir = argv[1];
    for (int release : {118, 117, 115}) {
        if (!build(s, release >= 117)) {
            std::fprintf(stderr, "fuzz_dta_seeds: building the dataset failed\n");
            return 1;
        }
        const std::string path = dir + "/r" + std::to_string(release) + ".dta";
        SaveOptions o{};
        o.replace = 1;
        o.label = 1;
        o.release = static_cast<uint8_t>(release);
        if (int rc = save_dataset_path(path.c_str(), &o)) {
            std::fprintf(stderr, "fuzz_dta_seeds: save as %d failed (%d)\n", release, rc);
            return 1;
        }
        if (release == 115) {
            // Release 114 differs from 115 only in what its readers accept.
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            if (bytes.empty()) return 1;
            bytes[0] = 114;
            std::ofstream(dir + "/r114.dta", std::ios::binary | std::ios::trunc) << bytes;
        }
        dataset_clear(true);
    }
    return 0;
}
