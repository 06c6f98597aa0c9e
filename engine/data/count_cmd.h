// count [if] [in] (by allowed), the two observation-limit checks of the
// commands that cannot handle more than 2 billion observations, and the
// results-stream flush for the front end.
#pragma once
#include <cstdint>

// More observations than this fail the checks.
constexpr int32_t OBS_LIMIT_MAX = 2147483620;

int count_cmd(int mode);
// 0, or 459 after the explanation (command name in bold when given).
int obs_limit_check(const char *command);
int obs_limit_check_oldcmd(const char *command);
void results_flush();
