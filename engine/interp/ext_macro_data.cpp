// Extended macro functions over the dataset and the file system: variable
// attributes, value-label texts, the sort order, new-variable names and
// directory listings.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/ext_macro.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/label_helpers.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// dir: directory and pattern texts must stay below this many bytes.
constexpr size_t DIR_TEXT_LIMIT = 5287;
// permname: the suggested name is cut here; the length option's range and
// default; the highest suffix tried.
constexpr size_t PERMNAME_INPUT_MAX = 128;
constexpr int PERMNAME_LEN_MIN = 8;
constexpr int PERMNAME_LEN_MAX = 32;
constexpr int PERMNAME_SUFFIX_MAX = 99999;

int copy_out(char *out, const char *text)
{
    str_copy_bounded(out, text, line_max);
    return 0;
}

// The first n UTF-8 characters of text.
std::string utf8_prefix(const std::string &text, int n)
{
    size_t i = 0;
    for (int k = 0; k < n && i < text.size(); ++k) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

int utf8_chars(const std::string &text)
{
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The value-label name of `label name|(varname) ...`.
int label_name_operand(std::string *name)
{
    std::string tok = tok_get(&cmd_tok, tok_delims);
    if (tok == "(") {
        const int v = var_lookup_tilde(tok_get(&cmd_tok, tok_delims_notilde));
        if (v < 0)
            return -v;
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0)
            return error(198);
        *name = dsa_var_vlabel(dsa_current, v);
        return 0;
    }
    if (int rc = name_check(tok.c_str(), true))
        return rc;
    *name = tok;
    return 0;
}

int label_maxlength(const ValueLabel *vl, char *out)
{
    std::string how = tok_get(&cmd_tok, tok_delims);
    int n = 0;
    if (how.empty()) {
        n = vl != nullptr ? vlab_max_text_chars(vl) : 0;
    } else {
        if (how != ",")
            return error(198);
        std::string unit = tok_get(&cmd_tok, tok_delims);
        if (unit == "byte")
            n = vl != nullptr ? vlab_max_text_len(vl) : 0;
        else if (unit == "dcolumn")
            n = vl != nullptr ? vlab_max_text_width(vl) : 0;
        else
            return error(198);
        if (int rc = ext_expect_end())
            return rc;
    }
    std::snprintf(out, static_cast<size_t>(line_max), "%d", n);
    return out_break;
}

std::string quote_file_name(const char *name)
{
    if (std::strchr(name, '"') != nullptr)
        return std::string("`\"") + name + "\"'";
    return std::string("\"") + name + "\"";
}

bool name_is_new(const std::string &name)
{
    return var_find(name.c_str()) == 0;
}

}  // namespace

int ext_fn_var_attr(const char *fn, char *out)
{
    const std::string kind = fn;
    const char *name = nullptr;
    if (kind == "type" || kind == "format") {
        name = tok_get(&cmd_tok, tok_delims_notilde);
    } else {
        const char *w = tok_get(&cmd_tok, tok_delims);
        if (w[0] == '\0' || !abbrev_match(w, "label", 1))
            return err_not_allowed(w);
        name = tok_get(&cmd_tok, tok_delims);
    }
    const std::string var = name;
    const int v = var_lookup_tilde(var.c_str());
    if (v < 0)
        return -v;
    const char *more = tok_get(&cmd_tok, tok_delims);
    if (more[0] != '\0')
        return err_not_allowed(more);
    if (kind == "type")
        return copy_out(out, vartype_name(dsa_current->typ[v - 1]));
    if (kind == "format")
        return copy_out(out, dsa_var_format(dsa_current, v));
    if (kind == "value")
        return copy_out(out, dsa_var_vlabel(dsa_current, v));
    char label[VARLABEL_SIZE];
    return copy_out(out, var_label_get(v, label));
}

int ext_fn_value_label_text(char *out)
{
    std::string name;
    if (int rc = label_name_operand(&name))
        return rc;
    const std::string value = tok_get(&cmd_tok, tok_delims_nopm);
    if (value.empty())
        return error(198);
    const ValueLabel *vl = name.empty() ? nullptr : vlab_find(name.c_str());
    if (value == "maxlength")
        return label_maxlength(vl, out);

    int length = -1;
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0] != '\0' && std::strcmp(t, ",") != 0) {
        if (text_to_int(t, &length) != 0 || length < 0 || length > line_max - 1)
            return error(198);
    } else if (t[0] != '\0') {
        tok_unget(&cmd_tok);
    }
    if (int rc = ext_parse_options_only())
        return rc;
    const bool strict = opt_switch(&cmd_tok, &cmd_parse, "strict", 1, 0) == 1;
    const bool bytes = opt_switch(&cmd_tok, &cmd_parse, "byte", 1, 0) == 1;
    const bool cols = opt_switch(&cmd_tok, &cmd_parse, "dcolumn", 1, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    if (bytes && cols)
        return error(198);
    double x = 0;
    if (text_to_double(value.c_str(), &x, true) != 0)
        return error(198);

    std::vector<char> text(static_cast<size_t>(line_max), '\0');
    const int size = line_max;
    int found = 0;
    if (x != system_missing && vl != nullptr) {
        if (length < 0)
            found = vlab_value_text(vl, x, text.data(), -1, size);
        else if (bytes)
            found = vlab_value_text(vl, x, text.data(), length, size);
        else if (cols)
            found = vlab_value_text_cols(vl, x, text.data(), length, size);
        else
            found = vlab_value_text_chars(vl, x, text.data(), length, size);
    }
    if (found) {
        std::string s = text.data();
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        copy_out(out, s.c_str());
    } else if (!strict) {
        copy_out(out, value.c_str());
    }
    return out_break;
}

