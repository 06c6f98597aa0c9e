#include "engine/ext/plugin.h"
#include "engine/interp/ado_autoload.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/program_cmd.h"
#include "engine/system/settings.h"

int ado_load_depth = 0;
int ado_load_stamp = 0;
uint8_t ado_load_is_class = 0;
uint8_t not_loading_ado = 1;

namespace {

// The fixed part of a load-state object; the saved line follows it.
struct LoadState {
    int32_t stamp;
    TokenPos pos;
    uint8_t is_class;
    char owner[PROGRAM_NAME_SIZE];
    char word[CMD_WORD_MAX + 1];
};

// The saved line is counted this much longer than line_buf's text.
constexpr int LOAD_STATE_SLACK = 11;

void depth_name(char *out, size_t size, int depth)
{
    std::snprintf(out, size, "%d", depth);
}

// "{bf}word{sf}" after the tagl reset, in the error class.
void error_word_lead()
{
    out_class = OUT_ERROR;
    out_tagl_reset();
}

}  // namespace

int cmd_run_unrecognized()
{
    void *p = program_find(cmd_word, cur_owner, 3);
    if (p) {
        if (pool_entry(p)->kind == POOL_PLUGIN)
            return plugin_invoke(p, PLUGIN_ENTRY, 0, nullptr);
        return level_run(LEVEL_PROGRAM, false);
    }
    if (int rc = ado_autoload("ado", true))
        return rc;
    return level_run(LEVEL_PROGRAM, false);
}

int ado_autoload(const char *suffix, bool check_defined)
{
    const bool is_class = std::strcmp(suffix, "class") == 0;
    if (name_check(cmd_word, false) != 0) {
        if (is_class)
            return 199;
        error_word_lead();
        out_tagl("{bf}");
        out_text(cmd_word);
        out_tagl("{sf}");
        out_text(" is not a valid command name\n");
        return 199;
    }

    char found[PATH_SERVICE_BUF];
    if (!adopath_find_file(cmd_word, suffix, 1, found) ||
        std::strlen(found) >= sizeof cmd_parse.using_name) {
        error_word_lead();
        out_text("command");
        out_text(" ");
        out_tagl("{bf}");
        out_text(cmd_word);
        out_tagl("{sf}");
        out_text(" is unrecognized");
        out_newline();
        return 199;
    }
    std::memcpy(cmd_parse.using_name, found, std::strlen(found) + 1);

    if (!adoload_push(&cmd_tok, ado_load_depth, is_class))
        return error(199);
    ado_load_depth += 1;
    const uint8_t loading_before = not_loading_ado;
    not_loading_ado = 0;
    int rc = level_run(LEVEL_RUN, false);
    not_loading_ado = loading_before;
    ado_load_depth -= 1;
    if (!adoload_pop(&cmd_tok, ado_load_depth))
        return 9403;

    if (rc != 0) {
        out_class = OUT_INPUT;
        out_text("(error occurred while loading ");
        out_text(cmd_word);
        out_text(".");
        out_text(suffix);
        out_text(")\n");
        programs_discard_auto();
        return rc;
    }
    if (!check_defined)
        return 0;
    void *p = nullptr;
    if (is_class) {
        int found_flag = 0;
        p = program_find_local(cmd_word, cur_owner, &found_flag);
    } else {
        p = program_find(cmd_word, cur_owner, 1);
    }
    if (p)
        return 0;
    error_word_lead();
    out_text("command");
    out_text(" ");
    out_tagl("{bf}");
    out_text(cmd_word);
    out_tagl("{sf}");
    out_text(" not defined by ");
    out_text(cmd_word);
    out_text(".");
    out_text(suffix);
    out_text("\n");
    return 199;
}

int adoload_push(Tokenizer *tok, int depth, bool is_class)
{
    char name[32];
    depth_name(name, sizeof name, depth);
    const size_t text_len = std::strlen(line_buf);
    const int32_t saved_len = static_cast<int32_t>(text_len) + LOAD_STATE_SLACK;
    void *payload = pool_create(name, POOL_COMMAND_BUFFER, saved_len,
                                static_cast<int32_t>(sizeof(LoadState)) + saved_len);
    if (!payload) {
        out_error("...meaning insufficient memory to load ado-file\n");
        return 0;
    }
    std::memset(payload, 0, sizeof(LoadState) + static_cast<size_t>(saved_len));
    LoadState *st = static_cast<LoadState *>(payload);
    st->stamp = ado_load_stamp;
    tok_save_pos(tok, &st->pos);
    st->is_class = ado_load_is_class;
    std::memcpy(st->owner, cur_owner, sizeof st->owner);
    std::memcpy(st->word, cmd_word, sizeof st->word);
    std::memcpy(static_cast<char *>(payload) + sizeof(LoadState), line_buf, text_len + 1);

    std::snprintf(cur_owner, sizeof cur_owner, "%s", cmd_word);
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "\"%s\"", cmd_parse.using_name);
    tok_init(tok, line_buf);
    ado_load_is_class = is_class ? 1 : 0;
    ado_load_stamp = cmd_counter;
    return 1;
}

int adoload_pop(Tokenizer *tok, int depth)
{
    char name[32];
    depth_name(name, sizeof name, depth);
    void *payload = pool_lookup(name, POOL_COMMAND_BUFFER, nullptr);
    if (!payload) {
        ado_load_stamp = 0;
        return 0;
    }
    LoadState st;
    std::memcpy(&st, payload, sizeof st);
    const char *text = static_cast<const char *>(payload) + sizeof(LoadState);
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", text);
    pool_free(payload);
    tok_restore_pos(tok, &st.pos);
    std::memcpy(cur_owner, st.owner, sizeof cur_owner);
    std::memcpy(cmd_word, st.word, sizeof cmd_word);
    // The stamp of the load that just finished is still in force here, so
    // that its programs are never dropped at once.
    adoload_budget();
    ado_load_is_class = st.is_class;
    ado_load_stamp = st.stamp;
    return 1;
}

void adoload_budget()
{
    const long long budget = static_cast<long long>(adosize) * 1000;
    for (;;) {
        long long sum = 0;
        int best = cmd_counter;
        std::string candidate;
        int candidate_load = 0;
        bool in_run = false;
        bool run_excluded = false;
        int run_stamp = 0;
        char name[POOL_NAME_SIZE];
        for (void *q = pool_next(nullptr, name, POOL_PROGRAM, nullptr); q;
             q = pool_next(q, name, POOL_PROGRAM, nullptr)) {
            const ProgramEntry *p = static_cast<ProgramEntry *>(q);
            if (p->load_stamp == 0)
                continue;
            sum += pool_entry(q)->used;
            if (!p->class_program) {
                // A local program goes with its owner.
                if (p->owner[0] == '\0' && !p->running && p->cmd_stamp < best) {
                    best = p->cmd_stamp;
                    candidate = name;
                    candidate_load = p->load_stamp;
                }
                continue;
            }
            // A class program follows its members: they form one run.
            if (!in_run) {
                in_run = true;
                run_stamp = p->cmd_stamp;
                run_excluded = p->running != 0;
            } else {
                if (p->cmd_stamp > run_stamp)
                    run_stamp = p->cmd_stamp;
                run_excluded = run_excluded || p->running;
            }
            if (p->owner[0] == '\0') {
                in_run = false;
                if (!run_excluded && run_stamp < best) {
                    best = run_stamp;
                    candidate = name;
                    candidate_load = p->load_stamp;
                }
            }
        }
        if (sum < budget || candidate.empty() || candidate_load == ado_load_stamp)
            return;
        if (!program_drop(candidate.c_str()))
            return;
    }
}
