#include "engine/interp/ext_macro.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/display_cmd.h"
#include "engine/data/file_services.h"
#include "engine/data/pool.h"
#include "engine/expr/expr_eval.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/ado_autoload.h"
#include "engine/interp/ado_path.h"
#include "engine/interp/builtin_cmds.h"
#include "engine/interp/by_prefix.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_list.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/var_lookup.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tempnames.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_ref_text.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/char_names.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/program_cmd.h"
#include "engine/system/set_cmd.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"
#include "engine/system/utf8.h"

namespace {

// Pool kinds of the objects `all` and `constraint` list.
constexpr int POOL_KIND_SCALAR = 15;
constexpr int POOL_KIND_MATRIX = 9;
constexpr int POOL_KIND_CONSTRAINT = 13;
// The version from which `all numeric scalars` and `all string scalars`
// exist.
constexpr int VERSION_TYPED_SCALARS = 820;
// Longest pattern of `all`, and of sysdir and adosubdir file names.
constexpr int ALL_PATTERN_MAX = 2047;
constexpr int ADOSUBDIR_NAME_MAX = 5286;

std::string key_for(bool local, const char *name)
{
    return local ? std::string("_") + name : std::string(name);
}

int copy_out(char *out, const std::string &text)
{
    str_copy_bounded(out, text.c_str(), line_max);
    return 0;
}

int int_out(char *out, long value)
{
    std::snprintf(out, static_cast<size_t>(line_max), "%ld", value);
    return 0;
}

// Appends name with a blank before it unless it would make the text reach
// limit; false when it did not fit.
bool append_word(std::string &list, const char *name, size_t limit)
{
    const size_t add = std::strlen(name) + (list.empty() ? 0 : 1);
    if (list.size() + add >= limit)
        return false;
    if (!list.empty())
        list += ' ';
    list += name;
    return true;
}

// The value of the macro operand (undefined reads as "").
int operand_value(std::string *value)
{
    char key[MACRO_OPERAND_KEY_SIZE];
    if (int rc = macro_operand_key(&cmd_tok, key, sizeof key))
        return rc;
    if (int rc = ext_expect_end())
        return rc;
    const char *v = macro_value(key);
    *value = v != nullptr ? v : "";
    return 0;
}

int fn_word(char *out)
{
    std::string first = tok_get(&cmd_tok, tok_delims);
    int n = 0;
    if (first != "count") {
        if (text_to_int(first.c_str(), &n) != 0 || n <= 0)
            return error(198);
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), "of") != 0)
            return error(198);
    }
    int count = 0;
    for (;;) {
        const char *t = tok_get(&cmd_tok, " ");
        if (t[0] == '\0')
            break;
        if (++count == n)
            return copy_out(out, ext_unquote(t));
    }
    if (first == "count")
        return int_out(out, count);
    return 0;
}

// Display columns of one UTF-8 character starting at p (byte mode: 1), and
// its byte length in *len.
int char_cols(const char *p, bool bytes, int *len)
{
    if (bytes) {
        *len = 1;
        return 1;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    for (int i = 1; i < n; ++i)
        if (p[i] == '\0') {
            n = i;
            break;
        }
    *len = n;
    return utf8_display_width(p, n);
}

// The pieces of at most width columns: a piece breaks at its last blank, a
// longer word is cut at the width (nobreak keeps it whole).
std::string nth_piece(const std::string &text, int n, int width, bool brk, bool bytes)
{
    size_t pos = 0;
    for (int k = 1;; ++k) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size())
            return "";
        size_t end = pos, last_blank = std::string::npos;
        int cols = 0;
        while (end < text.size()) {
            int len = 0;
            const int w = char_cols(text.c_str() + end, bytes, &len);
            if (cols + w > width)
                break;
            if (text[end] == ' ')
                last_blank = end;
            cols += w;
            end += static_cast<size_t>(len);
        }
        size_t cut = end;
        if (end < text.size() && text[end] != ' ') {
            if (last_blank != std::string::npos && last_blank > pos) {
                cut = last_blank;
            } else if (!brk) {
                while (cut < text.size() && text[cut] != ' ')
                    ++cut;
            }
        }
        if (cut == pos)  // a character wider than the piece
            cut = pos + 1;
        if (k == n) {
            std::string piece = text.substr(pos, cut - pos);
            while (!piece.empty() && piece.back() == ' ')
                piece.pop_back();
            return piece;
        }
        pos = cut;
    }
}

