// fft: the discrete Fourier transform (or, with idft, its inverse, unscaled)
// of a time series in one variable (real) or two (real and imaginary
// parts), computed directly from cosine and sine tables for any length.
//
// Syntax: fft varname [varname] [if] [in], generate(re im) [idft n(#)]
// The sample must be one contiguous run of tsset data of a single panel,
// evenly spaced in time and without missing values. Observation first + m
// of the new double variables re and im holds X_m for m < min(n, n()); they
// are missing outside the sample.
//
// Needs: the parse record and option readers, the time-series settings,
// the dataset store, var_add.
#pragma once

int fft_cmd(int mode);
