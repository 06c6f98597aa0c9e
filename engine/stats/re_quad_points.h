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
// The family's commands share their option reading here: xtq_opt_var,
// xtq_read_model, xtq_load_row and xtq_flushed_error.
//
// Needs: the Gauss-Hermite roots of engine/expr/num_quadrature, the parse
// record and option readers, the dataset store.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ParseRecord;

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

// The family's command line into cmd_parse: a varlist of existing variables
// (required), an in range and options, with the option marks cleared. 0,
// 102 for no variables, or the parser's code.
int xtq_parse_varlist();

// The one variable of option name() in the running command, 1-based;
// 0 when the option is absent or names other than one variable.
int xtq_opt_var(ParseRecord *rec, const char *name, int minabbrev);

// Reads the model switches (probit logit poisson cloglog, then intreg when
// with_intreg) in that order; *model gets the last one present. Returns how
// many were present.
int xtq_read_model(ParseRecord *rec, bool with_intreg, int *model);

// Copies the plain 1 x k matrix bname into *b (matrix_namespace is left
// plain). Refused with "could not load vector" when k < 1 or k > max_cols,
// and when it has more than one row. 0 or the return code.
int xtq_load_row(const char *bname, int max_cols, std::vector<double> *b);

// Prints text as an error line, flushes the output and returns rc.
int xtq_flushed_error(const std::string &text, int rc);

int getquad_cmd(int mode);
