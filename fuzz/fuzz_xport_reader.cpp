// libFuzzer target: arbitrary bytes as a SAS transport file. The first byte
// picks the use: fdause of the file, fdadescribe of it, or fdause of a small
// labelled data file with the bytes as its formats.xpf. Any crash,
// sanitizer report or leak is a fault; refusals with a return code are
// expected.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_store.h"
#include "engine/data/fdause_cmd.h"
#include "engine/data/xport_format.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"

namespace {

std::string dir, data_path, labelled_path, formats_path;

int drop_line(void *, RenderedLine *, int) { return 0; }

// A one-variable member whose format names a value label.
bool write_labelled(const char *path)
{
    XptWriter w;
    xpt_stamp_now(&w);
    w.fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (w.fd < 0) return false;
    xpt_write_library(&w);
    xpt_write_member(&w, "LAB", 1);
    xpt_write_namestr(&w, 1, XPT_NUM_BYTES, 1, "X", "", "COLOR", 0, 0);
    xpt_pad_record(&w);
    xpt_write_header(&w, XPT_OBS_HEADER);
    xpt_write_number(&w, 1);
    xpt_pad_record(&w);
    return xpt_close(&w) == 0;
}

bool setup()
{
    DsaStore *s = dsa_create(true, false);
    if (!s || dsa_restart(s) != 0) return false;
    if (cmd_parse_startup() != 0) return false;
    OutputStream *out = ostream_new(0);
    if (!out) return false;
    ostream_set_line_callback(out, drop_line, nullptr);
    results_stream = out;
    const char *tmp = std::getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvo_fuzz_xpt_" + std::to_string(getpid());
    if (::mkdir(dir.c_str(), 0700) != 0) return false;
    data_path = dir + "/data.xpt";
    labelled_path = dir + "/labelled.xpt";
    formats_path = dir + "/formats.xpf";
    return write_labelled(labelled_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setup();
    if (!ready) std::abort();
    if (size == 0) return 0;
    const int form = data[0] % 3;
    const std::string &target = form == 2 ? formats_path : data_path;
    std::FILE *fp = std::fopen(target.c_str(), "wb");
    if (!fp) std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, fp) != size - 1) std::abort();
    std::fclose(fp);
    static char line[8192];
    const std::string &file = form == 2 ? labelled_path : data_path;
    std::snprintf(line, sizeof line, "%s%s", file.c_str(), form == 1 ? "" : ", clear");
    tok_init(&cmd_tok, line);
    out_break = 0;
    if (form == 1) fdadescribe_cmd(0);
    else fdause_cmd(0);
    dataset_clear(true);
    rresult_clear();
    std::remove(target.c_str());
    return 0;
}
