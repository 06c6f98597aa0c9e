#include "engine/system/batch_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"
#include "engine/system/paths.h"

int batch_log_fd = -1;

namespace {

// Only this many characters of the first word are looked at.
constexpr size_t FIRST_WORD_EXAMINED = 6;

// The do-file named after "do" or "run" at p: up to the next blank, or, when
// it is quoted, up to the closing quote (a quoted name may hold blanks).
std::string file_word(const char *p)
{
    while (*p == ' ')
        ++p;
    bool quoted = *p == '"';
    if (quoted)
        ++p;
    const char *end = p;
    while (*end && *end != (quoted ? '"' : ' '))
        ++end;
    return std::string(p, end);
}

}  // namespace

int batch_log_name(const char *first_command, bool tagl, char *out, size_t size)
{
    const char *ext = tagl ? ".tagl" : ".log";
    std::string name = std::string("kelvo") + ext;
    const char *p = first_command ? first_command : "";
    while (*p == ' ')
        ++p;
    int rc = *p == '\0' ? 1 : 0;
    if (rc == 0) {
        size_t n = 0;
        while (p[n] && p[n] != ' ')
            ++n;
        std::string word(p, std::min(n, FIRST_WORD_EXAMINED));
        const char *rest = p + n;
        while (*rest == ' ')
            ++rest;
        if ((word == "do" || word == "run") && *rest) {
            std::string file = file_word(rest);
            if (file.size() <= static_cast<size_t>(BATCH_LOG_NAME_MAX)) {
                size_t slash = file.rfind('/');
                std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
                base = base.substr(0, base.find('.'));
                // A name with nothing before its first '.' keeps the default.
                if (!base.empty())
                    name = base + ext;
            }
        }
    }
    if (size > 0) {
        size_t len = std::min(name.size(), size - 1);
        std::memcpy(out, name.data(), len);
        out[len] = '\0';
    }
    return rc;
}

int batch_log_open(const char *first_command, bool tagl)
{
    char path[PATH_BUF_SIZE];
    if (batch_log_name(first_command, tagl, path, sizeof path) != 0) {
        std::fputs("-b specified with no command\n", stderr);
        return 1;
    }
    path_make_absolute_sized(path, sizeof path);
    // Truncated, never through a symbolic link, 0666 less the umask.
    int fd = ostream_log_file_open(path, 2);
    bool attached = false;
    if (fd >= 0 && main_stream) {
        attached = (tagl ? ostream_tagl_log(main_stream, fd, OSTREAM_LOG_ATTACH)
                         : ostream_text_log(main_stream, fd, OSTREAM_LOG_ATTACH)) == 0;
    }
    if (!attached) {
        if (fd >= 0)
            ::close(fd);
        std::fprintf(stderr, "unable to open `%s'\n", path);
        return 1;
    }
    batch_log_fd = fd;
    return 0;
}
