// Gauss-Hermite points of the random-effects quadrature family, and the
// _GetQuad command that writes them into two dataset variables:
//
//   _GetQuad, avar(nodevar) wvar(weightvar) [quad(#)]
//
// The n-point rule for the weight exp(-a^2) goes into observations 1..n:
// nodes in descending order, symmetric (a_(n+1-j) = -a_j, w_(n+1-j) = w_j).
// Observations after n are never touched; n <= 0 writes nothing.
//
// XtqQuadSpec is the record that every command of the family fills for its
// run; xtq_quad_spec points at the running command's record while it runs.
//
// Needs: the Gauss-Hermite roots of engine/expr/num_quadrature, the parse
// record and option readers, the dataset store.
#pragma once
#include <cstdint>

enum XtqModel : int32_t {
    XTQ_PROBIT = 1,
    XTQ_LOGIT = 2,
    XTQ_CLOGLOG = 3,
    XTQ_POISSON = 4,
    XTQ_INTREG = 6,
};

constexpr int XTQ_LL_WORK_VARS = 4;
constexpr int XTQ_DEFAULT_POINTS = 12;
constexpr int XTQ_MAX_POINTS = 195;
// Returned when a root of the Hermite polynomial does not converge.
constexpr int XTQ_RC_NO_ROOT = 801;

// Variable fields hold 1-based variable indices (0 none unless noted).
struct XtqQuadSpec {
    int32_t panel_var = 0;
    int32_t response_var = 0;
    int32_t panel_weight_var = 0;
    int32_t offset_var = 0;
    int32_t censor_var = 0;
    int32_t logf_var = -1;
    int32_t ll_work_vars[XTQ_LL_WORK_VARS] = {};
    int32_t variance_pos = 0;
    int32_t sign_var = 0;
    int32_t point_var = 0;
    int32_t work_var = 0;
    int32_t npoints = 0;
    int32_t weight_var = 0;
    int32_t node_var = 0;
    int32_t model = 0;
    uint8_t has_constant = 0;
};

extern XtqQuadSpec *xtq_quad_spec;

// Writes the rule described by *xtq_quad_spec into its node and weight
// variables: 0 or XTQ_RC_NO_ROOT.
int xtre_gh_nodes();

// The rule itself, for callers outside the dataset: nodes descending, then
// weights, n each. 0 or XTQ_RC_NO_ROOT (also when memory is short).
int xtre_gh_rule(int n, double *nodes, double *weights);

int getquad_cmd(int mode);