int fn_piece(char *out)
{
    int n = 0, width = 0;
    if (text_to_int(tok_get(&cmd_tok, tok_delims), &n) != 0 || n < 1 || n > line_max)
        return error(198);
    if (text_to_int(tok_get(&cmd_tok, tok_delims), &width) != 0 || width < 2 || width > line_max)
        return error(198);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "of") != 0)
        return error(198);
    char *start = nullptr, *end = nullptr, *after = nullptr;
    char *p = tok_peek_nonblank(&cmd_tok);
    if (*p != '"' && !(p[0] == '`' && p[1] == '"'))
        return error(198);
    if (tok_quoted_extent(&cmd_tok, p, &start, &end, &after) != 0)
        return error(198);
    std::string text(start, end);
    cmd_tok.c_ptr = after;
    cmd_tok.ugetflg = 0;
    if (int rc = ext_parse_options_only())
        return rc;
    const bool brk = opt_switch(&cmd_tok, &cmd_parse, "break", 1, 1) == 1;
    const bool bytes = opt_switch(&cmd_tok, &cmd_parse, "byte", 4, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    return copy_out(out, nth_piece(text, n, width, brk, bytes));
}

int fn_subinstr(char *out)
{
    char key[MACRO_OPERAND_KEY_SIZE];
    if (int rc = macro_operand_key(&cmd_tok, key, sizeof key))
        return rc;
    std::string from = tok_get(&cmd_tok, tok_delims);
    if (from.empty() || from[0] != '"')
        return error(198);
    std::string to = tok_get(&cmd_tok, tok_delims);
    if (to.empty() || to[0] != '"')
        return error(198);
    from.erase(0, 1);
    to.erase(0, 1);
    if (int rc = ext_parse_options_only())
        return rc;
    char count_arg[2 * MACRO_OPERAND_KEY_SIZE] = "";
    opt_words(&cmd_tok, &cmd_parse, "count", 1, count_arg, sizeof count_arg, 2);
    const bool all = opt_switch(&cmd_tok, &cmd_parse, "all", 3, 0) == 1;
    const bool word = opt_switch(&cmd_tok, &cmd_parse, "word", 1, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    char count_key[MACRO_OPERAND_KEY_SIZE] = "";
    if (count_arg[0] != '\0') {
        Tokenizer t{};
        tok_init(&t, count_arg);
        if (int rc = macro_operand_key(&t, count_key, sizeof count_key))
            return rc;
    }
    if (from.empty())
        return error(198);

    const char *v = macro_value(key);
    std::string text = v != nullptr ? v : "";
    long replaced = 0;
    for (size_t pos = 0; pos + from.size() <= text.size();) {
        size_t at = text.find(from, pos);
        if (at == std::string::npos)
            break;
        if (word) {
            const bool starts = at == 0 || text[at - 1] == ' ';
            const size_t e = at + from.size();
            const bool ends = e == text.size() || text[e] == ' ';
            if (!starts || !ends) {
                pos = at + 1;
                continue;
            }
        }
        if (text.size() - from.size() + to.size() >= static_cast<size_t>(line_max))
            return error(1000);
        text.replace(at, from.size(), to);
        ++replaced;
        pos = at + to.size();
        if (!all)
            break;
    }
    copy_out(out, text);
    if (count_key[0] != '\0')
        return macro_set(count_key, std::to_string(replaced).c_str());
    return 0;
}

int fn_environment(char *out)
{
    const char *name = tok_get(&cmd_tok, tok_delims_notilde);
    if (name[0] == '\0')
        return error(198);
    const char *value = std::getenv(name);
    if (value != nullptr) {
        // A value too long for a macro is cut two characters short.
        const size_t len = std::strlen(value);
        str_copy_bounded(out, value, len < static_cast<size_t>(line_max) ? line_max : line_max - 1);
    }
    const char *more = tok_get(&cmd_tok, tok_delims);
    return more[0] != '\0' ? err_not_allowed(more) : 0;
}

int fn_temp(bool file, char *out)
{
    if (int rc = ext_expect_end())
        return rc;
    char name[TMPNAME_SIZE];
    if (file)
        tmpname_next(name);
    else
        tempname_next(name);
    return copy_out(out, name);
}

int fn_data_label(char *out)
{
    const char *w = tok_get(&cmd_tok, tok_delims);
    if (w[0] == '\0' || !abbrev_match(w, "label", 1))
        return error(198);
    if (int rc = ext_expect_end())
        return rc;
    copy_out(out, dataset_label);
    return out_break;
}

int fn_sysdir(char *out)
{
    std::string dir = ext_unquote(tok_get(&cmd_tok, tok_delims_file));
    if (int rc = ext_expect_end())
        return rc;
    str_copy_bounded(out, dir.c_str(), line_max);
    sysdir_expand(out, static_cast<size_t>(line_max));
    return 0;
}

int fn_adosubdir(char *out)
{
    std::string name = ext_unquote(tok_get(&cmd_tok, tok_delims_file));
    if (name.empty() || name.size() > ADOSUBDIR_NAME_MAX)
        return error(198);
    if (int rc = ext_expect_end())
        return rc;
    char sub[ADO_SUBDIR_SIZE];
    return copy_out(out, ado_subdir_of(name.c_str(), sub));
}

int fn_length_estimate(char *out)
{
    double length = system_missing;
    std::string text = tok_get(&cmd_tok, tok_delims);
    if (!text.empty()) {
        if (int rc = ext_expect_end())
            return rc;
        text = ext_unquote(text.c_str());
        copy_out(out, text);
        length = tagl_text_length(text.c_str());
    }
    const double value = length >= system_missing ? system_missing : length * 1.05 / 100;
    char buf[64];
    format_number_n(buf, sizeof buf, "%18.0g", value);
    const char *p = buf;
    while (*p == ' ')
        ++p;
    return copy_out(out, p);
}

// Display width of a tagl text: directives other than {c name} take no
// room.
int tagl_display_width(const std::string &tagl)
{
    std::string chars(tagl.size() * 4 + 1, '\0');
    c_directives_to_text(&chars[0], tagl.c_str());
    std::string plain;
    for (const char *p = chars.c_str(); *p; ++p) {
        if (*p == '{') {
            const char *close = std::strchr(p, '}');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        plain += *p;
    }
    return utf8_display_width(plain.c_str(), static_cast<int>(plain.size()));
}

int fn_measure(const std::string &word, char *out)
{
    std::string value;
    if (int rc = operand_value(&value))
        return rc;
    const int len = static_cast<int>(value.size());
    if (word == "copy")
        return copy_out(out, value);
    if (word == "udstrlen")
        return int_out(out, utf8_display_width(value.c_str(), len));
    if (word == "ustrlen") {
        const int n = utf8_char_count(value.c_str(), len);
        return int_out(out, n < 0 ? 0 : n);
    }
    if (word == "tagllength")
        return int_out(out, tagl_display_width(value));
    if (word == "graphtagllength")
        return int_out(out, static_cast<long>(tagl_text_graph_width(value.c_str())));
    return int_out(out, len);
}

int fn_all(char *out)
{
    std::string kind = tok_get(&cmd_tok, tok_delims);
    int pool_kind = 0;
    int want_user = -1;  // -1 any; 0 numeric scalars; 1 string scalars
    if (kind == "globals") {
        pool_kind = MACRO_KIND_GLOBAL;
    } else if (kind == "scalars") {
        pool_kind = POOL_KIND_SCALAR;
    } else if (kind == "matrices") {
        pool_kind = POOL_KIND_MATRIX;
    } else if (version_in_force >= VERSION_TYPED_SCALARS && (kind == "numeric" || kind == "string")) {
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), "scalars") != 0)
            return error(198);
        pool_kind = POOL_KIND_SCALAR;
        want_user = kind == "numeric" ? 0 : 1;
    } else {
        return error(198);
    }
    std::string pattern;
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0] != '\0') {
        if (t[0] != '"' || std::strlen(t) - 1 > ALL_PATTERN_MAX)
            return error(198);
        pattern = t + 1;
        if (int rc = ext_expect_end())
            return rc;
    }
    std::string list;
    char name[POOL_NAME_SIZE];
    int32_t user = 0;
    for (const void *p = pool_next(nullptr, name, pool_kind, &user); p != nullptr;
         p = pool_next(p, name, pool_kind, &user)) {
        if (want_user == 0 && user != 0)
            continue;
        if (want_user == 1 && user == 0)
            continue;
        if (!pattern.empty() &&
            !str_wildcard_match(name, static_cast<int>(std::strlen(name)), pattern.c_str(),
                                static_cast<int>(pattern.size())))
            continue;
        if (!append_word(list, name, static_cast<size_t>(line_max) + 1)) {
            copy_out(out, list);
            return out_break;
        }
    }
    return copy_out(out, list);
}

