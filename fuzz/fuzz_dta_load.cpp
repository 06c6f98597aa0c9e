// libFuzzer target: arbitrary bytes as a dataset file, loaded the way use
// loads one. Any crash, sanitizer report or leak is a fault; refusals with a
// return code are the expected outcome for damaged input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/use_cmd.h"
#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"

namespace {

std::string file_path;

int drop_line(void *, RenderedLine *, int) { return 0; }

bool setup()
{
    DsaStore *s = dsa_create(true, false);
    if (!s || dsa_restart(s) != 0) return false;
    // Messages are rendered (that code runs too) and then dropped.
    OutputStream *out = ostream_new(0);
    if (!out) return false;
    ostream_set_line_callback(out, drop_line, nullptr);
    results_stream = out;
    const char *dir = std::getenv("TMPDIR");
    file_path = std::string(dir && *dir ? dir : "/tmp") + "/kelvo_fuzz_" + std::to_string(getpid()) + ".dta";
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setup();
    if (!ready) std::abort();
    std::FILE *fp = std::fopen(file_path.c_str(), "wb");
    if (!fp) std::abort();
    if (size && std::fwrite(data, 1, size, fp) != size) std::abort();
    std::fclose(fp);
    out_break = 0;
    dta_load_path(file_path.c_str(), 1, 1);
    // Leave nothing behind that the next input could trip over or that
    // would count as a leak.
    dataset_clear(true);
    std::remove(file_path.c_str());
    return 0;
}
