// Redirecting the engine's whole output to a text view for a while, and
// three small run-time utilities.
//
// redirect_output_begin makes a second output stream whose rendered lines
// go to the front end's text view, makes it `results_stream`, and saves the
// output state (stream, quiet level, class, the global parse record's using
// name, Break handling and the pending Break) until redirect_output_end puts
// it back. At most one redirection is active; a Break pressed during it is
// dropped, one pending before it is pending again afterwards.
//
// Needs: the output primitives and stream, the parse record, the Break
// switch of execute.h, the pool (temporary matrices).
#pragma once

// The front end's text-view sink: one rendered line for a view. The console
// program has no views and leaves it null (lines are dropped).
using RedirectViewSink = void (*)(void *view, const char *text, int length);
extern RedirectViewSink redirect_view_sink;

// 0 started; 1 refused (one is active, or no stream could be made).
int redirect_output_begin(void *view, int width);
void redirect_output_end();
// Forwards one line to the view sink.
void redirect_line_sink(void *view, const char *text, int length);
// True when results_stream is the Results window's own stream.
bool out_is_main_stream();

// The failure exit after a refused allocation: frees the temporary
// matrices; 1 when a Break is pending (so it is reported as one), else 950.
int nomem_rc();
// *x becomes 0 when |*x| < 1e-15 while *ref > 1e-15.
void zero_if_tiny(double *x, const double *ref);
// a * b / c rounded to the nearest integer, halves up (non-negative
// operands); 2 * a * b must fit 32 bits and c must not be 0.
int mul_div_round(int a, int b, int c);
