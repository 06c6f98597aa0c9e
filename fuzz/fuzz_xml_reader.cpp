// libFuzzer target: arbitrary bytes as an XML file, read by xmluse. The
// first byte picks the command line (the form detected, or named as dta).
// Any crash, sanitizer report or leak is a fault; refusals with a return
// code are expected.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_store.h"
#include "engine/data/xml_dataset.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr uint32_t XML_FUZZ_MEMORY = 64u << 20;
std::string file_path;

int drop_line(void *, RenderedLine *, int) { return 0; }

bool setup()
{
    DsaStore *s = dsa_create(true, false);
    if (!s || dsa_restart(s) != 0) return false;
    // A few bytes can announce millions of observations; a memory ceiling
    // turns that into a quick refusal instead of a long allocation.
    if (dsa_set_max_memory(s, XML_FUZZ_MEMORY) != 0) return false;
    if (cmd_parse_startup() != 0) return false;
    OutputStream *out = ostream_new(0);
    if (!out) return false;
    ostream_set_line_callback(out, drop_line, nullptr);
    results_stream = out;
    const char *dir = std::getenv("TMPDIR");
    file_path = std::string(dir && *dir ? dir : "/tmp") + "/kelvo_fuzz_xml_" + std::to_string(getpid()) + ".xml";
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setup();
    if (!ready) std::abort();
    if (size == 0) return 0;
    std::FILE *fp = std::fopen(file_path.c_str(), "wb");
    if (!fp) std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, fp) != size - 1) std::abort();
    std::fclose(fp);
    static char line[8192];
    std::snprintf(line, sizeof line, "%s, clear%s", file_path.c_str(), (data[0] & 1) ? " doctype(dta)" : "");
    tok_init(&cmd_tok, line);
    out_break = 0;
    xmluse_cmd(0);
    dataset_clear(true);
    std::remove(file_path.c_str());
    return 0;
}
