// Agglomerative hierarchical clustering of the selected observations.
//
// cluster_agglomerate merges n objects step by step (the least
// dissimilarity first, ties to the lower i then the lower j of the packed
// lower triangle) with the Lance-Williams update of the chosen linkage, and
// returns the dendrogram order with, per gap between neighbouring
// positions, the merge height and the merge step; steps are kept only when
// the heights reverse somewhere. cluster_tree_kernel is the entry of the
// cluster commands: it reads the idvar() ordvar() hgtvar() phtvar() options
// of the current line, builds the dissimilarities (from a matrix, measure 0,
// or from the variables of the command's varlist) and writes the four new
// variables.
//
// Needs: the parse record and options, the dissimilarity measures, the
// matrix store, the dataset.
#pragma once

#include <vector>

enum ClusterLinkage {
    LINK_AVERAGE = 1, LINK_COMPLETE, LINK_SINGLE, LINK_MEDIAN, LINK_WAVERAGE, LINK_CENTROID,
    LINK_WARDS
};

// Objects beyond this do not fit the packed triangle's budget.
constexpr int CLUSTER_MAX_OBJECTS = 16384;

struct ClusterTree {
    std::vector<int> order;      // object (0-based) at each position
    std::vector<double> height;  // height between position p and p+1; "." at the last
    std::vector<double> step;    // merge step of that gap, or "." without reversals
    bool reversal = false;
};

// lower holds D(i, j), i > j (0-based), at i(i-1)/2 + j and is updated in
// place. 0, 9400 for a method outside 1..7, or the Break code.
int cluster_agglomerate(int method, int n, std::vector<double> *lower, ClusterTree *tree);

// measure 0 takes matrix_name; 1..24 the varlist of cmd_parse with param
// as the power of L(#) and Lpower(#).
int cluster_tree_kernel(int measure, double param, int method, const char *matrix_name);
