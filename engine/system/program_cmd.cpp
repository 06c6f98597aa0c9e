#include "engine/ext/plugin.h"
#include "engine/system/program_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/ado_autoload.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

uint8_t program_member_defining = 0;

namespace {

// The body follows the head at an offset aligned for the int32 table.
constexpr size_t BODY_OFFSET = (sizeof(ProgramEntry) + 3) & ~static_cast<size_t>(3);

const int32_t *offsets_of(const ProgramEntry *p)
{
    return reinterpret_cast<const int32_t *>(reinterpret_cast<const char *>(p) + BODY_OFFSET);
}

const char *lines_of(const ProgramEntry *p)
{
    return reinterpret_cast<const char *>(offsets_of(p) + p->nlines + 1);
}

// The owner named by "owner.name" while a member program is defined.
char member_owner[PROGRAM_OWNER_SIZE];


// The owner a program defined now gets: the class named by owner.name, or
// the ado-file being loaded for its other programs; else none (global).
std::string owner_for(const char *name)
{
    if (member_owner[0])
        return member_owner;
    if (!not_loading_ado && cur_owner[0] && std::strcmp(name, cur_owner) != 0)
        return cur_owner;
    return std::string();
}

std::string display_name(const ProgramEntry *p, const char *name)
{
    if (p->owner[0])
        return std::string(p->owner) + "." + name;
    return name;
}

bool first_word_is_end(const char *line)
{
    while (*line == ' ')
        ++line;
    return std::strncmp(line, "end", 3) == 0 && (line[3] == '\0' || line[3] == ' ');
}

// Finds (name, owner) among the objects of one kind.
void *find_exact(const char *name, const char *owner, PoolObjectType kind)
{
    for (void *p = pool_find(name, kind); p; p = pool_next_same_name(p, kind)) {
        const char *o = kind == POOL_PROGRAM ? static_cast<ProgramEntry *>(p)->owner
                                             : static_cast<const char *>(p);
        if (std::strcmp(o, owner) == 0)
            return p;
    }
    return nullptr;
}

int not_found(const std::string &shown)
{
    out_class = OUT_ERROR;
    out_tagl_reset();
    out_text("program ");
    out_tagl("{bf}");
    out_text(shown.c_str());
    out_tagl("{sf} ");
    out_text("not found");
    out_newline();
    return 111;
}

// One name of a program list: "name" or "owner.name" split; false when the
// owner is given without a name.
struct ProgramName {
    std::string owner;
    std::string name;
    bool dotted = false;
};

bool split_program_name(const char *word, ProgramName *out)
{
    const char *dot = std::strchr(word, '.');
    if (!dot) {
        out->name = word;
        return true;
    }
    out->dotted = true;
    out->owner.assign(word, static_cast<size_t>(dot - word));
    out->name = dot + 1;
    return !out->name.empty();
}

int list_one(const ProgramEntry *p, const char *name)
{
    out_newline();
    out_class = OUT_TEXT;
    out_text(display_name(p, name).c_str());
    static const char *const class_text[] = {"", ", rclass", ", sclass", ", eclass"};
    if (p->results_class >= 1 && p->results_class <= 3)
        out_text(class_text[p->results_class]);
    out_text(":");
    out_newline();
    out_class = OUT_RESULT;
    for (int i = 0; i < p->nlines; ++i) {
        const char *line = program_line_at(p, i);
        char num[16];
        std::snprintf(num, sizeof num, "%3d. ", i + 1);
        out_text(num);
        out_spaces(static_cast<unsigned char>(line[0]));
        out_text(line + 1);
        if (out_newline())
            return out_break;
    }
    return out_break;
}

// Lists a global program and the programs local to it.
int list_with_locals(const ProgramEntry *p, const char *name)
{
    if (int rc = list_one(p, name))
        return rc;
    char lname[POOL_NAME_SIZE];
    for (void *q = pool_next(nullptr, lname, POOL_PROGRAM, nullptr); q;
         q = pool_next(q, lname, POOL_PROGRAM, nullptr)) {
        const ProgramEntry *e = static_cast<ProgramEntry *>(q);
        if (std::strcmp(e->owner, name) == 0)
            if (int rc = list_one(e, lname))
                return rc;
    }
    return 0;
}

// Squeezes runs of spaces outside double quotes into out; false when it
// does not fit in room bytes (with the NUL).
bool squeeze_into(const char *text, char *out, int room, int *len)
{
    int n = 0;
    bool in_quotes = false;
    char prev = ' ';
    for (const char *s = text; *s; ++s) {
        char c = *s;
        if (c == '"')
            in_quotes = !in_quotes;
        if (c == ' ' && !in_quotes && prev == ' ')
            continue;
        if (n + 1 >= room)
            return false;
        out[n++] = c;
        prev = in_quotes ? 'x' : c;
    }
    if (n > 0 && out[n - 1] == ' ' && !in_quotes)
        --n;
    out[n] = '\0';
    *len = n;
    return true;
}

void count_braces(const char *text, int *depth)
{
    bool in_quotes = false;
    for (const char *s = text; *s; ++s) {
        if (s[0] == '`' && s[1] == '"') {
            int left = 0;
            s = skip_compound_quoted(s, &left);
            if (left > 0) break;
            --s;  // the loop steps past the closing quote
        } else if (*s == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes) {
            if (*s == '{')
                ++*depth;
            else if (*s == '}')
                --*depth;
        }
    }
}

// Builds the pool object from the collected lines.
int make_object(const char *name, const std::string &owner, const std::vector<int32_t> &offs,
                const std::vector<char> &area, int result_class, int byable, int sortpreserve,
                bool member, const char *properties)
{
    int n = static_cast<int>(offs.size()) - 1;
    size_t table = sizeof(int32_t) * offs.size();
    size_t total = BODY_OFFSET + table + static_cast<size_t>(offs.back());
    void *payload = pool_create(name, POOL_PROGRAM, n, static_cast<int32_t>(total));
    if (!payload)
        return 950;
    std::memset(payload, 0, total);
    ProgramEntry *p = static_cast<ProgramEntry *>(payload);
    p->load_stamp = ado_load_stamp;
    p->cmd_stamp = cmd_counter;
    p->running = 0;
    p->sortpreserve = static_cast<uint8_t>(sortpreserve ? 1 : 0);
    p->class_program = static_cast<uint8_t>(member || ado_load_is_class ? 1 : 0);
    p->results_class = static_cast<uint8_t>(result_class);
    p->by_kind = static_cast<uint8_t>(byable);
    p->version = version_in_force;
    str_copy_bounded(p->owner, owner.c_str(), PROGRAM_OWNER_SIZE);
    std::snprintf(p->properties, sizeof p->properties, "%s", properties ? properties : "");
    p->nlines = n;
    std::memcpy(reinterpret_cast<char *>(payload) + BODY_OFFSET, offs.data(), table);
    std::memcpy(reinterpret_cast<char *>(payload) + BODY_OFFSET + table, area.data(),
                static_cast<size_t>(offs.back()));
    return 0;
}

}  // namespace

