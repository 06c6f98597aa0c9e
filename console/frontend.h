// Front-end services the engine calls. The windowed program runs its windows
// through them; the console program has no windows, so here they do nothing
// beyond what a terminal needs.
#pragma once
#include <cstdint>

// Time-sliced event pump and full drain of pending window events.
void pump_gui_events();
void drain_gui_events();

// Key-input ring buffer of the windowed program.
void gui_putkey(int key);
void gui_putstr(const char *text);

// Set by modal operations of the windowed program while they run.
extern uint8_t engine_busy;
// Set while event draining is held off.
extern uint8_t drain_suppress;

// Status bar text; NULL shows the working directory.
void statusbar_set(const char *text);
void statusbar_get(char *buffer, int size);
