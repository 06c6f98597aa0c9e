// The prefix commands: capture, quietly and noisily, break and nobreak,
// varabbrev and novarabbrev. Each sets its state, runs the rest of its line
// through the dispatcher and puts the state back.
//
// Needs: the command line state and Break switch (execute.h), the
// dispatcher, the output primitives, the settings of engine/system.
#pragma once

// Prefix commands: each runs the rest of its line through the dispatcher.
int cmd_capture(int mode);
int cmd_quietly(int mode);     // mode 1 quietly, 0 noisily
int cmd_break_prefix(int mode);  // mode 1 break, 0 nobreak
int cmd_varabbrev(int mode);   // mode 0 varabbrev, 1 novarabbrev