int program_line_count(const ProgramEntry *p)
{
    return p ? p->nlines : 0;
}

const char *program_line_at(const ProgramEntry *p, int i)
{
    if (!p || i < 0 || i >= p->nlines)
        return nullptr;
    return lines_of(p) + offsets_of(p)[i];
}

int32_t program_size(const ProgramEntry *p)
{
    return p ? pool_entry(p)->used : 0;
}

// ---------------------------------------------------------------------------
// program define

int program_cmd(int)
{
    const char *w = tok_get(&cmd_tok, tok_delims);
    if (abbrev_match(w, "define", 2))
        return program_define();
    if (abbrev_match(w, "list", 1))
        return program_list();
    if (abbrev_match(w, "drop", 4))
        return program_drop_cmd();
    if (abbrev_match(w, "dir", 2)) {
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (*t)
            return err_not_allowed(t);
        return program_dir();
    }
    tok_unget(&cmd_tok);
    return program_define();
}

int program_define()
{
    tok_skip_blanks(&cmd_tok);
    bool leading_dot = false;
    while (tok_peek_char(&cmd_tok) == '.') {
        tok_skip_char(&cmd_tok, '.');
        leading_dot = true;
    }
    char word[TOK_BUF_SIZE];
    std::snprintf(word, sizeof word, "%s", tok_get(&cmd_tok, tok_delims));
    if (word[0] == '\0' || std::strcmp(word, ",") == 0)
        return error(198);

    bool member = false;
    char name[PROGRAM_OWNER_SIZE];
    auto reset_member = on_scope_exit([&] {
        if (member)
            member_owner[0] = '\0';
    });
    char *dot = std::strchr(word, '.');
    if (dot && !program_member_defining && !leading_dot) {
        *dot = '\0';
        if (dot[1] == '\0')
            return error(198);
        if (int rc = cls_ident_check(false, word, true))
            return rc;
        if (std::strlen(word) >= PROGRAM_OWNER_SIZE || std::strlen(dot + 1) >= PROGRAM_OWNER_SIZE)
            return name_error(1, dot + 1);
        str_copy_bounded(member_owner, word, PROGRAM_OWNER_SIZE);
        member = true;
        str_copy_bounded(name, dot + 1, PROGRAM_OWNER_SIZE);
    } else {
        if (std::strlen(word) >= PROGRAM_OWNER_SIZE)
            return name_error(1, word);
        str_copy_bounded(name, word, PROGRAM_OWNER_SIZE);
    }
    bool member_name = member || leading_dot || program_member_defining;
    int rc = member_name ? cls_ident_check(true, name, true) : name_check(name, true);
    if (rc)
        return rc;
    return program_define_options(name);
}

