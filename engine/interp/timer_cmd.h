// The timer command and its numbered stopwatches 1..TIMER_COUNT.
//
// Needs: time stamps (engine/system), the tokenizer, stored results, errors.
#pragma once

constexpr int TIMER_COUNT = 100;
void timer_on(int n);
void timer_off(int n);
void timer_clear(int n);  // -1 clears all
void timer_value(int n, double *seconds, double *count);
int timer_cmd(int mode);
