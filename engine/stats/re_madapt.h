// Mean-variance adaptive update of one random-effects panel: the location hh
// and scale shat of the quadrature's change of variable become the mean and
// standard deviation of the panel's posterior of the random effect, found by
// fixed-point iteration over the quadrature points.
//
// xtq_madapt_update reads the rule from the caller's XtqQuadSpec (nodes and
// weights in observations 1..n) and the panel from XtqPanel, and writes
// p->hh and p->shat. It returns 0, the Break code (hh and shat unwritten),
// or 198 for a model code outside XtqModel. After repeated non-finite means
// it restarts once without the panel's logF divisor (p->logf_var = -1 until
// the caller refills it).
//
// xtq_madapt_iterate is the iteration itself over a caller-supplied panel
// log-likelihood sum, for callers that hold a panel in memory.
//
// Needs: the panel integrands, the dataset store, the Break poll.
#pragma once
#include <functional>

#include "engine/stats/re_panel_integrands.h"

constexpr int XTQ_MADAPT_MAX_PASSES = 1000;
constexpr int XTQ_MADAPT_MAX_RESETS = 3;
constexpr double XTQ_MADAPT_TOL = 0x1p-17;
constexpr double XTQ_MADAPT_SCALE_MIN = 0x1p-18;
constexpr int XTQ_MADAPT_GRID_HALF = 15;

// S(x): the panel's sum of observation log likelihoods at random effect x.
// 0 or the Break code.
using XtqLogSumFn = std::function<int(double x, double *S)>;

struct XtqMadaptRun {
    int model = XTQ_PROBIT;
    int npoints = 0;
    const double *nodes = nullptr;
    const double *weights = nullptr;
    double sigma_u = 1;
    double logf0 = 0;       // divisor of the binary and count models
    bool logf_dropped = false;  // out: the restart dropped the divisor
};

int xtq_madapt_iterate(XtqMadaptRun *run, const XtqLogSumFn &S, double *hh, double *shat);

int xtq_madapt_update(XtqQuadSpec *spec, XtqPanel *p);
