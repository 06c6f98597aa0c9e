#include "console/frontend.h"

#include <cstdio>

uint8_t engine_busy = 0;
uint8_t drain_suppress = 0;

void pump_gui_events() {}
void drain_gui_events() {}
void gui_putkey(int) {}
void gui_putstr(const char *) {}
void statusbar_set(const char *) {}

void statusbar_get(char *buffer, int size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
}