int fn_constraint(char *out)
{
    std::string what = tok_get(&cmd_tok, tok_delims);
    int n = 0;
    const bool dir = what == "dir";
    if (!dir && (text_to_int(what.c_str(), &n) != 0 || n < 0))
        return error(198);
    if (int rc = ext_expect_end())
        return rc;
    if (!dir) {
        const char *text = static_cast<const char *>(
            pool_find(std::to_string(n).c_str(), POOL_KIND_CONSTRAINT));
        return copy_out(out, text != nullptr ? text : "");
    }
    std::string list;
    char name[POOL_NAME_SIZE];
    for (const void *p = pool_next(nullptr, name, POOL_KIND_CONSTRAINT, nullptr); p != nullptr;
         p = pool_next(p, name, POOL_KIND_CONSTRAINT, nullptr)) {
        if (++out_suppressed_count >= pollrate) {
            out_suppressed_count = 0;
            if (out_break)
                break;
        }
        if (!append_word(list, name, static_cast<size_t>(line_max) + 1))
            break;
    }
    copy_out(out, list);
    return out_break;
}

int fn_stored_names(char letter, char *out)
{
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "(") != 0)
        return error(198);
    static const char *const kinds[] = {"scalars", "macros", "matrices", "functions"};
    const char *w = tok_get(&cmd_tok, tok_delims);
    int kind = 0;
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(w, kinds[i]) == 0)
            kind = i + 1;
    if (kind == 0 || std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0)
        return error(198);
    if (int rc = ext_expect_end())
        return rc;
    const int store = letter == 'r' ? STORE_R : letter == 'e' ? STORE_E : STORE_S;
    return result_name_list(store, kind, out);
}

