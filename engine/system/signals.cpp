#include "engine/system/signals.h"

#include "engine/expr/math_kernels.h"
#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"

namespace {

bool installed = false;
bool sigint_installed = false;

void on_sigint(int) { out_break = 1; }

void on_sigfpe(int) { fpe_flag = 1; }

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // Interrupted reads are restarted: the Break is seen by the next poll.
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void signals_init() {
    if (installed) return;
    install(SIGFPE, on_sigfpe);
    fpe_flag = 0;
    if (!nokbrd) {
        install(SIGINT, on_sigint);
        out_break = 0;
        sigint_installed = true;
    }
    installed = true;
}

void signals_restore() {
    if (!installed) return;
    std::signal(SIGFPE, SIG_DFL);
    if (sigint_installed) std::signal(SIGINT, SIG_DFL);
    installed = sigint_installed = false;
}
