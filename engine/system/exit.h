// The one way the program ends.
//
// `exit_program` tears down, in a fixed order, only what start-up had begun
// (judged by `startup_stage`), removes every temporary file the process made,
// and ends the process with the status, or replaces it by a fresh windowed
// program when an update asked for a restart.
//
// Needs: the start-up state, the dataset store, the scratch stack, the output
// stream, the temporary files, the review buffer.
#pragma once
#include <cstdint>

// Set by the update command after it installed new executables.
extern uint8_t restart_requested;

// The teardown steps, in the order exit runs them (for the step hook).
enum ExitStep {
    EXIT_CLASSES = 1,      // class-system nodes (status 0 only)
    EXIT_POSTFILES = 2,    // postfiles and snapshots (stage 19)
    EXIT_TOLVA = 3,        // stage 18
    EXIT_SERSETS = 4,      // stage 16
    EXIT_DATASETS = 5,     // dataset stores and the scratch stack (always)
    EXIT_RESULTS = 6,      // flush the results stream (stage 4)
    EXIT_GRAPHS = 7,       // graphs (always)
    EXIT_SIGNALS = 8,      // signal handlers and terminal mode (stage 9)
    EXIT_FRONT_END = 9,    // front end and preferences (stage 1)
    EXIT_TEMPFILES = 10,   // temporary files (always)
};
// Called with each step as it runs (null: nothing).
using ExitStepHook = void (*)(int step);
extern ExitStepHook exit_step_hook;

[[noreturn]] void exit_program(int status);
// Replaces the process by "xkelvo-bt" from the system directory, without
// arguments; returns 0 only when that fails.
int restart_now();
