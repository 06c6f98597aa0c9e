#include "console/console_startup.h"

#include <cstdio>
#include <unistd.h>

#include "engine/interp/output_prims.h"
#include "engine/system/exit.h"
#include "engine/system/memory.h"
#include "engine/system/settings.h"

uint8_t memory_defaults_forced = 0;

int memory_init_with_retry()
{
    const int32_t had_maxvar = maxvar;
    const int32_t had_matsize = matsize;
    memory_defaults_forced = 0;
    int rc = memory_init();
    if (rc == 0)
        return 0;
    memory_defaults_forced = 1;
    maxvar = MAXVAR_DEFAULT;
    matsize = MATSIZE_DEFAULT;
    if (had_maxvar == MAXVAR_DEFAULT && had_matsize == MATSIZE_DEFAULT)
        return rc;
    std::fputs("Could not initialize using\n"
               "set matsize preferences and/or start-up options.\n"
               "Operating System refused to provide the memory.\n"
               "Trying again using defaults.\n",
               stderr);
    return memory_init();
}

void net_proxy_defaults()
{
    httpproxy = 0;
    httpproxyhost.clear();
    httpproxyport = NET_PROXY_PORT_DEFAULT;
    httpproxyauth = 0;
    httpproxyuser.clear();
    httpproxypw.clear();
}

void graph_window_state_init() {}

void update_restart_notice()
{
    out_newline();
    out_text("(!) ");
    out_tagl("{col 4}{hi:Kelvo is about to shutdown this version of}");
    out_newline();
    out_tagl("{col 5}{hi:Kelvo and automatically launch the new version.}");
    out_newline();
    out_newline();
    out_flush();
    sleep(10);
    restart_requested = 1;
    exit_program(0);
}
