/* A plug-in for the behaviour tests: reads and writes the dataset, macros,
 * scalars and matrices through the host table. Built twice: once answering
 * interface 3.0 and once answering TEST_PLUGIN_MAJOR (a version too new). */
#include <stdio.h>
#include <string.h>

#include "engine/ext/kelvo_plugin.h"

#ifndef TEST_PLUGIN_MAJOR
#define TEST_PLUGIN_MAJOR 3
#endif
#ifndef TEST_PLUGIN_MINOR
#define TEST_PLUGIN_MINOR 0
#endif

static KelvoPluginHost *host;

int32_t pginit(KelvoPluginHost *table)
{
    host = table;
    return KELVO_PLUGIN_VERSION(TEST_PLUGIN_MAJOR, TEST_PLUGIN_MINOR);
}

/* Typed as a command: greets the next word and leaves a global behind. */
int kelvo_entry(void)
{
    char word[5400];
    char line[6000];
    host->next_word(word, 1);
    snprintf(line, sizeof line, "hello, %s (interface %d.%d)\n", word, host->version.major,
             host->version.minor);
    host->display_text(line);
    return host->macro_set("plugin_greeted", word);
}

/* plugin call: x y [s] [if] [in], factor
 * y = factor * x for the selected observations; the sum of x goes to the
 * scalar plugin_sum, the count to the local _plugin_n; s gets "odd"/"even";
 * the macro plugin_in is echoed back doubled into plugin_out. */
int kelvo_call(int argc, char **argv)
{
    double factor = 1, sum = 0, x;
    char buf[300], text[700];
    int obs, n = 0, rc;
    if (argc > 0) sscanf(argv[0], "%lf", &factor);
    if (host->nvars_call() < 2) {
        host->display_error("need two variables\n");
        return 102;
    }
    if (host->is_string(1)) return 109;
    for (obs = host->in_first(); obs <= host->in_last(); obs++) {
        if (!host->selected(obs)) continue;
        if ((rc = host->data_get(1, obs, &x)) != 0) return rc;
        if (host->is_missing(x)) continue;
        sum += x;
        n++;
        if ((rc = host->store(2, obs, factor * x)) != 0) return rc;
        if (host->nvars_call() >= 3)
            host->store_str(3, obs, ((long)x) % 2 ? "odd" : "even");
    }
    /* Out-of-range requests are refused, not carried out. */
    if (host->store(2, host->nobs() + 1, 1) != 498) return 9;
    if (host->data_get(99, 1, &x) != 498) return 9;
    host->scalar_set("plugin_sum", sum);
    snprintf(buf, sizeof buf, "%d", n);
    host->macro_set("_plugin_n", buf);
    host->macro_get("plugin_in", buf, sizeof buf);
    snprintf(text, sizeof text, "%s%s", buf, buf);
    host->macro_set("plugin_out", text);
    snprintf(text, sizeof text, "%d arguments, last %s\n", argc, argc ? argv[argc - 1] : "-");
    host->display_text(text);
    return 0;
}

/* plugin xeq: a matrix round trip. */
int xeq_matrix(void)
{
    double a[6] = {1, 2, 3, 4, 5, 6}, x = 0;
    int rc;
    if ((rc = host->matrix_store("P", 0, a, 3, 0, 1, 0, 2)) != 0) return rc;
    if ((rc = host->matrix_el("P", 2, 3, &x)) != 0) return rc;
    if (host->matrix_el("P", 3, 1, &x) != 503) return 9;
    if (host->matrix_el("nosuch", 1, 1, &x) != 111) return 9;
    host->matrix_store_el("P", 1, 1, x * 10);
    return 0;
}
