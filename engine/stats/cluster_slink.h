// Single-linkage hierarchy in pointer form (SLINK): for each object k its
// pointer pi(k), the last object it joins, and level lambda(k), the height
// at which it does; then the conversion of that form into a dendrogram order
// with the merge height between neighbours. Time grows with n^2, storage
// with n: the distances of one object to the earlier ones are asked for at
// a time, so no n x n matrix is held.
//
// Objects are 0-based here; lambda of the last object, and the height of
// the last position, are "." (system missing, above every level).
//
// Needs: the Break poll.
#pragma once
#include <functional>
#include <vector>

// Writes (*row)[i] = dissimilarity of objects i and h for every i < h.
// 0 or the Break code.
using SlinkRowFn = std::function<int(int h, std::vector<double> *row)>;

// Returned when the pointer form does not describe one tree (or is empty).
constexpr int SLINK_RC_NO_OBJECTS = 9392;
constexpr int SLINK_RC_BAD_POINTER = 9393;
constexpr int SLINK_RC_BAD_CHAIN = 9394;

// pi and lambda are resized to n. 0 or the Break code.
int slink_pointer(int n, const SlinkRowFn &row, std::vector<int> *pi, std::vector<double> *lambda);

// order[p]: the object at position p; height[p]: the level at which it and
// the object at position p + 1 fall into one cluster ("." at the last).
// Objects join in increasing level, ties taking the higher object first;
// each joins its group (placed first) with its pointer's group.
// 0 or one of the SLINK_RC codes.
int slink_to_order(const std::vector<int> &pi, const std::vector<double> &lambda,
                   std::vector<int> *order, std::vector<double> *height);

// The cluster command's single-linkage path over the variables of cmd_parse
// with its if and in, under dissimilarity measure 1..24 (param: the power
// of L(#) and Lpower(#)). Reads idvar() ordvar() hgtvar() pivar() lamvar()
// (spelled in full) and creates those five variables: object number,
// dendrogram order, heights, pointer and level, in each object's
// observation. Similarity measures report levels and heights as
// similarities. 0, 198 for a missing option, 459, 9391 for an unknown
// measure, the variable-creation codes, or the Break code.
int slink_cluster(int measure, double param);
