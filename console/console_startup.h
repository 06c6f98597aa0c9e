// The console program's forms of three start-up and shutdown services whose
// windowed forms use message boxes: the memory retry, the HTTP proxy reset
// and the notice before an update restarts the program. Also the reset of
// the graph-window state at start-up, which has nothing to reset while the
// console has no graph context.
//
// `memory_init_with_retry` runs the engine's memory layout (`memory_init`);
// when that fails with other dimensions than the defaults it says so on
// standard error, falls back to maxvar 120 and matsize 100 and tries once
// more. `net_proxy_defaults` runs first in the engine start-up.
// `update_restart_notice` warns, waits, and ends the program through the
// staged exit with the restart flag set; it does not return.
//
// Needs: the engine's memory layout and dimension settings, the proxy
// settings, the output primitives, the staged exit.
#pragma once
#include <cstdint>

// The proxy port the console program starts with.
constexpr int NET_PROXY_PORT_DEFAULT = 80;

// Set when the first memory attempt failed and the defaults were forced.
extern uint8_t memory_defaults_forced;

int memory_init_with_retry();
void net_proxy_defaults();
[[noreturn]] void update_restart_notice();
void graph_window_state_init();