int ext_fn_sortedby(char *out)
{
    if (int rc = ext_expect_end())
        return rc;
    std::string list;
    const DsaStore *s = dsa_current;
    for (uint32_t i = 0; s != nullptr && s->srt != nullptr && i < s->srt_alloc && s->srt[i] != 0;
         ++i) {
        const char *name = dsa_var_name(dsa_current, s->srt[i]);
        const size_t add = std::strlen(name) + (list.empty() ? 0 : 1);
        if (list.size() + add >= static_cast<size_t>(line_max))
            break;
        if (!list.empty())
            list += ' ';
        list += name;
    }
    return copy_out(out, list.c_str());
}

int ext_fn_permname(char *out)
{
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty())
        return error(198);
    if (name.size() > PERMNAME_INPUT_MAX)
        name.resize(PERMNAME_INPUT_MAX);
    if (int rc = ext_parse_options_only())
        return rc;
    const int length = opt_int(&cmd_tok, &cmd_parse, "length", 1, PERMNAME_LEN_MAX);
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    if (check_range_int("length", length, PERMNAME_LEN_MIN, PERMNAME_LEN_MAX) != 0)
        return 198;
    name = utf8_prefix(name, length);
    if (int rc = name_check(name.c_str(), true))
        return rc;
    if (name_is_new(name))
        return copy_out(out, name.c_str());
    for (int j = 1; j <= PERMNAME_SUFFIX_MAX; ++j) {
        const std::string suffix = std::to_string(j);
        std::string stem = name;
        const int total = utf8_chars(stem) + static_cast<int>(suffix.size());
        if (total > length) {
            const int keep = length - static_cast<int>(suffix.size());
            if (keep <= 0)
                break;
            stem = utf8_prefix(stem, keep);
        }
        const std::string candidate = stem + suffix;
        if (name_is_new(candidate))
            return copy_out(out, candidate.c_str());
    }
    return 110;
}

int ext_fn_dir(char *out)
{
    std::string dir = tok_get(&cmd_tok, tok_delims_file);
    if (dir.empty())
        return error(198);
    dir = ext_unquote(dir.c_str());
    if (dir.size() >= DIR_TEXT_LIMIT)
        return error(198);
    const std::string kind_word = tok_get(&cmd_tok, tok_delims);
    int kind = 0;
    if (!kind_word.empty() && abbrev_match(kind_word.c_str(), "files", 4))
        kind = DIRENT_FILE;
    else if (!kind_word.empty() && abbrev_match(kind_word.c_str(), "dirs", 3))
        kind = DIRENT_DIR;
    else if (kind_word == "other")
        kind = DIRENT_OTHER;
    else
        return error(198);
    const std::string pattern = ext_unquote(tok_get(&cmd_tok, tok_delims_file));
    if (pattern.empty() || pattern.size() >= DIR_TEXT_LIMIT)
        return error(198);
    if (int rc = ext_parse_options_only())
        return rc;
    const bool fail = opt_switch(&cmd_tok, &cmd_parse, "fail", 4, 1) == 1;
    opt_switch(&cmd_tok, &cmd_parse, "respectcase", 7, 0);
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;

    DirScan scan;
    if (dir_open(&scan, dir.c_str()) != 0) {
        out_class = OUT_ERROR;
        out_text("directory ");
        out_text(dir.c_str());
        out_text(" not found\n");
        return 601;
    }
    std::vector<std::string> names;
    DirEntry entry;
    while (dir_next(&scan, kind == DIRENT_OTHER ? -1 : kind, &entry) == 0) {
        if (kind == DIRENT_OTHER && entry.kind != DIRENT_OTHER)
            continue;
        if (str_wildcard_match(entry.name, static_cast<int>(std::strlen(entry.name)),
                               pattern.c_str(), static_cast<int>(pattern.size())))
            names.emplace_back(entry.name);
    }
    dir_close(&scan);
    // The system hands entries over in no particular order; sorted, a
    // listing is the same on every run.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string &n : names) {
        const std::string item = (list.empty() ? "" : " ") + quote_file_name(n.c_str());
        if (list.size() + item.size() >= static_cast<size_t>(line_max)) {
            if (fail) {
                out_class = OUT_ERROR;
                out_text("too many filenames\n");
                return 134;
            }
            break;
        }
        list += item;
    }
    return copy_out(out, list.c_str());
}