int fn_tsnorm(char *out)
{
    std::string text = ext_unquote(tok_get(&cmd_tok, tok_delims));
    if (text.empty())
        return 0;
    if (int rc = ext_parse_options_only())
        return rc;
    const bool varname = opt_switch(&cmd_tok, &cmd_parse, "varname", 1, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    if (!varname) {
        TsOp op{};
        if (int rc = tsop_parse(&op, text.c_str()))
            return rc;
        return copy_out(out, tsop_format(&op, false));
    }
    char op_text[TSOP_PREFIX_MAX];
    char name[VAR_NAME_SIZE];
    std::string work = text;
    if (int rc = tsop_split_name(op_text, name, &work[0]))
        return rc;
    std::string result = op_text;
    if (!result.empty())
        result += '.';
    return copy_out(out, result + name);
}

int fn_properties(char *out)
{
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty())
        return error(198);
    if (int rc = name_check(name.c_str(), true))
        return rc;
    if (int rc = ext_expect_end())
        return rc;
    if (const char *full = cmd_canonical_name(name.c_str())) {
        struct Props {
            const char *cmd;
            const char *props;
        };
        static const Props builtin_props[] = {
            {"_regress", "svy"}, {"_probit", "svy"}, {"_oprobit", "svy"},
            {"_logit", "or svy"}, {"_ologit", "or svy"}, {"_mlogit", "rrr svy"},
        };
        for (const Props &p : builtin_props)
            if (std::strcmp(full, p.cmd) == 0)
                return copy_out(out, p.props);
        return 0;
    }
    auto *prog = static_cast<ProgramEntry *>(program_find(name.c_str(), cur_owner, 1));
    if (prog == nullptr) {
        char saved_word[CMD_WORD_MAX + 1];
        std::memcpy(saved_word, cmd_word, sizeof saved_word);
        str_copy_bounded(cmd_word, name.c_str(), sizeof cmd_word);
        const int rc = ado_autoload("ado", true);
        std::memcpy(cmd_word, saved_word, sizeof saved_word);
        if (rc != 0)
            return rc;
        prog = static_cast<ProgramEntry *>(program_find(name.c_str(), cur_owner, 1));
        if (prog == nullptr)
            return err_not_found(name.c_str());
    }
    return copy_out(out, prog->properties);
}

int fn_matrix_stripe(char *)
{
    // No matrices are kept yet, so every name is unknown.
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty())
        return error(198);
    return err_matrix_not_found(name.c_str());
}

struct AbbrevFn {
    const char *name;
    int min;
};

// The functions matched by minimum abbreviation, in the order that decides
// which name a short word selects.
constexpr AbbrevFn abbrev_fns[] = {
    {"type", 1},      {"format", 1},      {"value", 3},        {"variable", 3},
    {"environment", 3}, {"tempvar", 5},   {"tempfile", 5},     {"rownames", 4},
    {"colnames", 4},  {"roweq", 4},       {"coleq", 4},        {"rowprefix", 4},
    {"colprefix", 4}, {"rowfullnames", 4}, {"colfullnames", 4}, {"sortedby", 4},
    {"display", 2},   {"word", 4},        {"char", 4},         {"label", 3},
    {"regexmatch", 5}, {"regexreplace", 6}, {"regexsubexp", 6}, {"list", 4},
    {"set", 3},       {"log", 3},         {"subinstr", 8},     {"sysdir", 6},
};

