#include "engine/syntax/name_completion.h"

#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/system/paths.h"
#include "engine/system/utf8.h"

namespace {

// The estimation-sample marker never completes.
constexpr char ESAMPLE_MARKER[] = "(e)";

// Cuts common to the longest prefix it shares with name, one UTF-8
// character at a time.
void common_prefix(std::string &common, const char *name)
{
    size_t at = 0;
    const size_t nlen = std::strlen(name);
    while (at < common.size() && at < nlen) {
        int cp1 = 0, n1 = 0, cp2 = 0, n2 = 0;
        utf8_decode_first(common.c_str() + at, static_cast<int>(common.size() - at), &cp1, &n1);
        utf8_decode_first(name + at, static_cast<int>(nlen - at), &cp2, &n2);
        if (n1 <= 0 || cp1 != cp2 || n1 != n2)
            break;
        at += static_cast<size_t>(n1);
    }
    common.resize(at);
}

void bell() {}

}  // namespace

int complete_varname(const char *prefix, char *out)
{
    out[0] = '\0';
    const size_t plen = std::strlen(prefix);
    if (plen == 0 && cur_K >= 2)
        return 0;
    std::string common;
    int candidates = 0;
    for (int v = 1; v <= cur_K; ++v) {
        const char *name = dsa_var_name(dsa_current, v);
        if (std::strcmp(name, ESAMPLE_MARKER) == 0 || std::strncmp(name, prefix, plen) != 0)
            continue;
        if (candidates++ == 0)
            common = name;
        else
            common_prefix(common, name);
    }
    if (candidates == 1)
        common += ' ';
    str_copy_bounded(out, common.c_str(), COMPLETION_OUT_SIZE);
    return candidates == 1 ? 1 : 0;
}

int complete_path(const char *word, char *out)
{
    out[0] = '\0';
    char path[PATH_BUF_SIZE];
    str_copy_bounded(path, word, sizeof path);
    path_expand_tilde_sized(path, sizeof path, 1);
    path_abs_from_cwd_sized(path, sizeof path);
    // The absolute form drops a trailing "/."; a word ending in "/" keeps it.
    const size_t wlen = std::strlen(word);
    std::string abs = path;
    if (wlen > 0 && word[wlen - 1] == '/' && (abs.empty() || abs.back() != '/'))
        abs += '/';
    const char *slash_in_word = std::strrchr(word, '/');
    const int name_len = static_cast<int>(slash_in_word ? std::strlen(slash_in_word + 1) : wlen);
    std::string dir, prefix;
    const size_t slash = abs.rfind('/');
    if (wlen == 0) {
        char cwd[CWD_SLASH_BUF];
        dir = getcwd_slash(cwd);
    } else if (slash == std::string::npos) {
        return name_len;
    } else {
        dir = slash == 0 ? "/" : abs.substr(0, slash);
        prefix = abs.substr(slash + 1);
    }
    DirScan scan;
    if (dir_open(&scan, dir.c_str()) != 0)
        return name_len;
    DirEntry entry;
    std::string common;
    int candidates = 0, entries = 0, first_kind = 0;
    while (dir_next(&scan, -1, &entry) == 0) {
        ++entries;
        if (std::strncmp(entry.name, prefix.c_str(), prefix.size()) != 0)
            continue;
        if (candidates++ == 0) {
            common = entry.name;
            first_kind = entry.kind;
        } else {
            common_prefix(common, entry.name);
        }
    }
    dir_close(&scan);
    if (prefix.empty() && entries >= 2)
        return name_len;
    if (candidates == 1)
        common += first_kind == DIRENT_DIR ? "/" : "\"";
    str_copy_bounded(out, common.c_str(), COMPLETION_OUT_SIZE);
    return name_len;
}

char *complete_word(const char *text, char *out, int cursor, char *word_out, char *closing)
{
    out[0] = '\0';
    if (closing != nullptr)
        closing[0] = '\0';
    const int len = static_cast<int>(std::strlen(text));
    if (cursor > len)
        cursor = len;
    bool path_mode = false;
    int depth = 0, plain = 0, last_quote = -1;
    if (cursor >= 1) {
        for (int i = 0; i < cursor; ++i) {
            if (text[i] != '"')
                continue;
            if (i > 0 && text[i - 1] == '`')
                ++depth;
            else if (text[i + 1] == '\'')
                --depth;
            else if (depth == 0)
                ++plain;
            last_quote = i;
        }
        if ((plain % 2 == 1 || depth >= 1) && last_quote + 1 < COMPLETION_PATH_MAX)
            path_mode = true;
    }
    std::string word;
    if (path_mode) {
        word.assign(text + last_quote + 1, static_cast<size_t>(cursor - last_quote - 1));
    } else {
        const int from = cursor > COMPLETION_NAME_MAX ? cursor - COMPLETION_NAME_MAX : 0;
        word.assign(text + from, static_cast<size_t>(cursor - from));
        const size_t cut = word.find_last_of(tok_delims);
        if (cut != std::string::npos)
            word.erase(0, cut + 1);
        const size_t op = word.find_first_of("#.");
        if (op != std::string::npos)
            word.erase(0, op + 1);
    }
    if ((!path_mode && word.size() >= static_cast<size_t>(COMPLETION_NAME_MAX)) ||
        (path_mode && word.size() >= static_cast<size_t>(COMPLETION_PATH_MAX))) {
        bell();
        return out;
    }
    if (word_out != nullptr)
        str_copy_bounded(word_out, word.c_str(), COMPLETION_OUT_SIZE);
    std::string done;
    size_t typed = word.size();
    char buf[COMPLETION_OUT_SIZE];
    if (path_mode) {
        typed = static_cast<size_t>(complete_path(word.c_str(), buf));
        done = buf;
        if (depth >= 1 && !done.empty() && done.back() == '"')
            done += '\'';
        if (closing != nullptr && !done.empty() && done.back() != '/')
            str_copy_bounded(closing, depth >= 1 ? "\"'" : "\"", 3);
    } else {
        complete_varname(word.c_str(), buf);
        done = buf;
    }
    if (done.size() <= typed)
        return out;
    str_copy_bounded(out, done.c_str() + typed, COMPLETION_OUT_SIZE);
    return out;
}

char *complete_at_cursor(const char *text, char *out, int cursor)
{
    return complete_word(text, out, cursor, nullptr, nullptr);
}