int program_define_options(const char *name)
{
    cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.if_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.in_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.using_spec = CLAUSE_OPTIONAL;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, &cmd_parse))
        return rc;

    if (opt_switch(&cmd_tok, &cmd_parse, "plugin", 4, 0)) {
        opt_switch(&cmd_tok, &cmd_parse, "rclass", 1, 0);
        char library[PATH_SIZE];
        library[0] = '\0';
        opt_text(&cmd_tok, &cmd_parse, "using", 5, library, sizeof library);
        if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
            return rc;
        return plugin_define(name, 1, library, owner_for(name).c_str());
    }
    int result_class = 0;
    if (opt_switch(&cmd_tok, &cmd_parse, "rclass", 1, 0))
        result_class = 1;
    else if (opt_switch(&cmd_tok, &cmd_parse, "eclass", 1, 0))
        result_class = 3;
    else if (opt_switch(&cmd_tok, &cmd_parse, "sclass", 1, 0))
        result_class = 2;
    else if (opt_switch(&cmd_tok, &cmd_parse, "return", 1, 0))
        result_class = 1;
    else
        opt_switch(&cmd_tok, &cmd_parse, "nclass", 1, 0);

    int byable = BY_NOT_BYABLE;
    char bytext[TOK_BUF_SIZE];
    bytext[0] = '\0';
    opt_text(&cmd_tok, &cmd_parse, "byable", 2, bytext, sizeof bytext);
    if (bytext[0]) {
        Tokenizer t;
        tok_init(&t, bytext);
        std::string a = tok_get(&t, tok_delims);
        bool ok = false;
        if (abbrev_match(a.c_str(), "recall", 1)) {
            std::string comma = tok_get(&t, tok_delims);
            if (comma.empty()) {
                byable = BY_RECALL;
                ok = true;
            } else if (comma == ",") {
                std::string h = tok_get(&t, tok_delims);
                if (abbrev_match(h.c_str(), "header", 3)) {
                    byable = BY_RECALL;
                    ok = true;
                } else if (abbrev_match(h.c_str(), "noheader", 1)) {
                    byable = BY_RECALL_NOHEADER;
                    ok = true;
                }
                ok = ok && *tok_get(&t, tok_delims) == '\0';
            }
        } else if (abbrev_match(a.c_str(), "onecall", 1)) {
            byable = BY_ONECALL;
            ok = *tok_get(&t, tok_delims) == '\0';
        }
        if (!ok) {
            out_error("option byable() incorrectly specified\n");
            return 198;
        }
    }
    int sortpreserve = opt_switch(&cmd_tok, &cmd_parse, "sortpreserve", 4, 0);
    char props[TOK_BUF_SIZE];
    props[0] = '\0';
    opt_words(&cmd_tok, &cmd_parse, "properties", 4, props, sizeof props, 0);
    if (std::strlen(props) > static_cast<size_t>(PROGRAM_PROPERTIES_MAX))
        return error(198);
    {
        Tokenizer t;
        tok_init(&t, props);
        for (const char *p = tok_get(&t, tok_delims); *p; p = tok_get(&t, tok_delims))
            if (int rc = name_check(p, true))
                return rc;
    }
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    return program_store(name, result_class, byable, sortpreserve, props, nullptr);
}

