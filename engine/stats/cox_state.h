// The run record of one cox command and the routines that share it.
//
// A run keeps its estimation sample as parallel arrays (one entry per
// sample record: observation, exit time, entry time, failure flag, weight,
// stratum number and covariate row) and an event list: every record enters
// at its entry time and leaves at its exit time, ordered by stratum, time,
// then failures before entries before censored exits, then observation.
// Walking the list forwards therefore sees, at a failure time t, exactly the
// records with entry < t <= exit.
//
// Risk-set sums are compensated (TwoSum), so that records leaving the risk
// set by subtraction do not erode the sums of those still in it.
//
// Needs: nothing beyond the standard library; the command (cox_cmd.cpp)
// fills the record from the dataset.
#pragma once
#include <cstdint>
#include <vector>

constexpr int COX_BRESLOW = 1;
constexpr int COX_EFRON = 2;
constexpr int COX_EXACTM = 3;
constexpr int COX_EXACTP = 4;

constexpr uint8_t COX_EV_FAIL = 1;
constexpr uint8_t COX_EV_ENTRY = 2;
constexpr uint8_t COX_EV_CENSOR = 3;

struct CoxEvent {
    int32_t rec;   // 0-based sample record
    uint8_t kind;  // COX_EV_*
};

struct CoxState {
    int ties = COX_BRESLOW;
    int n = 0;  // sample records
    int p = 0;  // coefficients
    bool weighted = false;
    std::vector<int32_t> obs;      // observation numbers, 1-based
    std::vector<double> time, t0, w, x;  // x: n rows of p
    std::vector<uint8_t> fail;
    std::vector<int32_t> stratum;
    std::vector<double> offset;  // per record; empty without offset()
    // Time-varying covariates: the last n_tvc columns of x hold each raw
    // value (tvc_raw, n rows of n_tvc) times the multiplier of the failure
    // time being processed; texp holds the multiplier per failing record
    // (empty: the failure time itself).
    int n_tvc = 0;
    std::vector<double> tvc_raw, texp;
    // Gamma frailty: the last n_groups columns of x are group indicators
    // whose coefficients are penalised with variance theta; group_d holds
    // each group's summed failure weight.
    int n_groups = 0;
    double theta = 0;
    std::vector<double> group_d;
    std::vector<CoxEvent> events;
    bool has_ties = false;  // set by the evaluator
    const double *row(int r) const { return x.data() + static_cast<size_t>(r) * p; }
    double event_time(const CoxEvent &e) const { return e.kind == COX_EV_ENTRY ? t0[e.rec] : time[e.rec]; }
    double offset_at(int r) const { return offset.empty() ? 0.0 : offset[static_cast<size_t>(r)]; }
};

// Sorts the events of the filled record.
void cox_sort_events(CoxState *cs);
// End (one past) of the tied failure group that starts at event position q.
size_t cox_group_end(const CoxState &cs, size_t q);

// Log partial likelihood at b; with derivatives its gradient g (p) and the
// information matrix info (p x p row-major, the negative Hessian). Returns
// 0 or the Break code.
int cox_loglik(CoxState *cs, const double *b, double *ll, double *g, double *info);

// Post-estimation passes at b. Each output array has n entries (or n rows
// of p) in sample-record order; missing entries are system missing. Score
// residuals are those of the weighted records (w times a unit record's).
struct CoxOutputs {
    std::vector<double> mgale, basesurv, basehc, basechazard, schoenfeld, esr;
    bool want_mgale = false, want_base = false, want_schoenfeld = false, want_esr = false;
    bool testb = false;
};
int cox_residuals(CoxState *cs, const double *b, CoxOutputs *out);

// The tvc multiplier of the failure time of failing record f.
inline double cox_tvc_multiplier(const CoxState &cs, int f) {
    return cs.texp.empty() ? cs.time[static_cast<size_t>(f)] : cs.texp[static_cast<size_t>(f)];
}
// Rewrites the time-varying columns of the members' rows for multiplier
// mult and leaves their linear predictors (offset included) in xb, which is
// indexed by record.
void cox_tvc_refresh(CoxState *cs, const double *b, const std::vector<int> &members, double mult,
                     std::vector<double> &xb);

// Exponent of the Gauss-Laguerre rule of the exact marginal likelihood.
constexpr int COX_LAGUERRE_POINTS = 15;
