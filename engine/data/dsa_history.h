// Printing of a store's history ring (the events its memory manager logged,
// oldest first) and of its eight re-layout and segment counters. Logging and
// reset are dsa_hist_log / dsa_hist_reset (dsa_store.h).
//
// Every printer returns out_break: nonzero once output was broken off, and
// then prints nothing more.
#pragma once

#include "engine/data/dsa_store.h"

// The same operation as dsa_hist_log.
void dsa_hist_add(DsaStore *s, int event, int value);
// Event text; codes without a text give "other" and the code.
const char *dsa_hist_event_text(int event, char *buf, int size);

int dsa_hist_print(const DsaStore *s, bool detail, bool post);
int dsa_hist_summary(const DsaStore *s, bool post);
int dsa_hist_entry_print(const HistEntry *e);