int program_store(const char *name, int result_class, int byable, int sortpreserve,
                  const char *properties, const char *body)
{
    const bool member = member_owner[0] != '\0' || program_member_defining;
    const std::string owner = owner_for(name);

    bool discard = false;
    ProgramEntry *existing = static_cast<ProgramEntry *>(find_exact(name, owner.c_str(), POOL_PROGRAM));
    bool plugin_exists = false;
    for (void *p = pool_find(name, POOL_PLUGIN); p; p = pool_next_same_name(p, POOL_PLUGIN))
        if (std::strcmp(static_cast<const char *>(p), owner.c_str()) == 0)
            plugin_exists = true;
    if (existing && member && existing->class_program) {
        discard = true;  // a member program defined again: keep the first
    } else if (existing || plugin_exists) {
        out_class = OUT_ERROR;
        out_tagl_reset();
        out_text("program ");
        out_tagl("{bf}");
        out_text(name);
        out_tagl("{sf}");
        out_text(" already defined");
        out_newline();
        return 110;
    }

    std::vector<char> area(static_cast<size_t>(PROGRAM_BYTES_MAX));
    std::vector<int32_t> offs{0};
    int used = 0;
    auto add_line = [&](int indent, const char *text) {
        int len = 0;
        int room = PROGRAM_BYTES_MAX - used - 1;
        if (room < 1 || !squeeze_into(text, area.data() + used + 1, room, &len))
            return false;
        area[static_cast<size_t>(used)] = static_cast<char>(indent > 255 ? 255 : indent);
        used += len + 2;
        offs.push_back(used);
        return true;
    };

    if (member) {
        char ver[64];
        cvalue_text("version", ver, sizeof ver);
        std::string line = std::string("version ") + ver;
        add_line(8, line.c_str());
    }
    if (body) {
        const char *t = body;
        int indent = 0;
        while (*t == ' ') {
            ++t;
            ++indent;
        }
        if (!add_line(indent, t))
            return error(1000);
    } else {
        int depth = 0;
        for (;;) {
            int lineno = static_cast<int>(offs.size());
            int n = program_read_line(area.data() + used, PROGRAM_BYTES_MAX - used, lineno,
                                      ado_load_is_class ? &depth : nullptr);
            if (n == 0)
                break;
            if (n == -612)
                return error(612);
            if (n == -1)
                return 1;
            if (n < 0)
                return error(1000);
            used += n;
            offs.push_back(used);
            if (static_cast<int>(offs.size()) - 1 > PROGRAM_LINES_MAX)
                return error(1000);
        }
    }
    if (static_cast<int>(offs.size()) - 1 > PROGRAM_LINES_MAX)
        return error(1000);
    if (discard || offs.size() == 1)
        return 0;
    if (int rc = make_object(name, owner, offs, area, result_class, byable, sortpreserve, member,
                             properties))
        return rc;
    return 0;
}

int program_read_line(char *out, int room, int lineno, int *brace_depth)
{
    if (!in_program) {
        const OutputStateGuard saved;
        out_class = OUT_TEXT;
        char num[16];
        std::snprintf(num, sizeof num, "%3d", lineno);
        out_text_nomore(num);
    }
    if (read_next_line(true, 0) != 0)
        return out_break ? -1 : -612;
    if (first_word_is_end(line_buf))
        return 0;
    const char *t = line_buf;
    int indent = 0;
    while (*t == ' ') {
        ++t;
        ++indent;
    }
    if (brace_depth)
        count_braces(t, brace_depth);
    int len = 0;
    if (room < 2 || !squeeze_into(t, out + 1, room - 1, &len))
        return -1000;
    out[0] = static_cast<char>(indent > 255 ? 255 : indent);
    return len + 2;
}

// ---------------------------------------------------------------------------
// list, dir, drop

