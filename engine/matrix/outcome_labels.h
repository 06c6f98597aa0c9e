// Labels of the outcomes of estimators whose equations are the values of
// the outcome variable: the values are the first row of the estimation
// matrix "_bv"; "_bn" (a coefficient-kind stripe) may hold each value's
// label as an equation name on a "_cons" element.
//
// Needs: the matrix store and stripes, the value labels, number formats.
#pragma once

// Room for the label of one outcome as bvec_label writes it.
constexpr int BVEC_LABEL_SIZE = 1338;

// Builds "_bn" from the value label of variable v over the values of
// "_bv". Nothing is built (0) when v has no value label, "_bv" is absent
// or empty; an element that cannot be added returns its code.
int bvec_stripe_from_labels(int v);

// The label of outcome column c (0-based) into buf (BVEC_LABEL_SIZE
// bytes): its non-empty "_bn" label, else its value in %8.0g, else "#"
// and c + 1. Returns buf.
char *bvec_label(int c, char *buf);
