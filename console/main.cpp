// kelvo-bt, the console program: the engine's start-up in its fixed order,
// the start-up do-files, the command given on the command line, and then,
// in interactive runs only, the loop that reads command lines and runs them.
//
// Every way out goes through exit_program. The status is 0 for a normal end
// (the exit command, or the end of standard input, or -h), 2 after a usage
// error, 1 when start-up fails, and 1 when a batch run's command ended with a
// nonzero return code (the batch log shows the code itself).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "console/console_startup.h"
#include "console/console_sink.h"
#include "console/frontend.h"
#include "console/line_editor.h"
#include "console/terminal.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/exit.h"
#include "engine/system/line_input.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"
#include "engine/system/temp_files.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
// The option letters of the console program (either case).
constexpr const char *KNOWN_OPTION_LETTERS = "BCELNOQS";

// The end of standard input at any prompt ends the program normally; an
// open prompt line is ended first.
[[noreturn]] void end_of_input()
{
    if (!plain_output)
        std::fputc('\n', stdout);
    else if (results_stream)
        out_newline();
    out_flush();
    exit_program(EXIT_OK);
}

// The prompt of a keyboard line. On a terminal it goes straight to the
// screen, where the terminal itself echoes what is typed; when input comes
// from a pipe or a file the prompt and the line are shown through the
// results, as a log shows them.
void write_prompt()
{
    if (!plain_output) {
        out_flush();
        ostream_more_reset(results_stream);
        term_prompt();
        return;
    }
    ostream_more_reset(results_stream);
    ostream_input_style(results_stream);
    out_text(". ");
    ostream_flush(results_stream);
}

// The line just read, after its prompt: shown when input is not a terminal,
// else written to the logs only.
void record_line(const char *line)
{
    std::string text = set_line_masked(line);
    text += '\n';
    if (plain_output) {
        out_text(text.c_str());
        return;
    }
    ostream_input_begin(results_stream);
    ostream_write_text(results_stream, ". ", 2);
    ostream_write_text(results_stream, text.c_str(), static_cast<int>(text.size()));
    ostream_input_end(results_stream);
}

// Every keyboard line of the console program: prompt, the line (edited on
// a terminal, else a plain line of standard input), and its echo. Lines read for the command line reader's own directives and for
// nested readers come through here too.
int console_line_reader(char *buf, int size)
{
    const bool shown = out_class >= out_quiet_level && results_stream;
    OutputState saved = out_state_save();
    out_class = OUT_INPUT;
    if (shown)
        write_prompt();
    bool too_long = false;
    int n;
    if (console_editor_usable()) {
        n = console_edit_line(buf, size);
        if (n >= 0) term_write_flush("\n", 1);
    } else {
        n = line_read_into(stdin, buf, size, &too_long);
    }
    if (n < 0)
        end_of_input();
    while (n > 0 && buf[n - 1] == ' ')
        buf[--n] = '\0';
    if (shown)
        record_line(buf);
    if (too_long)
        out_error("input too long\n");
    out_state_restore(saved);
    return n;
}

// True when the option scan stopped at -h: the usage text was asked for, it
// does not report an error. The scan stops at the first option whose letter
// it does not know, which decides here; a malformed -n or -o before the -h
// is not told apart.
bool usage_asked_for(int argc, char **argv)
{
    for (int i = 1; i < argc && argv[i][0] == '-'; i++) {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argv[i][1])));
        if (letter == 'H')
            return true;
        if (!letter || !std::strchr(KNOWN_OPTION_LETTERS, letter))
            return false;
    }
    return false;
}

// The first command, echoed after ". " unless a quiet batch run asked not to.
int run_first_command()
{
    if (batch_mode != 2) {
        OutputState saved = out_state_save();
        out_class = OUT_INPUT;
        out_text(". ");
        out_text(set_line_masked(line_buf ? line_buf : "").c_str());
        out_newline();
        out_state_restore(saved);
    }
    engine_executing = 1;
    int go_on = run_next_command();
    engine_executing = 0;
    return go_on;
}

}  // namespace

[[noreturn]] void console_main(int argc, char **argv)
{
    parse_record_clear(&cmd_parse);
    input_console_reader = console_line_reader;
    temp_dir_init();
    graph_window_state_init();

    int rc = engine_startup(argc, argv);
    if (rc < 0) {
        // Only the option scan runs at stage 1.
        if (startup_stage > 1)
            exit_program(EXIT_FAILED);
        exit_program(usage_asked_for(argc, argv) ? EXIT_OK : EXIT_USAGE);
    }

    run_profile_do(SYSPROFILE_FILE, rc > 0);
    run_profile_do(PROFILE_FILE, rc > 0);

    if (rc > 0) {
        int go_on = run_first_command();
        if (batch_mode == 0 && go_on == 0) {
            out_flush();
            exit_program(EXIT_OK);
        }
    }
    if (batch_mode != 0) {
        out_flush();
        exit_program(rc > 0 && last_rc != 0 ? EXIT_FAILED : EXIT_OK);
    }

    out_newline();
    for (;;) {
        engine_executing = 0;
        if (read_next_line(false, 1) != 0)
            end_of_input();
        engine_executing = 1;
        if (run_next_command() == 0)
            break;
    }
    engine_executing = 0;
    out_flush();
    exit_program(EXIT_OK);
}

int main(int argc, char **argv)
{
    console_main(argc, argv);
}
