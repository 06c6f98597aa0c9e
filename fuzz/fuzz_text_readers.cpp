// libFuzzer target: arbitrary bytes as a text data file, read by insheet,
// infile (free format and with a dictionary) and infix. The first byte
// picks the command line; the rest is the file. Any crash, sanitizer report
// or leak is a fault; refusals with a return code are expected.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_store.h"
#include "engine/data/infile_cmd.h"
#include "engine/data/infix_cmd.h"
#include "engine/data/insheet_cmd.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"

namespace {

std::string file_path;

int drop_line(void *, RenderedLine *, int) { return 0; }

bool setup()
{
    DsaStore *s = dsa_create(true, false);
    if (!s || dsa_restart(s) != 0) return false;
    if (cmd_parse_startup() != 0) return false;
    OutputStream *out = ostream_new(0);
    if (!out) return false;
    ostream_set_line_callback(out, drop_line, nullptr);
    results_stream = out;
    const char *dir = std::getenv("TMPDIR");
    file_path = std::string(dir && *dir ? dir : "/tmp") + "/kelvo_fuzz_text_" + std::to_string(getpid()) + ".raw";
    return true;
}

struct Form {
    int (*cmd)(int);
    const char *before;   // the command line up to the file name
    const char *after;    // and after it
};

// The command lines tried; the first byte of the input picks one.
constexpr Form FORMS[] = {
    {insheet_cmd, "using ", ", clear"},
    {insheet_cmd, "using ", ", clear comma names"},
    {insheet_cmd, "a b c using ", ", clear nonames tab"},
    {insheet_cmd, "using ", ", clear delimiter(;) case"},
    {infile_cmd, "a str5 b c using ", ", clear"},
    {infile_cmd, "a _skip(1) str8 b using ", ", clear automatic"},
    {infile_cmd, "a b using ", ", clear byvariable(3)"},
    {infile_cmd, "using ", ", clear"},
    {infile_cmd, "using ", ", clear automatic"},
    {infix_cmd, "a 1-3 str b 4-8 c 9 using ", ", clear"},
    {infix_cmd, "2 lines 1: a 1-2 2: str b 1-20 using ", ", clear"},
    {infix_cmd, "using ", ", clear"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setup();
    if (!ready) std::abort();
    if (size == 0) return 0;
    const Form &f = FORMS[data[0] % (sizeof FORMS / sizeof FORMS[0])];
    std::FILE *fp = std::fopen(file_path.c_str(), "wb");
    if (!fp) std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, fp) != size - 1) std::abort();
    std::fclose(fp);
    static char line[8192];
    std::snprintf(line, sizeof line, "%s%s%s", f.before, file_path.c_str(), f.after);
    tok_init(&cmd_tok, line);
    out_break = 0;
    f.cmd(0);
    dataset_clear(true);
    std::remove(file_path.c_str());
    return 0;
}
