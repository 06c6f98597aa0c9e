// Fisher's exact test of a two-way frequency table: the one implementation
// behind every command that asks for an exact test of independence.
//
// Tables are in the layout of tab_assoc.h: integer counts in rows 0..R-1 and
// columns 0..C-1, row totals in column C, column totals in row R, the grand
// total at (R, C). Counts are whole numbers and the total fits 32 bits.
//
// The two-sided p is the probability, under the hypergeometric law of tables
// with the observed margins, of every table no more probable than the
// observed one (within a small relative tolerance, so that ties survive
// rounding).
//
// fisher_exact_2x2 enumerates the tables directly and also gives the
// one-sided p on the side of the observed deviation (the lesser tail when the
// observed cell equals its expectation).
//
// fisher_exact_rxc runs the network algorithm over the columns (the table is
// transposed first when it has more rows than columns), with paths through a
// node merged when their past values agree and whole subtrees of completions
// summed in closed form or dropped by bounds on what the remaining columns
// can add. `ws_mult` (1..1000) caps the work storage; unless `nolog` the
// stages are shown as they run. Returns 0 with *p set, 149 (more than
// FISHER_MAX_DIM rows or columns, message written), 2001 (a zero margin),
// 910 (work storage exceeded, message written), 1400 (path count overflow,
// message written) or the Break code; *p is untouched on failure.
//
// Needs: num_lngamma, safe_exp/safe_ln, the compensated sum of
// weighted_sums.h, the output primitives and the Break poll.
#pragma once
#include <cstdint>
#include <vector>

using TabTable = std::vector<std::vector<double>>;

constexpr int FISHER_MAX_DIM = 20;
// Work storage per unit of the exact(#) option: past values, nodes and
// cached bounds of one stage.
constexpr int64_t FISHER_PAST_PER_UNIT = 750000;
constexpr int64_t FISHER_NODES_PER_UNIT = 150000;
constexpr int64_t FISHER_BOUNDS_PER_UNIT = 300000;

int fisher_exact_2x2(const TabTable &t, double *p, double *p1);
int fisher_exact_rxc(const TabTable &t, int R, int C, int ws_mult, bool nolog, double *p);

// Bound on the largest value sum_j ln c_j! - sum_ij ln x_ij! over tables with
// row totals a and column totals c (c ascending); lnfact covers every total.
double fisher_max_closed(const std::vector<int> &a, const std::vector<int> &c, const std::vector<double> &lnfact);
