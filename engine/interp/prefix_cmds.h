// The prefix commands: capture, quietly and noisily, break and nobreak,
// varabbrev and novarabbrev. Each sets its state, runs the rest of its line
// through the dispatcher and puts the state back.
//
// Needs: the command line state and Break switch (execute.h), the
// dispatcher, the output primitives, the settings of engine/system.
#pragma once

// Prefix commands: each runs the rest of its line through the dispatcher.
int capture_cmd(int mode);
int quietly_cmd(int mode);     // mode 1 quietly, 0 noisily
int break_prefix_cmd(int mode);  // mode 1 break, 0 nobreak
int varabbrev_cmd(int mode);   // mode 0 varabbrev, 1 novarabbrev
