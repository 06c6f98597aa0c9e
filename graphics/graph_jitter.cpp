#include "graphics/graph_jitter.h"

uint8_t graph2pdf_windowfont = 0;

namespace {

// Multiplicative congruential generator modulo 2^31 - 1; never 0.
constexpr uint64_t JITTER_MODULUS = 2147483647u;
constexpr uint64_t JITTER_MULTIPLIER = 461755665u;
uint64_t jitter_state = 1;

}  // namespace

int jitterseed_get() {
    jitter_state = (jitter_state * JITTER_MULTIPLIER) % JITTER_MODULUS;
    return static_cast<int>(jitter_state);
}

int graph2pdf_windowfont_get() { return graph2pdf_windowfont ? 1 : 0; }
