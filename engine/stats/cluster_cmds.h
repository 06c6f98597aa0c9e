// The internal cluster-analysis commands that the cluster programs call:
//
//   _cluster varlist [if] [in], measure kmeans(#) generate() means|medians ...
//   _cluster varlist [if] [in], measure linkage idvar() ordvar() hgtvar() phtvar()
//   _clustermat [if] [in], dmatrix(name) linkage idvar() ordvar() hgtvar() phtvar()
//
// where linkage is single (with _cluster: and forcelinkclus), complete,
// average, median, waverage, centroid or wards. They pick the kernel and
// return its code; the kernel reads the remaining options.
//
// Needs: the parse record, the measure options, the clustering kernels.
#pragma once

int cluster_cmd(int mode);
int clustermat_cmd(int mode);
