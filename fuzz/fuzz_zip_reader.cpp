// libFuzzer target: arbitrary bytes as a zip archive, unpacked by the zip
// job (all members, with and without a password) in a folder of its own
// that is emptied after each input. Any crash, sanitizer report or leak is
// a fault, and so is a file written outside that folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/data/zip_archive.h"

namespace {

std::filesystem::path root, inside, archive;

bool setup()
{
    const char *tmp = std::getenv("TMPDIR");
    root = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("kelvo_fuzz_zip_" + std::to_string(getpid()));
    inside = root / "target";
    archive = root / "input.zip";
    std::error_code ec;
    std::filesystem::create_directories(inside, ec);
    return !ec && ::chdir(inside.c_str()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setup();
    if (!ready) std::abort();
    if (size == 0) return 0;
    std::FILE *fp = std::fopen(archive.c_str(), "wb");
    if (!fp) std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, fp) != size - 1) std::abort();
    std::fclose(fp);
    ZipJob job;
    zip_job_init(&job);
    zip_job_set_archive(&job, archive.c_str());
    zip_job_set_overwrite(&job, 1);
    if (data[0] & 1) zip_job_set_password(&job, "pw");
    zip_job_unzip(&job, (data[0] & 2) ? "a.txt" : nullptr, true);
    zip_job_free(&job);
    // Only the target folder and the input may exist beside each other.
    for (const auto &e : std::filesystem::directory_iterator(root))
        if (e.path() != inside && e.path() != archive) std::abort();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(inside)) std::filesystem::remove_all(e.path(), ec);
    return 0;
}