int program_names_check(int allow_empty, int allow_subprograms, int kind)
{
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    auto restore = on_scope_exit([&] { tok_restore_pos(&cmd_tok, &pos); });

    const char *w = tok_get(&cmd_tok, tok_delims);
    if (*w == '\0')
        return allow_empty ? 0 : err_required("name or _all");
    if (std::strcmp(w, "_all") == 0) {
        const char *t = tok_get(&cmd_tok, tok_delims);
        return *t ? err_not_allowed(t) : 0;
    }
    for (; *w; w = tok_get(&cmd_tok, tok_delims)) {
        ProgramName pn;
        if (!split_program_name(w, &pn))
            return error(198);
        if (pn.dotted && !allow_subprograms) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("subprograms not allowed:  ");
            out_text((pn.owner + "." + pn.name).c_str());
            out_newline();
            return 198;
        }
        if (pn.dotted)
            if (int rc = name_check(pn.owner.c_str(), true))
                return rc;
        if (int rc = name_check(pn.name.c_str(), true))
            return rc;
        bool exists = false;
        if (kind != 2)
            exists = find_exact(pn.name.c_str(), pn.owner.c_str(), POOL_PROGRAM) != nullptr;
        if (!exists && kind != 1)
            exists = find_exact(pn.name.c_str(), pn.owner.c_str(), POOL_PLUGIN) != nullptr;
        if (!exists)
            return not_found(pn.dotted ? pn.owner + "." + pn.name : pn.name);
    }
    return 0;
}

int program_list()
{
    if (int rc = program_names_check(1, 1, 1))
        return rc;
    const char *w = tok_get(&cmd_tok, tok_delims);
    char name[POOL_NAME_SIZE];
    if (*w == '\0' || std::strcmp(w, "_all") == 0) {
        for (void *q = pool_next(nullptr, name, POOL_PROGRAM, nullptr); q;
             q = pool_next(q, name, POOL_PROGRAM, nullptr)) {
            const ProgramEntry *p = static_cast<ProgramEntry *>(q);
            int rc = 0;
            if (p->owner[0] == '\0' && !p->class_program)
                rc = list_with_locals(p, name);
            else if (p->class_program)
                rc = list_one(p, name);
            if (rc)
                return rc;
        }
        return 0;
    }
    for (; *w; w = tok_get(&cmd_tok, tok_delims)) {
        ProgramName pn;
        split_program_name(w, &pn);
        const ProgramEntry *p = static_cast<ProgramEntry *>(
            find_exact(pn.name.c_str(), pn.owner.c_str(), POOL_PROGRAM));
        if (!p)
            continue;
        int rc = pn.dotted ? list_one(p, pn.name.c_str()) : list_with_locals(p, pn.name.c_str());
        if (rc)
            return rc;
    }
    return 0;
}

int program_dir()
{
    long long total = 0;
    char name[POOL_NAME_SIZE];
    out_class = OUT_RESULT;
    for (void *q = pool_next(nullptr, name, POOL_PROGRAM, nullptr); q;
         q = pool_next(q, name, POOL_PROGRAM, nullptr)) {
        const ProgramEntry *p = static_cast<ProgramEntry *>(q);
        const char *label = p->load_stamp && !p->class_program ? "ado"
                            : p->load_stamp                     ? "class"
                                                                : "";
        int32_t size = pool_entry(q)->used;
        total += size;
        char line[PROGRAM_OWNER_SIZE * 2 + 64];
        std::snprintf(line, sizeof line, "%5s %8d  %s", label, static_cast<int>(size),
                      display_name(p, name).c_str());
        out_text(line);
        if (out_newline())
            return out_break;
    }
    if (total > 0) {
        out_spaces(6);
        out_tagl("{hline 8}");
        out_newline();
        char line[32];
        std::snprintf(line, sizeof line, "      %8lld", total);
        out_text(line);
        out_newline();
    }
    out_newline();
    return out_break;
}

