// The beep and more commands: the bell (nothing in either program) and an
// immediate --more-- prompt.
//
// Needs: the tokenizer and by state of the interpreter, the output stream.
#pragma once

int beep_cmd(int mode);
// Returns the output-interrupted code after the prompt.
int more_cmd(int mode);

// The bell: nothing in either program.
void os_beep();
