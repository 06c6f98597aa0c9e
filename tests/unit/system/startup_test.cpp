#include "engine/system/startup.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/interp/command_table.h"
#include "engine/interp/execute.h"
#include "engine/output/ostream.h"
#include "engine/system/exit.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

namespace {

// argv from words; argv[0] is the program.
struct Args {
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {
        words_.insert(words_.begin(), "kelvo-bt");
        for (std::string &w : words_) ptrs_.push_back(w.data());
        ptrs_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char **argv() { return ptrs_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char *> ptrs_;
};

class ProgramKind {
public:
    explicit ProgramKind(bool windowed) : saved_(cmd_table_windowed) { cmd_table_windowed = windowed; }
    ~ProgramKind() { cmd_table_windowed = saved_; }

private:
    bool saved_;
};

TEST(Startup, OptionScan) {
    struct Row {
        bool windowed;
        std::vector<std::string> args;
        int rc;
        int first;  // index of the first plain argument
        uint8_t show, batch, keep, tagl;
    };
    const Row rows[] = {
        {false, {}, 0, 1, 1, 0, 0, 0},
        {false, {"-q"}, 0, 2, 0, 0, 0, 0},
        {false, {"-Q", "-e", "do", "job.do"}, 0, 3, 0, 1, 0, 0},
        {false, {"-es"}, 0, 2, 1, 1, 1, 0},
        {false, {"-ES"}, 0, 2, 1, 1, 1, 0},
        {false, {"-b"}, 0, 2, 1, 1, 0, 0},
        {false, {"-s"}, 0, 2, 1, 1, 0, 1},
        {false, {"-L", "-C", "-o12", "-noupdate"}, 0, 5, 1, 0, 0, 0},
        {false, {"x", "-q"}, 0, 1, 1, 0, 0, 0},  // options end at a plain word
        {false, {"-Noup"}, -1, 0, 0, 0, 0, 0},
        {false, {"-nox"}, -1, 0, 0, 0, 0, 0},
        {false, {"-o"}, -1, 0, 0, 0, 0, 0},
        {false, {"-o1x"}, -1, 0, 0, 0, 0, 0},
        {false, {"-h"}, -1, 0, 0, 0, 0, 0},
        {false, {"-"}, -1, 0, 0, 0, 0, 0},
        {true, {"-e"}, 0, 2, 1, 1, 0, 0},
        {true, {"-b"}, -1, 0, 0, 0, 0, 0},  // console-only letters
        {true, {"-s"}, -1, 0, 0, 0, 0, 0},
    };
    for (const Row &r : rows) {
        ProgramKind kind(r.windowed);
        Args a(r.args);
        StartupOptions o;
        int first = 0;
        testing::internal::CaptureStderr();
        int rc = startup_options_scan(a.argc(), a.argv(), &o, &first);
        std::string err = testing::internal::GetCapturedStderr();
        std::string label = r.args.empty() ? "(none)" : r.args[0];
        EXPECT_EQ(rc, r.rc) << label;
        if (rc != 0) {
            EXPECT_NE(err.find(r.windowed ? "xkelvo-bt:  usage:" : "\nkelvo-bt:  usage:"), std::string::npos);
            continue;
        }
        EXPECT_EQ(err, "") << label;
        EXPECT_EQ(first, r.first) << label;
        EXPECT_EQ(o.show_messages, r.show) << label;
        EXPECT_EQ(o.batch, r.batch) << label;
        EXPECT_EQ(o.keep_keyboard, r.keep) << label;
        EXPECT_EQ(o.tagl_log, r.tagl) << label;
    }
    decimal_comma_default = 0;
}

TEST(Startup, BatchPrescan) {
    struct Row { std::vector<std::string> args; int batch; };
    const Row rows[] = {
        {{}, 0}, {{"-q"}, 0}, {{"-q", "-E"}, 1}, {{"-es"}, 1}, {{"x", "-e"}, 0},
    };
    const int saved = batch_mode;
    for (const Row &r : rows) {
        Args a(r.args);
        batch_prescan(a.argc(), a.argv());
        EXPECT_EQ(batch_mode, r.batch);
    }
    batch_mode = saved;
}

TEST(Startup, FirstCommandBySuffix) {
    struct Row { bool windowed; std::vector<std::string> args; const char *command; };
    const Row rows[] = {
        {true, {"/d/auto.DTA"}, "use \"/d/auto.DTA\" "},
        {true, {"display", "2"}, "display 2 "},
        {true, {"my file.dta"}, "use \"my file.dta\" "},
        {true, {"\"x.dta\""}, "use \"x.dta\" "},
        {true, {"a.do", "b.dta"}, "doedit \"a.do\" b.dta "},
        {true, {"notes.LOG"}, "view \"notes.LOG\" "},
        {true, {"p.kvpr"}, "projmanager \"p.kvpr\" "},
        {true, {"g.gph"}, "graph use \"g.gph\" "},
        {true, {"do", "-q"}, "do -q "},
        {false, {"job.do"}, "do \"job.do\" "},
        {false, {"p.kvpr"}, "p.kvpr "},
        {true, {}, ""},
        {true, {""}, " "},
    };
    for (const Row &r : rows) {
        Args a(r.args);
        char out[FIRST_COMMAND_SIZE];
        ASSERT_EQ(startup_first_command(a.argc(), a.argv(), 1, r.windowed, out, sizeof out), 0);
        EXPECT_STREQ(out, r.command);
    }
    // A command that does not fit is refused, not cut.
    Args a({std::string(FIRST_COMMAND_SIZE - 1, 'x')});
    char out[FIRST_COMMAND_SIZE];
    EXPECT_EQ(startup_first_command(a.argc(), a.argv(), 1, false, out, sizeof out), -1);
    Args b({std::string(FIRST_COMMAND_SIZE - 2, 'x')});
    EXPECT_EQ(startup_first_command(b.argc(), b.argv(), 1, false, out, sizeof out), 0);
}

// Start-up runs once per process, so each run is a fresh process (a death
// test of the thread-safe style): it reports the stages it wrote, its result
// and the first command on standard error.
void run_startup(std::vector<std::string> words, bool installed = true) {
    // An installation directory of its own: the marker file is all it needs.
    char sysdir[] = "/tmp/kelvo-sysdir-XXXXXX";
    if (!mkdtemp(sysdir)) std::_Exit(9);
    const std::string marker = std::string(sysdir) + "/iskelvo.140";
    if (installed) close(open(marker.c_str(), O_CREAT | O_WRONLY, 0600));
    // The working directory is the last place searched.
    if (chdir(sysdir) != 0) std::_Exit(9);
    setenv("SYSDIR_KELVO", (std::string(sysdir) + "/").c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(9);
    cmd_table_windowed = false;
    startup_stage_hook = [](int stage) { std::fprintf(stderr, "<%d>", stage); };
    std::fprintf(stderr, "stages:");
    Args a(std::move(words));
    int rc = engine_startup(a.argc(), a.argv());
    std::fprintf(stderr, " rc=%d line=[%s] numeric=%s", rc, line_buf, std::setlocale(LC_NUMERIC, nullptr));
    std::fflush(stderr);
    unlink(marker.c_str());
    rmdir(sysdir);
    std::_Exit(0);
}

class StartupStages : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartupStages, QuietRunWithoutCommand) {
    EXPECT_EXIT(run_startup({"-q"}), testing::ExitedWithCode(0),
                "stages:<1><3><4><7><8><10><12><14><15><16><17><18><19> rc=0 line=\\[\\] numeric=C");
}

TEST_F(StartupStages, NotesWhenMessagesAreShown) {
    EXPECT_EXIT(run_startup({}), testing::ExitedWithCode(0),
                "stages:<1><3><4><7><8><10><12><13><14><15><16><17><18><19> rc=0");
}

TEST_F(StartupStages, FirstCommandStopsBeforeTheLateStage) {
    EXPECT_EXIT(run_startup({"-q", "display", "1"}), testing::ExitedWithCode(0),
                "stages:<1><3><4><7><8><10><12><14><15><16><17><18> rc=1 line=\\[display 1 \\]");
}

TEST_F(StartupStages, UsageErrorStopsAtTheFirstStage) {
    EXPECT_EXIT(run_startup({"-x"}), testing::ExitedWithCode(0), "stages:<1>.*kelvo-bt:  usage:.* rc=-1 ");
}

TEST_F(StartupStages, MissingInstallationStopsAtStageFour) {
    EXPECT_EXIT(run_startup({"-q"}, false), testing::ExitedWithCode(0),
                "stages:<1><3><4>cannot find Kelvo directory\n rc=-1 ");
}

// The staged exit in a fresh process whose temporary directory is `dir`:
// makes temporary files of several kinds, sets the stage and exits with
// `status`, reporting the teardown steps on standard error.
void run_exit(const char *dir, int stage, int status) {
    setenv("KELVOTMP", dir, 1);
    temp_dir_init();
    char name[TMPNAME_SIZE];
    for (int i = 0; i < 3; i++) close(tmpfile_create(name));
    close(tmpfile_create_kind(name, 'G', 1));
    close(tmpfile_create_kind(name, 'Q', 7));
    close(open(estimates_file_name, O_CREAT | O_WRONLY, 0600));
    ostream_main_stdout_open();
    startup_stage = stage;
    exit_step_hook = [](int step) { std::fprintf(stderr, "<%d>", step); };
    std::fprintf(stderr, "steps:");
    exit_program(status);
}

class ExitStages : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The re-run child finds the parent's directory in the environment.
        const char *dir = std::getenv("KELVO_EXIT_TEST_DIR");
        if (dir) {
            dir_ = dir;
        } else {
            char templ[] = "/tmp/kelvo-exit-XXXXXX";
            ASSERT_NE(mkdtemp(templ), nullptr);
            dir_ = templ;
            setenv("KELVO_EXIT_TEST_DIR", templ, 1);
        }
    }
    void TearDown() override {
        rmdir(dir_.c_str());
        unsetenv("KELVO_EXIT_TEST_DIR");
    }
    std::vector<std::string> files_left() {
        std::vector<std::string> left;
        DIR *d = opendir(dir_.c_str());
        if (!d) return left;
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") left.push_back(n);
        }
        closedir(d);
        return left;
    }
    std::string dir_;
};

TEST_F(ExitStages, EarlyFailureUndoesOnlyWhatWasReached) {
    EXPECT_EXIT(run_exit(dir_.c_str(), 7, 3), testing::ExitedWithCode(3), "steps:<5><6><7><9><10>$");
    EXPECT_EQ(files_left(), std::vector<std::string>{});
}

TEST_F(ExitStages, FullRunUndoesEveryStage) {
    EXPECT_EXIT(run_exit(dir_.c_str(), 19, 0), testing::ExitedWithCode(0),
                "steps:<1><2><3><4><5><6><7><8><9><10>$");
    EXPECT_EQ(files_left(), std::vector<std::string>{});
}

TEST_F(ExitStages, FirstCommandRunSkipsTheLateStage) {
    EXPECT_EXIT(run_exit(dir_.c_str(), 18, 0), testing::ExitedWithCode(0),
                "steps:<1><3><4><5><6><7><8><9><10>$");
    EXPECT_EQ(files_left(), std::vector<std::string>{});
}

}  // namespace
