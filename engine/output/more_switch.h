// The --more-- switch: whether the Results window's stream pages, and the
// setting that records it.
//
// Needs: the results stream (ostream.h), the more setting (engine/system).
#pragma once
#include <cstdint>

// 1 while --more-- paging is off.
extern uint8_t more_off_flag;
// Records off and switches the results stream's paging when it changes.
void more_set_off(int off);
// The same without the change test.
void more_set(int off);
// 1 when the results stream pages.
int more_get();
