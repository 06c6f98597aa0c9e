// Compensated sums and the observation-weight rules shared by the summary
// statistics and the tabulations.
//
// A compensated sum is a pair (s, e) kept by the caller: after computing
// t = s + x rounded to double, the caller calls fast2sum_err_add(&e, &t, &s,
// x) and sets s = t; the value of the sum is s + e.
//
// weight_value_check applies the engine's weight rules to one observation of
// a parse record's weight expression.
//
// Needs: the expression evaluator, errors.
#pragma once

struct ParseRecord;

// Adds to *err the rounding error of *sum_new = *sum_old + x (Fast2Sum with
// the operands ordered by binary exponent).
void fast2sum_err_add(double *err, const double *sum_new, const double *sum_old, double x);

// Running compensated sum in observation order.
struct CompSum {
    double s = 0, e = 0;
    void add(double x) {
        const double t = s + x;
        fast2sum_err_add(&e, &t, &s, x);
        s = t;
    }
    double value() const { return s + e; }
};

// Weight at obs into *w_out: -1 missing or zero (skip, no message), 402
// negative (not iweights), 401 noninteger fweight, else 0.
int weight_value_check(ParseRecord *rec, double *w_out, int obs);
