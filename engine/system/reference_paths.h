// The simple reference paths: with KELVO_REFERENCE_PATHS=1 in the
// environment, the block evaluator and the sort's arithmetic generator jump
// step aside for the per-observation evaluator and the one-call-per-step
// generator, expressions are compiled afresh instead of taken from the
// compiled-expression cache, integers in general formats go through the
// full number layout, macro references take the general scan and the
// splice through a copy of the line's tail, and "= exp" alone on numbers
// takes the full clause scan, so that a check can run the
// same work both ways and compare the output byte for byte.
//
// Needs: nothing.
#pragma once

// The environment's setting; reference_paths_on keeps it.
bool reference_paths_read();

// Read once, at the first call; inline, as the loop's hot paths ask it on
// every line.
inline bool reference_paths_on() {
    static const bool on = reference_paths_read();
    return on;
}