int run_abbrev_fn(const char *name, const char *word, char *out)
{
    const std::string n = name;
    if (n == "type" || n == "format" || n == "value" || n == "variable")
        return ext_fn_var_attr(name, out);
    if (n == "environment")
        return fn_environment(out);
    if (n == "tempvar" || n == "tempfile")
        return fn_temp(n == "tempfile", out);
    if (n.find("row") == 0 || n.find("col") == 0)
        return fn_matrix_stripe(out);
    if (n == "sortedby")
        return ext_fn_sortedby(out);
    if (n == "display")
        return display_text_fn(out);
    if (n == "word")
        return fn_word(out);
    if (n == "char")
        return char_macro_value(&cmd_tok, out);
    if (n == "label")
        return ext_fn_value_label_text(out);
    if (n == "regexmatch")
        return ext_fn_regexmatch(out);
    if (n == "regexreplace")
        return ext_fn_regexreplace(out);
    if (n == "regexsubexp")
        return ext_fn_regexsubexp(out);
    if (n == "list")
        return macro_list_fn(&cmd_tok, out);
    if (n == "set")
        return macro_fn_set(&cmd_tok, out);
    if (n == "log")
        return macro_fn_log(&cmd_tok, out);
    if (n == "subinstr")
        return fn_subinstr(out);
    if (n == "sysdir")
        return fn_sysdir(out);
    return err_not_allowed(word);
}

int run_exact_fn(const std::string &w, char *out)
{
    if (w == "piece")
        return fn_piece(out);
    if (w == "data")
        return fn_data_label(out);
    if (w == "dir")
        return ext_fn_dir(out);
    if (w == "adosubdir")
        return fn_adosubdir(out);
    if (w == "_length")
        return fn_length_estimate(out);
    if (w == "tagllength" || w == "graphtagllength" || w == "length" || w == "strlen" ||
        w == "copy" || w == "ustrlen" || w == "udstrlen")
        return fn_measure(w, out);
    if (w == "properties")
        return fn_properties(out);
    if (w == "pwd") {
        char cwd[CWD_TEXT_SIZE];
        return copy_out(out, cwd_text(cwd));
    }
    if (w == "dirsep")
        return copy_out(out, "/");
    if (w == "tsnorm")
        return fn_tsnorm(out);
    if (w == "r" || w == "e" || w == "s")
        return fn_stored_names(w[0], out);
    if (w == "permname")
        return ext_fn_permname(out);
    if (w == "constraint")
        return fn_constraint(out);
    if (w == "all")
        return fn_all(out);
    // serset: no serset store exists yet, so the word is refused as unknown.
    return err_not_allowed(w.c_str());
}

}  // namespace

int macro_operand_key(Tokenizer *tok, char *key, int size)
{
    const char *scope = tok_get(tok, tok_delims);
    const bool local = scope[0] != '\0' && abbrev_match(scope, "local", 1);
    const bool global = scope[0] != '\0' && abbrev_match(scope, "global", 1);
    if (!local && !global)
        return error(198);
    const char *name = tok_get(tok, tok_delims);
    if (name[0] == '\0')
        return error(198);
    const std::string k = key_for(local, name);
    if (int rc = name_check(k.c_str(), true))
        return rc;
    if (k.size() >= static_cast<size_t>(size))
        return error(198);
    str_copy_bounded(key, k.c_str(), size);
    return 0;
}

int ext_parse_options_only()
{
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, rec);
}

int ext_expect_end()
{
    return tok_get(&cmd_tok, tok_delims)[0] != '\0' ? error(198) : 0;
}

const char *ext_unquote(const char *token)
{
    return token[0] == '"' ? token + 1 : token;
}

int ext_macro_fn(char *out)
{
    out[0] = '\0';
    std::string word = tok_get(&cmd_tok, tok_delims);
    // Matrix names and result-name lists belong to the matrix store.
    if (const int rc = matrix_ext_macro_fn(word.c_str(), out); rc >= 0)
        return rc;
    if (!word.empty()) {
        for (const AbbrevFn &f : abbrev_fns)
            if (abbrev_match(word.c_str(), f.name, f.min))
                return run_abbrev_fn(f.name, word.c_str(), out);
    }
    return run_exact_fn(word, out);
}
