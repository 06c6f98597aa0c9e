// The computemeasures form of _cluster (the command is in cluster_cmds.h,
// which reads the measure and hands this form its parse record):
//
//   _cluster varlist [if] [in], measure computemeasures compare(#)
//       generate(newvar) [propvars propcompares]
//
// which stores in the new double variable the measure between observation
// # and every observation selected by if and in, across the variables of
// the list (missing elsewhere). A missing value makes that observation's
// result missing, except under Gower, which measures over the variables
// present in both. compare() must name an existing observation.
//
// cluster_compute_measures is that computation on an existing target
// variable. Returns 0, the Break code, 198 (proportions outside [0, 1],
// Minkowski power below 1), 909 or 9388 (unknown measure code).
//
// Needs: the measure parser and pair kernels of engine/matrix, the parse
// record and option readers, the dataset store, var_add.
#pragma once

int cluster_compute_measures(int target, int compare, int code, double power, bool propcompares, bool propvars);
struct ParseRecord;
// The rest of the form's options (compare, generate, propvars,
// propcompares) are read here from rec.
int cluster_measures_form(ParseRecord *rec, int code, double power);
