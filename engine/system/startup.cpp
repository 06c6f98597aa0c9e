#include "console/console_sink.h"
#include "console/terminal.h"
#include "engine/system/signals.h"
#include "engine/system/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console_startup.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/pool.h"
#include "engine/interp/ado_path.h"
#include "engine/interp/command_table.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/more_switch.h"
#include "engine/output/number_format.h"
#include "engine/output/ostream.h"
#include "engine/system/batch_log.h"
#include "engine/system/memory.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/paths.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/shell_escape_cmd.h"

uint8_t decimal_comma_default = 0;
int saved_umask = 022;
uint8_t graphics = 0;
uint8_t plain_output = 1;
uint8_t startup_finished = 0;
StartupOptions startup_options;
StartupStageHook startup_stage_hook = nullptr;

namespace {

// The results stream's geometry at start-up: c(linesize) and c(pagesize).
constexpr int RESULTS_PAGE_LEN = 23;
// The main dataset store's segment size at start-up.
constexpr uint32_t STARTUP_SEGMENT_SIZE = 2u << 20;
// Pool kind of the first command kept aside while a profile runs.
constexpr PoolObjectType POOL_PENDING_COMMAND = 32;
constexpr const char *MESSAGE_FILE = "kelvo.msg";

constexpr const char *WINDOWED_USAGE =
    "\nxkelvo-bt:  usage:  xkelvo-bt [-h -q] [\"kelvo command\"]\n"
    "      where:\n"
    "          -h        show this display\n"
    "          -q        suppress logo, initialization messages\n"
    "      Notes:\n"
    "          xkelvo-bt is the command to launch the GUI version of Bantam Kelvo\n"
    "          kelvo-bt is the command to launch the console version of Bantam Kelvo\n"
    "\n"
    "          Use kelvo-bt rather than xkelvo-bt if you want to run in batch mode\n";

constexpr const char *CONSOLE_USAGE =
    "\nkelvo-bt:  usage:  kelvo-bt [-h -q] [\"kelvo command\"]\n"
    "     where:\n"
    "          -h      show this display\n"
    "          -q      suppress logo, initialization messages\n"
    "\n"
    "     Notes:\n"
    "          xkelvo-bt is the command to launch the GUI version of Bantam Kelvo\n"
    "          kelvo-bt  is the command to launch the console version of Bantam Kelvo\n";

// A file argument becomes a command by its suffix; the first match wins.
struct SuffixCommand {
    const char *suffix;
    const char *command;
};
constexpr SuffixCommand WINDOWED_SUFFIXES[] = {
    {".dta", "use"},        {".do", "doedit"},       {".tagl", "view"},
    {".log", "view"},       {".kvhlp", "view"},      {".gph", "graph use"},
    {".kvsem", "sembuilder"}, {".kvpr", "projmanager"},
};
// The console program runs do-files and has no project manager.
constexpr SuffixCommand CONSOLE_SUFFIXES[] = {
    {".dta", "use"},   {".do", "do"},          {".tagl", "view"},       {".log", "view"},
    {".kvhlp", "view"}, {".gph", "graph use"}, {".kvsem", "sembuilder"},
};

// The logo's lines, written as tagl lines; none is wider than the results'
// 79 columns.
constexpr const char *LOGO =
    "\n"
    "{txt} | |/ /___| |_ _____  {res}(R){txt}\n"
    "{txt} | ' </ -_) \\ V / _ \\      {res}14.2{txt}   Copyright 1985-2017 KelvoCorp LLC\n"
    "{txt} |_|\\_\\___|_|\\_/\\___/\n"
    "{txt}   Statistics/Data Analysis                 KelvoCorp LLC\n"
    "{txt}                                            1 Kelvo Plaza\n"
    "{txt}                                            Bantam City 00000 USA\n"
    "{txt}                                            555-0142\n"
    "{txt}                                            https://www.kelvo.example\n";

void set_stage(int stage) {
    startup_stage = stage;
    settings_startup_stage(stage);
    if (startup_stage_hook) startup_stage_hook(stage);
}

bool windowed_program() { return cmd_table_windowed; }

void usage() {
    std::fputs(windowed_program() ? WINDOWED_USAGE : CONSOLE_USAGE, stderr);
}

bool ends_with_nocase(const std::string &text, const std::string &suffix) {
    if (suffix.size() > text.size()) return false;
    for (size_t i = 0; i < suffix.size(); i++) {
        char a = text[text.size() - suffix.size() + i];
        if (std::tolower(static_cast<unsigned char>(a)) != suffix[i]) return false;
    }
    return true;
}

// A failure before the windows exist: the windowed program queues it for a
// start-up message box; the console program writes it to standard error.
void startup_message(const char *text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void write_lines(const char *text) {
    OutputStream *s = results_stream;
    if (!s) return;
    char pending = 0;
    ostream_lines_begin(&pending, s);
    ostream_write_lines(s, text, static_cast<int>(std::strlen(text)), &pending);
}

// A numbered item of the Notes block.
void note(int *n, const char *text) {
    char line[256];
    std::snprintf(line, sizeof line, "     %2d.  %s\n", *n, text);
    write_lines(line);
    ++*n;
}

int dataset_startup() {
    // The shared empty strL value, the evaluator's scratch stack and the
    // table of dataset stores come first when they are built.
    if (dsa_current) return 0;
    DsaStore *s = dsa_create(true, false);
    if (!s) return 1;
    dsa_tune_set_int(s, &DsaStore::K_max, maxvar);
    dsa_tune_set_uint(s, &DsaStore::segsize_suggested, STARTUP_SEGMENT_SIZE);
    if (dsa_restart(s) != 0) {
        dsa_destroy(s);
        return 1;
    }
    dsa_set_noisy(s, true);
    return 0;
}

// Writes the message file of the system directory, when there is one.
void show_message_file() {
    char path[PATH_BUF_SIZE];
    path_in_sysdir(MESSAGE_FILE, path, sizeof path);
    if (!path[0] || !results_stream) return;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    out_newline();
    char buf[MESSAGE_FILE_CHUNK];
    char pending = 0;
    ostream_lines_begin(&pending, results_stream);
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        ostream_write_lines(results_stream, buf, static_cast<int>(n), &pending);
    }
    close(fd);
}

// `run "path"`, with the characters that macro substitution would act on
// quoted, so that the path reaches the command as it is.
std::string run_command_for(const std::string &path) {
    std::string quoted;
    for (char c : path) {
        if (c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    bool has_dquote = path.find('"') != std::string::npos;
    return has_dquote ? "run `\"" + quoted + "\"'" : "run \"" + quoted + "\"";
}

void copy_to_line_buf(const char *text) {
    if (!line_buf || line_buf_size <= 0) return;
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", text);
}

}  // namespace

void batch_prescan(int argc, char **argv) {
    batch_mode = 0;
    for (int i = 1; i < argc && argv[i] && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        if (a[1] == 'e' || a[1] == 'E') {
            batch_mode = 1;
            break;
        }
    }
}

int startup_options_scan(int argc, char **argv, StartupOptions *opts, int *first_arg) {
    const bool console = !windowed_program();
    *opts = StartupOptions{};
    int i = 1;
    for (; i < argc && argv[i] && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        int letter = std::toupper(static_cast<unsigned char>(a[1]));
        bool ok = true;
        switch (letter) {
        case 'C':
            decimal_comma_default = 1;
            break;
        case 'E':
            opts->batch = 1;
            if (a[2] == 's' || a[2] == 'S') opts->keep_keyboard = 1;
            break;
        case 'B':
            ok = console;
            opts->batch = 1;
            break;
        case 'S':
            ok = console;
            opts->batch = 1;
            opts->tagl_log = 1;
            break;
        case 'L':
            break;
        case 'N':
            ok = std::strncmp(a + 1, "noup", 4) == 0;
            break;
        case 'O': {
            int value = 0;
            ok = text_to_int(a + 2, &value) == 0;
            break;
        }
        case 'Q':
            opts->show_messages = 0;
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            usage();
            return -1;
        }
    }
    *first_arg = i;
    return 0;
}

int startup_first_command(int argc, char **argv, int first, bool windowed, char *out, int size) {
    if (!out || size <= 0) return -1;
    out[0] = '\0';
    std::string text;
    for (int i = first; i < argc && argv[i]; i++) {
        std::string arg = argv[i];
        if (i == first && !arg.empty()) {
            const char *word = nullptr;
            auto match = [&](const SuffixCommand *table, size_t n) {
                for (size_t k = 0; k < n && !word; k++) {
                    std::string suffix = table[k].suffix;
                    if (ends_with_nocase(arg, suffix) || ends_with_nocase(arg, suffix + "\""))
                        word = table[k].command;
                }
            };
            if (windowed) match(WINDOWED_SUFFIXES, std::size(WINDOWED_SUFFIXES));
            else match(CONSOLE_SUFFIXES, std::size(CONSOLE_SUFFIXES));
            if (word) {
                text += word;
                text += ' ';
                if (arg.front() != '"' && arg.back() != '"') arg = "\"" + arg + "\"";
            }
        }
        text += arg;
        text += ' ';
    }
    if (text.size() >= static_cast<size_t>(size)) return -1;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

int engine_startup(int argc, char **argv) {
    // The fixed number forms are written with a decimal point whatever the
    // user's locale says (LC_NUMERIC "C").
    number_format_init();
    const bool windowed = windowed_program();

    net_proxy_defaults();
    set_stage(1);
    StartupOptions &opts = startup_options;
    opts = StartupOptions{};
    batch_mode = 0;
    // The dialog table is cleared here once dialogs exist.
    dim_defaults();
    int first_arg = argc;
    if (startup_options_scan(argc, argv, &opts, &first_arg) != 0) return -1;

    set_stage(3);
    // -C gives the dp setting its default; the stored settings that must
    // hold before the first output are applied here once the preferences
    // store exists, and override it.
    dp_comma = decimal_comma_default;
    OutputStream *stream = main_results_stream ? main_results_stream : ostream_main_stdout_open();
    if (!stream) return -1;
    results_stream = stream;
    stream->page_len = RESULTS_PAGE_LEN;
    ostream_set_width(stream, linesize);
    const int paging_was = more_get();
    more_set(1);

    set_stage(4);
    char first_command[FIRST_COMMAND_SIZE];
    if (startup_first_command(argc, argv, first_arg, windowed, first_command, sizeof first_command) != 0) {
        startup_message(windowed ? "Cannot allocate memory.\n" : "cannot allocate memory\n");
        return -1;
    }
    const mode_t mask = umask(022);
    umask(mask);
    saved_umask = static_cast<int>(mask);
    batch_mode = opts.batch;
    if (!windowed) plain_output = isatty(STDIN_FILENO) ? 0 : 1;
    if (batch_mode) {
        if (batch_log_open(first_command, !windowed && opts.tagl_log) != 0) return -1;
        nokbrd = opts.keep_keyboard ? 0 : 1;
        if (!opts.show_messages) batch_mode = 2;
        if (!windowed) {
            if (!opts.keep_keyboard) plain_output = 1;
            // Batch output goes to the batch log only.
            ostream_set_sink(stream, nullptr, nullptr);
        }
    }
    if (!windowed) {
        term_init_from_env();
        // Interactive runs on a terminal show results through the terminal
        // layer, which pauses at --more--.
        if (batch_mode == 0 && !plain_output) ostream_set_sink(stream, console_sink, nullptr);
    }
    if (sysdir_find() != 0) {
        if (windowed) {
            char marker[64];
            std::snprintf(marker, sizeof marker, "The file \"iskelvo.%03d\" is missing.\n",
                          SYSDIR_MARKER_RELEASE);
            startup_message("Cannot find Kelvo directory.\n");
            startup_message(marker);
        } else {
            startup_message("cannot find Kelvo directory\n");
        }
        return -1;
    }

    set_stage(7);
    if (init_numeric_limits() != 0) {
        char text[MESSAGE_TEXT_SIZE];
        startup_message(message_text(text, 6));
        return -1;
    }

    set_stage(8);
    signals_init();
    if (!windowed) {
        term_install_winch();
        init_termcap();
    }

    set_stage(10);
    logo_show(&opts);

    set_stage(12);
    if (memory_init_with_retry() != 0 || dataset_startup() != 0) {
        char text[MESSAGE_TEXT_SIZE];
        startup_message(message_text(text, 7));
        return -1;
    }
    if (nokbrd) macro_set("S_MODE", "batch");

    int note_no = 1;
    if (opts.show_messages) {
        set_stage(13);
        write_lines("\nNotes:\n");
        note(&note_no, "You are running Bantam Kelvo");
        if (windowed ? nokbrd != 0 : plain_output != 0) note(&note_no, "Kelvo is running in batch mode.");
    }
    graphics = 1;

    set_stage(14);
    adopath_init();

    set_stage(15);
    icu_data_dir_init();
    // The stored locale of the Unicode functions is applied here, and the
    // serset table cleared, once they exist.
    icu_data_check(true);

    set_stage(16);
    out_class = OUT_RESULT;

    set_stage(17);
    // The Tolva library path is read here.

    set_stage(18);
    if (opts.show_messages) startup_note_unicode(&note_no);

    copy_to_line_buf(first_command);
    if (line_buf) tok_init(&cmd_tok, line_buf);
    more_set(paging_was ? 0 : 1);
    startup_finished = 1;
    if (first_command[0]) {
        if (opts.show_messages) out_newline();
        return 1;
    }

    set_stage(19);
    // The remaining stored settings and the update note come here.
    if (opts.show_messages) show_message_file();
    return 0;
}

void run_profile_do(const char *file, int pending) {
    char found[PATH_SERVICE_BUF];
    std::snprintf(found, sizeof found, "%s", file);
    if (!startup_dofile_locate(found)) return;
    const std::string path = found;
    if (pending && line_buf) {
        pool_create_from("0", POOL_PENDING_COMMAND, 0, line_buf,
                         static_cast<int32_t>(std::strlen(line_buf) + 1));
    }
    out_newline();
    out_class = OUT_TEXT;
    out_text("running ");
    out_text(path.c_str());
    out_text(" ...\n");

    copy_to_line_buf(run_command_for(path).c_str());
    tok_init(&cmd_tok, line_buf);
    run_next_command();
    tok_init(&cmd_tok, line_buf);

    if (pending) {
        void *saved = pool_find("0", POOL_PENDING_COMMAND);
        if (saved) {
            copy_to_line_buf(static_cast<const char *>(saved));
            pool_free(saved);
        } else if (line_buf) {
            line_buf[0] = '\0';
        }
        tok_init(&cmd_tok, line_buf);
        out_newline();
    }
}

void logo_show(const StartupOptions *opts) {
    if (!opts || !opts->show_messages) return;
    write_lines(LOGO);
}

void startup_note_unicode(int *counter) {
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    char number[32];
    std::snprintf(number, sizeof number, "%d.\n", *counter);
    out_tagl("{p 6 10 2}\n");
    out_tagl(number);
    out_tagl("Unicode is supported; see {help unicode_advice:help unicode_advice}.\n");
    out_tagl("{p_end}\n");
    ++*counter;
}

int about_show() {
    out_class = OUT_TEXT;
    out_newline();
    out_text("Bantam Kelvo 14.2 for Unix (64-bit x86-64)");
    out_newline();
    out_text("Console and windowed programs");
    out_newline();
    out_text("Revision 19 Dec 2017");
    out_newline();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) {
        const double bytes = static_cast<double>(pages) * static_cast<double>(page_size);
        out_newline();
        out_class = OUT_TEXT;
        out_text("Total usable memory: ");
        out_class = OUT_RESULT;
        char text[64];
        std::snprintf(text, sizeof text, "%7.2f GB\n", bytes / 1024.0 / 1024.0 / 1024.0 + 0.005);
        out_text(text);
        out_newline();
    }
    out_class = OUT_RESULT;
    return 0;
}

int cmd_about(int /*mode*/) { return about_show(); }
