// The graph commands' jitter generator and the graph-to-PDF font switch, as
// far as c() reads them. Engine thread only.
#pragma once
#include <cstdint>

// Advances the jitter generator one step and returns the seed it gives.
int jitterseed_get();
// 1 when graph-to-PDF export uses the window font, else 0.
extern uint8_t graph2pdf_windowfont;
int graph2pdf_windowfont_get();