int program_drop_cmd()
{
    const char *w = tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(w, "_allado") == 0) {
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (*t)
            return err_not_allowed(t);
        programs_discard_auto();
        return 0;
    }
    tok_unget(&cmd_tok);
    if (int rc = program_names_check(0, 0, 3))
        return rc;
    w = tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(w, "_all") == 0) {
        bool dropped = true;
        while (dropped) {
            dropped = false;
            for (PoolObjectType kind : {POOL_PROGRAM, POOL_PLUGIN}) {
                char name[POOL_NAME_SIZE];
                for (void *q = pool_next(nullptr, name, kind, nullptr); q;
                     q = pool_next(q, name, kind, nullptr)) {
                    const char *owner = kind == POOL_PROGRAM ? static_cast<ProgramEntry *>(q)->owner
                                                             : static_cast<const char *>(q);
                    if (owner[0] == '\0' && program_drop(name)) {
                        dropped = true;
                        break;
                    }
                }
                if (dropped)
                    break;
            }
        }
        return 0;
    }
    for (; *w; w = tok_get(&cmd_tok, tok_delims)) {
        std::string name = w;
        program_drop(name.c_str());
    }
    return 0;
}

void programs_discard_auto()
{
    bool dropped = true;
    while (dropped) {
        dropped = false;
        char name[POOL_NAME_SIZE];
        for (void *q = pool_next(nullptr, name, POOL_PROGRAM, nullptr); q;
             q = pool_next(q, name, POOL_PROGRAM, nullptr)) {
            const ProgramEntry *p = static_cast<ProgramEntry *>(q);
            if (p->load_stamp != 0 && !p->running && p->owner[0] == '\0' && program_drop(name)) {
                dropped = true;
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Services of other parts

int program_class_members(Tokenizer *tok)
{
    rresult_clear();
    tok_skip_blanks(tok);
    while (tok_peek_char(tok) == '.')
        tok_skip_char(tok, '.');
    std::string cls = tok_get(tok, tok_delims);
    if (cls.empty())
        return error(198);
    if (int rc = name_check(cls.c_str(), true))
        return rc;
    if (*tok_get(tok, tok_delims))
        return error(198);
    std::string list;
    char name[POOL_NAME_SIZE];
    for (void *q = pool_next(nullptr, name, POOL_PROGRAM, nullptr); q;
         q = pool_next(q, name, POOL_PROGRAM, nullptr)) {
        const ProgramEntry *p = static_cast<ProgramEntry *>(q);
        if (!p->class_program || cls != p->owner)
            continue;
        std::string item = std::string(list.empty() ? "" : " ") + "." + name;
        if (list.size() + item.size() >= static_cast<size_t>(line_len_max))
            break;
        list += item;
    }
    if (!list.empty())
        rresult_set_macro("names", list.c_str(), static_cast<int>(list.size()));
    return 0;
}

int program_byable(const char *name)
{
    const ProgramEntry *p = static_cast<ProgramEntry *>(program_find(name, cur_owner, 1));
    return p ? static_cast<int>(p->by_kind) : static_cast<int>(BY_NO_PROGRAM);
}

int program_by_kind(const char *word)
{
    return program_byable(word);
}

int program_define_reader(const char *name, int, const char *first_line)
{
    if (find_exact(name, "", POOL_PROGRAM))
        program_drop(name);
    std::vector<char> area(static_cast<size_t>(PROGRAM_BYTES_MAX));
    std::vector<int32_t> offs{0};
    int used = 0;
    int depth = 0;
    // Stores a line with its indentation; counts its braces when asked.
    auto add_line = [&](const char *line, bool braces) {
        const char *t = line;
        int indent = 0;
        while (*t == ' ') {
            ++t;
            ++indent;
        }
        if (braces)
            count_braces(t, &depth);
        int len = 0;
        int room = PROGRAM_BYTES_MAX - used - 1;
        if (room < 2 || !squeeze_into(t, area.data() + used + 1, room, &len))
            return false;
        area[static_cast<size_t>(used)] = static_cast<char>(indent > 255 ? 255 : indent);
        used += len + 2;
        offs.push_back(used);
        return static_cast<int>(offs.size()) - 1 <= PROGRAM_LINES_MAX;
    };
    if (ado_load_is_class) {
        // A class file's loops run under the version they were written for.
        char ver[64];
        cvalue_text("version", ver, sizeof ver);
        add_line((std::string("        version ") + ver).c_str(), false);
    }
    if (!add_line(first_line, true))
        return error(1000);
    while (depth > 0) {
        if (read_next_line(true, 0) != 0)
            return out_break ? 1 : error(612);
        if (!add_line(line_buf, true))
            return error(1000);
    }
    return make_object(name, "", offs, area, 0, 0, 0, false, "");
}
